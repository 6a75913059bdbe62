// The window's field table: its own copy of every form field of the open document, one
// record per field, addressed by the library's 1-based field index. The list shows it, the
// editing commands change it, and the apply step hands it back to the library; the library is
// asked again only when the table is rebuilt (Open, Show visible item).
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

class TTessoran;

// Field type codes of the library.
constexpr int32_t kFieldTypeUnknown = 0;
constexpr int32_t kFieldTypeText = 1;
constexpr int32_t kFieldTypePushButton = 2;
constexpr int32_t kFieldTypeCheckBox = 3;
constexpr int32_t kFieldTypeRadioButton = 4;
constexpr int32_t kFieldTypeChoice = 5;
constexpr int32_t kFieldTypeSignature = 6;

// Alignment codes (/Q).
constexpr int32_t kAlignmentLeft = 0;
constexpr int32_t kAlignmentCenter = 1;
constexpr int32_t kAlignmentRight = 2;

struct TFieldRecord {
  QString Title;        // full dotted title
  int32_t Page = 0;     // 0 when unknown
  int32_t SubCount = 0;  // sub-names (kids)
  int32_t Alignment = 0;  // 0 left, 1 centre, 2 right
  QString Description;
  int32_t MaxLength = 0;
  int32_t Printable = 0;  // non-zero when the field prints
  QString FontName;
  double TextSize = 0;  // 0 means automatic
  int32_t FieldType = kFieldTypeUnknown;
  int32_t TabOrder = 0;
  int32_t Color = 0;    // 0x00BBGGRR
  int32_t Visible = 0;  // 1 when visible
  QString Value;
};

// Reads field index of the selected document with the library's fourteen getters, in the
// order the window has always asked them (the page before the tab order: the tab order needs
// the page the page search found).
TFieldRecord ReadFieldRecord(TTessoran& library, int32_t index);

// The value a record takes from the value editor's text. The editor keeps line ends as "\n" or
// as paragraph separators; a value that only differs from previousValue in its line ends stays previousValue, and
// new lines are written with the line end previousValue used ("\r" in most forms).
QString EditorTextToValue(const QString& editorText, const QString& previousValue);
// Editor text cut to a field's maximum length in characters (a line end counts one); as it is
// when maxLength is 0 or less.
QString WithinMaxLength(const QString& editorText, int32_t maxLength);

class TFieldTable {
 public:
  // As many records as the document has fields; every record empty.
  void Reset(int32_t count);
  // The records as the document now holds them (read, or applied): the apply step sends a
  // field only when its record differs from this.
  void MarkApplied() { Applied_ = Records_; }
  // Record index as last marked; an empty record before the first mark.
  const TFieldRecord& Applied(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(Records_.size()); }
  bool Contains(int32_t index) const { return index >= 1 && index <= Count(); }
  // index must be within 1..Count().
  TFieldRecord& Record(int32_t index) { return Records_.at(static_cast<size_t>(index - 1)); }
  const TFieldRecord& Record(int32_t index) const { return Records_.at(static_cast<size_t>(index - 1)); }

 private:
  std::vector<TFieldRecord> Records_;
  std::vector<TFieldRecord> Applied_;
};
