/*
 * Reads one field's record from the library, turns value-editor text back into a field value, and
 * keeps the record table with a snapshot of the records last marked applied. EditorTextToValue and
 * WithinMaxLength both compare and count text with every line end folded to "\n". Reset and
 * MarkApplied leave the records and the snapshot equal, so the apply step sends nothing until a
 * record is edited.
 */
#include "TFieldTable.h"

#include <QRegularExpression>

#include "TColorText.h"
#include "TLibraryText.h"
#include "TTessoran.h"

namespace {

// GetFormFieldColor component numbers.
constexpr int32_t kComponentRed = 1;
constexpr int32_t kComponentGreen = 2;
constexpr int32_t kComponentBlue = 3;

}  // namespace

TFieldRecord ReadFieldRecord(TTessoran& library, int32_t index) {
  TFieldRecord r;
  r.Title = FromLibraryText(library.GetFormFieldTitle(index));
  r.Page = library.GetFormFieldPage(index);
  r.SubCount = library.GetFormFieldSubCount(index);
  r.Alignment = library.GetFormFieldAlignment(index);
  r.Description = FromLibraryText(library.GetFormFieldDescription(index));
  r.MaxLength = library.GetFormFieldMaxLen(index);
  r.Printable = library.GetFormFieldPrintable(index);
  r.FontName = FromLibraryText(library.GetFormFieldFontName(index));
  r.TextSize = library.GetFormFieldTextSize(index);
  r.FieldType = library.GetFormFieldType(index);
  r.TabOrder = library.GetFormFieldTabOrder(index);
  // Blue is asked first, then green and red.
  const double blue = library.GetFormFieldColor(index, kComponentBlue);
  const double green = library.GetFormFieldColor(index, kComponentGreen);
  const double red = library.GetFormFieldColor(index, kComponentRed);
  // The components go in red, green, blue order, whatever order they were asked in.
  r.Color = ColorFromComponents(red, green, blue);
  r.Visible = library.GetFormFieldVisible(index);
  r.Value = FromLibraryText(library.GetFormFieldValue(index));
  return r;
}

namespace {

// Every line end as "\n", also the paragraph and line separators of a text document.
QString WithNewlines(QString text) {
  // "\r\n" must go first; otherwise the '\r' pass would turn it into two line ends.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

QString LineEndOf(const QString& text) {
  // The first '\r' or '\n' decides. A text without line ends, or one whose first is '\n', gives
  // "\n".
  const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (at < 0 || text[at] == u'\n') return QStringLiteral("\n");
  // mid(at, 2) tells "\r\n" apart from a lone "\r".
  return text.mid(at, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

}  // namespace

QString EditorTextToValue(const QString& editorText, const QString& previousValue) {
  const QString text = WithNewlines(editorText);
  // An unchanged text returns previousValue itself, keeping its own line ends.
  if (text == WithNewlines(previousValue)) return previousValue;
  QString value = text;
  const QString lineEnd = LineEndOf(previousValue);
  // With previous value "a\rb" and editor text "a\nb\nc", the result is "a\rb\rc".
  if (lineEnd != QLatin1String("\n")) value.replace(u'\n', lineEnd);
  return value;
}

QString WithinMaxLength(const QString& editorText, int32_t maxLength) {
  if (maxLength <= 0) return editorText;
  const QString text = WithNewlines(editorText);
  // Counting code points means a surrogate pair counts one, and so does "\r\n", since it was
  // folded first.
  const QList<uint> chars = text.toUcs4();
  if (chars.size() <= maxLength) return editorText;
  // The cut is taken from the folded text: "ab\r\ncd" with a maximum of 4 gives "ab\nc".
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), maxLength);
}

void TFieldTable::Reset(int32_t count) {
  Records_.clear();
  // A count of zero or less leaves the table empty.
  if (count > 0) Records_.resize(static_cast<size_t>(count));
  Applied_ = Records_;
}

const TFieldRecord& TFieldTable::Applied(int32_t index) const {
  static const TFieldRecord kNone;
  // Any index outside 1..size gets one shared default record.
  return index >= 1 && static_cast<size_t>(index) <= Applied_.size() ? Applied_[static_cast<size_t>(index - 1)] : kNone;
}
