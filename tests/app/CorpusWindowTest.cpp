// Every form of the corpus opened in the real window: no crash, one row per field the library
// lists, every row selectable, Show visible item never adding rows.
#include <gtest/gtest.h>

#include <QTableView>

#include "AppTestSupport.h"
#include "CorpusTruth.h"
#include "TFieldListModel.h"
#include "TForm1.h"
#include "TTessoran.h"

namespace {

TEST(CorpusWindowTest, EveryFormOpensWithOneRowPerField) {
  REQUIRE_CORPUS();
  int opened = 0, refused = 0, rows = 0;
  for (const testsupport::TCorpusRow& row : testsupport::CorpusManifest()) {
    if (!row.Has("form")) continue;
    SCOPED_TRACE(row.File);
    const QString path = QString::fromStdString((testsupport::CorpusDir() / row.File).string());
    apptest::TScriptedDialogs dialogs;
    if (!row.UserPassword().empty()) dialogs.PasswordAnswers = {QString::fromStdString(row.UserPassword())};
    TForm1 form(&dialogs);
    if (!form.OpenFile(path)) {
      ++refused;
      ASSERT_EQ(dialogs.Messages.size(), 1);
      std::printf("refused: %s\n", dialogs.Messages[0].toStdString().c_str());
      EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("Could not open")));
      EXPECT_EQ(form.ListModel()->RowCount(), 0);
      continue;
    }
    ++opened;
    const int32_t count = form.Library()->FormFieldCount();
    // Containers and repeated widgets are folded away; "show all" lists every field.
    EXPECT_LE(form.ListModel()->RowCount(), count);
    EXPECT_EQ(form.ListModel()->RowCount() == 0, count == 0);
    form.ShowAllAction()->setChecked(true);
    EXPECT_EQ(form.ListModel()->RowCount(), count);
    EXPECT_EQ(form.Table().Count(), count);
    EXPECT_EQ(dialogs.Messages.size(), count == 0 ? 1 : 0);
    // The same count from a library object of our own.
    TTessoran own;
    ASSERT_EQ(own.LoadFromFile(path.toStdString()), 1);
    if (!row.UserPassword().empty()) own.SetPassword(row.UserPassword());
    EXPECT_EQ(own.FormFieldCount(), count);

    for (int r = 0; r < form.ListModel()->RowCount(); ++r) form.FieldList()->selectRow(r);
    form.ShowVisibleItemClick();
    EXPECT_LE(form.ListModel()->RowCount(), count);
    for (int r = 0; r < form.ListModel()->RowCount(); ++r) form.FieldList()->selectRow(r);
    rows += count;
  }
  std::printf("forms opened: %d (%d fields), refused: %d\n", opened, rows, refused);
  EXPECT_GT(opened, 0);
}

}  // namespace
