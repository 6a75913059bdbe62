// One entry of a document's flat field list: a view over one field or widget dictionary of the
// interactive form (ISO 32000-1, 12.7.3).
//
// A record copies nothing but its title, its rectangle and a few caches (type, page, sub
// names): every other property is read from the dictionary when asked for, so a change made
// through any setter shows at once. Keys marked "inherited" (/FT /Ff /V /Q /DA /MaxLen, 12.7.3.1)
// are taken from the first dictionary on the /Parent chain that has them; a present entry ends
// the walk whatever its type. All other keys are the dictionary's own.
//
// Field and widget: a terminal field with one widget is usually one merged dictionary; a field
// with several widgets has them as /Kids. Widgets below a check box or radio group are not list
// entries: they are reached through sub names and temporary kid records (KidField).
//
// The record holds its dictionary and reference (TPDFStructure::Hold), so they stay valid while
// it lives even if a container drops them.
//
// Text crosses these operations as host text of a coding (uPDFUnicodeText.h): Windows-1252 by
// default, exactly as the library's byte-string interface has it, or UTF-8. Appearances are
// drawn from the full text whatever the coding.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uPDFFieldType.h"
#include "uPDFNames.h"
#include "uPDFStructure.h"
#include "uPDFUnicodeText.h"

class TPDFForm;
class TPDFFont;

class TPDFField {
 public:
  // Field /Parent chains longer than this are cycles or hostile input: every walk up the chain
  // (inherited keys) stops there, and the field list enters no deeper level.
  static constexpr int32_t kMaxFieldDepth = 256;

  // A record for dict, reached through ref (held; may be none); reads the title and the
  // rectangle and computes the type.
  TPDFField(TPDFDictionary* dict, TPDFIndRef* ref);
  ~TPDFField();
  TPDFField(const TPDFField&) = delete;
  TPDFField& operator=(const TPDFField&) = delete;

  TPDFStructure* Structure = nullptr;  // the pool of Dict
  TPDFHeld<TPDFDictionary> Dict;
  // The widget rectangle in points, y upwards, as /Rect gave it (not normalised).
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  TBytes PartialTitle;  // own /T decoded to Windows-1252; empty without one (see TPDFForm::TitlesChanged)
  TBytes RawTitle;      // own /T as stored
  bool IsTemporary = false;  // made for one facade call (KidField)
  TPDFForm* Form = nullptr;
  TPDFField* Parent = nullptr;  // the entry whose /Kids led here; none for /Fields entries
  bool HasKids = false;

  // The reference through which the field was reached; its numbers identify the field in
  // /Fields, /CO and a page's /Annots.
  TPDFIndRef* Ref() const { return Ref_; }
  // Whether obj has the text form of Ref ("num gen R").
  bool IsReferencedBy(const TPDFObject* obj) const;

  // ---- model (uPDFField.cpp) ----
  // TPDFFieldType code; an unknown type (0) is computed again on every call.
  uint8_t FieldType();
  // The partial titles from the top entry down, joined by "."; the dot is written also around
  // empty titles.
  TBytes FullTitle(TTextCoding coding = TTextCoding::Windows1252) const;
  // /T becomes text (Windows-1252 stored as given, UTF-8 as a text string); then the
  // field-changed step. False for text that is not UTF-8 (nothing changed).
  bool SetPartialTitle(std::string_view text, TTextCoding coding = TTextCoding::Windows1252);
  int32_t KidCount() const;
  // A temporary record for the widget at /Kids item n - 1 (1 <= n <= KidCount), which must be
  // an indirect reference to a dictionary; none otherwise. It has no Parent.
  std::unique_ptr<TPDFField> KidField(int32_t n) const;
  bool HasParent() const { return Parent != nullptr; }
  // The raw value of an inherited key (not resolved), or none.
  TPDFObject* Inherited(std::string_view key) const;

  // ---- properties (uPDFField_Props.cpp) ----
  TBytes FieldValue(TTextCoding coding = TTextCoding::Windows1252);
  // The selected options of a choice field (/V a string or an array of strings), decoded;
  // empty for other fields.
  std::vector<TBytes> Selection(TTextCoding coding);
  TBytes Description(TTextCoding coding = TTextCoding::Windows1252) const;
  int32_t Alignment() const;
  int32_t MaxLength() const;
  int32_t Flags() const;
  bool ReadOnly() const;
  // Bit n (1-based) of the own /Ff.
  bool TextFlag(int32_t n) const;
  int32_t AnnotFlags() const;
  bool IsVisible() const;
  bool IsPrintable() const;
  TBytes Caption(TTextCoding coding = TTextCoding::Windows1252) const;
  int32_t Rotation() const;
  double BorderColorComponent(int32_t n) const;
  double BackgroundColorComponent(int32_t n) const;
  TBytes BorderStyleName() const;
  // 0 width, 1 dash length, 2 gap length.
  double BorderMetric(int32_t kind) const;

  // ---- sub names (uPDFField_SubNames.cpp) ----
  // States are names, shown as NameAsText; options are text strings (export values), decoded.
  int32_t SubCount();
  TBytes SubName(int32_t position, TTextCoding coding = TTextCoding::Windows1252);
  // What a person reads for the sub name: a choice option's display text (the second item of
  // an [export display] pair), else the sub name itself.
  TBytes SubDisplayName(int32_t position, TTextCoding coding);
  // The 0-based kid number stored with a sub name, -1 for states no kid stands for.
  int32_t SubKidIndex(int32_t position);

  // ---- default appearance (uPDFField_DA.cpp) ----
  TBytes DAText() const;
  TBytes DAFontResource() const;
  TBytes DAFontBaseName(TTextCoding coding = TTextCoding::Windows1252) const;
  TPDFIndRef* DAFontObject() const;
  double DAFontSize() const;
  double DAColorComponent(int32_t n) const;
  TBytes DAColorSpace() const;

  // ---- page (uPDFField_Page.cpp) ----
  // From /P by walking the page tree up from that page; -1 without /P.
  int32_t PageNumber();
  void SetPageCache(int32_t n) { PageCache_ = n; }
  // Position (from 1) of the widget in its page's /Annots; 0 when unknown.
  int32_t TabOrder();

  // ---- actions (uPDFField_Actions.cpp) ----
  enum class TActionKind { JavaScript, URI };
  // The script (decoded) or link of the action under the trigger, an /AA key; "U" falls back
  // to the field's /A.
  TBytes ActionText(std::string_view trigger, TActionKind kind, TTextCoding coding = TTextCoding::Windows1252) const;

  // ---- standard format and keystroke scripts (uPDFField_Format.cpp) ----
  // The value as the field shows it (UTF-8): its format script applied when that is a standard
  // format call (uPDFFieldFormat.h), a choice field's option by its display text; /V itself
  // keeps the value as entered.
  TBytes DisplayValue();
  // Whether the format shows the value in red text (negative numbers under negative styles 1
  // and 3); the appearance then draws it so.
  bool DisplayInRed();
  // Why the field's keystroke script refuses text (UTF-8); empty when it accepts it or is no
  // standard keystroke call.
  std::string ValueRefusal(std::string_view text) const;
  // The triggers (/AA keys) of scripts the library does not apply in place of a viewer.
  std::vector<TBytes> UnappliedScripts() const;

  // ---- changes (uPDFField_Changed.cpp) ----
  // Runs after a change: asks the viewer to draw the field (/NeedAppearances true) or draws it.
  void FieldChanged();
  // Deletes /AP here and in the list entries of the own /Kids.
  void RemoveAppearance();

  // ---- field editing and structure (uPDFField_Edit.cpp, uPDFField_EditActions.cpp) ----
  // Unless said otherwise each setter writes the field's own dictionary and ends with
  // FieldChanged.
  //
  // Own /F becomes flags.
  void SetAnnotFlags(int32_t flags);
  // Own /Ff becomes flags.
  void SetFlags(int32_t flags);
  // Bit 1 of own /Ff; no FieldChanged.
  void SetReadOnly(bool on);
  // Sets or clears bit n (1-based) of own /Ff; without an own /Ff the field's inherited flags
  // are the starting value. No FieldChanged.
  void SetFlagBit(int32_t n, bool on);
  // Text fields only: multiline, password, file select, no spell check and no scroll as given,
  // comb always cleared. FieldChanged for every type.
  void SetTextFlags(bool multiline, bool password, bool fileSelect, bool noSpellCheck, bool noScroll);
  // Hidden, Print and NoView of own /F from visible and printable; no FieldChanged.
  void SetVisibility(bool visible, bool printable);
  // /MaxLen; a text field's value is cut to n characters and written again.
  void SetMaxLength(int32_t n);
  // /TU, encoded. False for text that is not UTF-8 (nothing changed).
  bool SetDescription(std::string_view text, TTextCoding coding = TTextCoding::Windows1252);
  // /Rect [left, top - height, left + width, top] in points, and the record's rectangle.
  void SetBounds(double left, double top, double width, double height);
  // key := value in own /MK (an indirect dictionary made when there is none); no FieldChanged.
  void SetMKEntry(std::string_view key, TPDFObject* value);
  // /MK /BG or /BC from 1 (gray), 3 (RGB) or 4 (CMYK) components. A CMYK border colour runs
  // no FieldChanged.
  void SetBackgroundColor(const std::vector<double>& components);
  void SetBorderColor(const std::vector<double>& components);
  // /MK /BC or /BG [tint] with the separation colour space's resource name beside it.
  void SetSeparationBorder(std::string_view resourceName, double tint);
  void SetSeparationBackground(std::string_view resourceName, double tint);
  bool SetCaption(std::string_view text, TTextCoding coding = TTextCoding::Windows1252);
  void SetRotation(int32_t angle);
  // /MK /I, /RI or /IX := a reference to the icon's form XObject.
  void SetIcon(std::string_view key, int32_t objNum, int32_t genNum);
  // /MK /TP placement and /MK /IF << /SW scale /S scaleType /A [h v] >>.
  void SetIconFit(int32_t placement, std::string_view scale, std::string_view scaleType, double h, double v);
  // /BS << /Type /Border /W width /S style >>, with /D [dash gap] for the dashed style.
  void SetBorderStyle(std::string_view style, double width, double dash, double gap);
  // /H mode.
  void SetHighlight(std::string_view mode);
  // The action under an /AA trigger ("U": the field's /A): a script, stored as the document's
  // JavaScript mode says, or a link (its bytes as given). No FieldChanged. False for text that
  // is not UTF-8 (nothing changed).
  bool SetAction(std::string_view trigger, TActionKind kind, std::string_view text,
                 TTextCoding coding = TTextCoding::Windows1252);
  // /P := pageRef (left out when there is none) and the page cache := page.
  void SetPageEntry(int32_t page, TPDFIndRef* pageRef);

  // ---- flattening (uPDFFlatten.cpp) ----
  // Text fields, push buttons and choice fields: own /AP /N when it is an indirect reference,
  // drawn first when the field has no normal appearance stream. None otherwise.
  TPDFIndRef* NormalAppearanceRef();
  // Check boxes and radio buttons: own /AP /N /(own /AS) when it is an indirect reference.
  TPDFIndRef* StateAppearanceRef();

  // ---- values and appearances (uPDFField_Values.cpp, uPDFField_DAWrite.cpp,
  // uPDFField_Appearance.cpp) ----
  // A signature field takes only the private "Kavo...:" prefixes (into its signature
  // dictionary) and runs no field-changed step; every other type writes /V and runs it. False,
  // and nothing changed, for text that is not UTF-8.
  bool SetFieldValue(std::string_view text, TTextCoding coding = TTextCoding::Windows1252);
  // WriteValue(text, "DV"), no field-changed step.
  bool SetDefaultValue(std::string_view text, TTextCoding coding = TTextCoding::Windows1252);
  // key is "V" or "DV": a string for text fields, state names for buttons (with the kids'
  // /AS), options (and /I) for choice fields; nothing for other types. A state is found by
  // its name as text; an option by its export value or its display text, exactly, else by
  // either ignoring case; the option's own export string is written, except that an export
  // value matched ignoring case is written as given.
  bool WriteValue(std::string_view text, std::string_view key, TTextCoding coding = TTextCoding::Windows1252);
  // The whole selection of a choice field: every value must name an option (as WriteValue
  // finds them); /V becomes the one string or the array of them in option order, /I their
  // positions, then the field-changed step. More than one value needs a multiple-selection
  // list; no value clears the selection. False, and nothing changed, otherwise.
  bool SetSelection(const std::vector<std::string>& values, TTextCoding coding);
  // The characters of text (UTF-8) that the field's appearance cannot show: neither its /DA
  // font nor an installed font has them. Empty for fields whose appearance shows no value.
  std::u32string UnshownCharacters(std::string_view text);
  // Every kid widget off, then on where its appearance knows the state.
  void SetKidStates(std::string_view state);
  // The own /V when it is a signature dictionary; else a new placeholder one (a new object).
  TPDFDictionary* SignatureDictionary();
  // Draws the normal appearance (/AP /N) of a text field, push button, choice or signature
  // field from its value, /DA, /MK and /BS. Nothing for other types or an empty rectangle.
  // Characters the /DA font cannot show are drawn with an embedded font that has them
  // (TPDFFontFallback), entered in /DR under a name of its own; false, and the appearance left
  // as it was, when no installed font has one of them.
  bool BuildAppearance();
  // BuildAppearance here and on the list entries below (the widgets showing this value); false
  // when one of them could not be drawn.
  bool BuildAppearances();
  // Rewrite the own /DA (the size token, the font token, the colour operator) and run the
  // field-changed step.
  void SetDASize(double size);
  void SetDAFont(std::string_view resourceName);
  void SetDAColorRGB(double r, double g, double b);
  void SetDAColorCMYK(double c, double m, double y, double k);
  // resourceName names a separation colour space of /DR /ColorSpace.
  void SetDAColorSeparation(std::string_view resourceName, double tint);
  // Own /Q := q (0 left, 1 centred, 2 right); the field-changed step.
  void SetAlignment(int32_t q);

 private:
  struct TSubName {
    TBytes Name;     // a state name, or an option's export string, as stored
    TBytes Display;  // an option's display string, as stored; empty for states
    int32_t KidIndex;
  };
  void LoadSubNames();
  void AddSubName(const TBytes& name, int32_t kidIndex, const TBytes& display = {});
  void AddStateNames(const TPDFDictionary* ap, int32_t kidIndex);
  double ColorComponent(std::string_view key, int32_t n) const;
  TPDFDictionary* BorderStyle() const;
  TPDFDictionary* OwnMK() const;
  // This entry and the list entries reached through /Kids below it, each once.
  std::vector<TPDFField*> EntriesFromHere();
  void WriteButtonValue(std::string_view state, std::string_view key);
  void WriteChoiceValue(std::string_view text, const TBytes& encoded, std::string_view key, TTextCoding coding);
  // The state name whose text is text, else text's own bytes.
  TBytes StateName(std::string_view text, TTextCoding coding);
  // The font that draws the appearance: the /DA font when it can be read, else a stand-in
  // with metrics only (to ask what it can show).
  void AppearanceFontMetrics(TPDFFont& font) const;
  void SetSignatureEntry(std::string_view key, std::string_view text);
  void AddSignatureCertificate(std::string_view text);
  void SetOwnDA(TBytes da);
  // Loads the /DA font named by font.ResourceName from /DR /Font, or makes a stand-in standard
  // font and enters it there; false when neither works.
  bool LoadAppearanceFont(TPDFFont& font);

  TPDFHeld<TPDFIndRef> Ref_;
  std::vector<TSubName> SubNames_;
  bool SubNamesLoaded_ = false;
  int32_t PageCache_ = -1;  // 1-based page once known
  uint8_t TypeCache_ = 0;
};
