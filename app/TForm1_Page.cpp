// The page view's part in the window: a click on a field on the page chooses its row.
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>

#include "TFieldListModel.h"
#include "TForm1.h"
#include "TLibraryText.h"
#include "TTessoran.h"

void TForm1::PageFieldClick(int32_t index) {
  if (!Library_) return;
  if (!SelectField(index)) {
    // A widget without a row of its own that the folding does not name: the row of its field,
    // which has the same full title.
    int row = -1;
    const QString title = FromLibraryText(Library_->GetFormFieldTitle(index));
    for (int r = 0; r < ListModel_->RowCount() && row < 0; ++r) {
      const int32_t other = ListModel_->FieldIndexAt(r);
      if (Table_.Contains(other) && Table_.Record(other).Title == title) row = r;
    }
    if (row < 0) return;  // a field the list does not show (Show visible item)
    FieldList_->selectRow(row);
    FieldList_->scrollTo(ListModel_->index(row, 0));
  }
  // The user pointed at the field to fill it in.
  if (ValueEditor_->isVisible()) {
    ValueEditor_->setFocus(Qt::MouseFocusReason);
    ValueEditor_->moveCursor(QTextCursor::End);
  }
}
