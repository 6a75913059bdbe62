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
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uPDFFormKeys.h"
#include "uPDFStructure.h"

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
  TPDFDictionary* Dict = nullptr;      // held
  // The widget rectangle in points, y upwards, as /Rect gave it (not normalised).
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  TBytes PartialTitle;  // own /T decoded; empty without one (see TPDFForm::TitlesChanged)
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
  TBytes FullTitle() const;
  // /T becomes text (stored as given); then the field-changed step.
  void SetPartialTitle(std::string_view text);
  int32_t KidCount() const;
  // A temporary record for the widget at /Kids item n - 1 (1 <= n <= KidCount), which must be
  // an indirect reference to a dictionary; none otherwise. It has no Parent.
  std::unique_ptr<TPDFField> KidField(int32_t n) const;
  bool HasParent() const { return Parent != nullptr; }
  // The raw value of an inherited key (not resolved), or none.
  TPDFObject* Inherited(std::string_view key) const;

  // ---- properties (uPDFField_Props.cpp) ----
  TBytes FieldValue();
  TBytes Description() const;
  int32_t Alignment() const;
  int32_t MaxLength() const;
  int32_t Flags() const;
  bool ReadOnly() const;
  // Bit n (1-based) of the own /Ff.
  bool TextFlag(int32_t n) const;
  int32_t AnnotFlags() const;
  bool IsVisible() const;
  bool IsPrintable() const;
  TBytes Caption() const;
  int32_t Rotation() const;
  double BorderColorComponent(int32_t n) const;
  double BackgroundColorComponent(int32_t n) const;
  TBytes BorderStyleName() const;
  // 0 width, 1 dash length, 2 gap length.
  double BorderMetric(int32_t kind) const;

  // ---- sub names (uPDFField_SubNames.cpp) ----
  int32_t SubCount();
  TBytes SubName(int32_t position);
  // The 0-based kid number stored with a sub name, -1 for states no kid stands for.
  int32_t SubKidIndex(int32_t position);

  // ---- default appearance (uPDFField_DA.cpp) ----
  TBytes DAText() const;
  TBytes DAFontResource() const;
  TBytes DAFontBaseName() const;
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
  TBytes ActionText(std::string_view trigger, TActionKind kind) const;

  // ---- changes (uPDFField_Changed.cpp) ----
  // Runs after a change: asks the viewer to draw the field (/NeedAppearances true) or draws it.
  void FieldChanged();
  // Deletes /AP here and in the list entries of the own /Kids.
  void RemoveAppearance();

  // ---- values and appearances (uPDFField_Values.cpp, uPDFField_DAWrite.cpp,
  // uPDFField_Appearance.cpp) ----
  // Text is Windows-1252. A signature field takes only the private "Kavo...:" prefixes (into
  // its signature dictionary) and runs no field-changed step; every other type writes /V and
  // runs it.
  void SetFieldValue(std::string_view text);
  // WriteValue(text, "DV"), no field-changed step.
  void SetDefaultValue(std::string_view text);
  // key is "V" or "DV": a string for text fields, state names for buttons (with the kids'
  // /AS), options (and /I) for choice fields; nothing for other types.
  void WriteValue(std::string_view text, std::string_view key);
  // Every kid widget off, then on where its appearance knows the state.
  void SetKidStates(std::string_view state);
  // The own /V when it is a signature dictionary; else a new placeholder one (a new object).
  TPDFDictionary* SignatureDictionary();
  // Draws the normal appearance (/AP /N) of a text field, push button, choice or signature
  // field from its value, /DA, /MK and /BS. Nothing for other types or an empty rectangle.
  void BuildAppearance();
  // BuildAppearance here and on the list entries below (the widgets showing this value).
  void BuildAppearances();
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
    TBytes Name;
    int32_t KidIndex;
  };
  void LoadSubNames();
  void AddSubName(const TBytes& name, int32_t kidIndex);
  void AddStateNames(const TPDFDictionary* ap, int32_t kidIndex);
  double ColorComponent(std::string_view key, int32_t n) const;
  TPDFDictionary* BorderStyle() const;
  TPDFDictionary* OwnMK() const;
  // This entry and the list entries reached through /Kids below it, each once.
  std::vector<TPDFField*> EntriesFromHere();
  void WriteButtonValue(std::string_view text, std::string_view key);
  void WriteChoiceValue(const TBytes& encoded, std::string_view key);
  void SetSignatureEntry(std::string_view key, std::string_view text);
  void AddSignatureCertificate(std::string_view text);
  void SetOwnDA(TBytes da);
  // Loads the /DA font named by font.ResourceName from /DR /Font, or makes a stand-in standard
  // font and enters it there; false when neither works.
  bool LoadAppearanceFont(TPDFFont& font);

  TPDFIndRef* Ref_ = nullptr;  // held
  std::vector<TSubName> SubNames_;
  bool SubNamesLoaded_ = false;
  int32_t PageCache_ = -1;  // 1-based page once known
  uint8_t TypeCache_ = 0;
};
