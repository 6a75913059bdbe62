// A document's interactive form (ISO 32000-1, 12.7.2): the /AcroForm dictionary and its field
// tree flattened into one ordered list of TPDFField records, which the library addresses by
// position (1-based at the facade).
//
// The list is the field tree in depth-first pre-order from /Fields (the /AcroForm dictionary
// and its /Fields and /Kids arrays may each be given directly or by reference): every node
// reached through an indirect reference is an entry (non-terminal fields, terminal fields and widget kids
// alike), a node before its kids, except that the descent stops at check boxes and radio
// groups, whose widgets are reached through sub names. A reference met a second time (shared
// or cyclic /Kids, a /Fields array naming a field twice) is not entered again.
//
// The list is built once; later changes to /Kids or /T are seen only after a rebuild, except
// those made through the records and the operations here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uPDFField.h"
#include "uPDFStructure.h"
#include "uPDFWidgetPages.h"

class TPDFDocument;
class TPDFFont;

class TPDFForm {
 public:
  // Builds the list from acroForm, the form dictionary of document; newIndirect makes the
  // objects the form adds (appearance streams, scripts) indirect objects of the document.
  // Reading the form gives it an empty /CO and /DR when they are missing.
  TPDFForm(TPDFDictionary* acroForm, TPDFDocument& document, TPDFStructure::TNewIndirect newIndirect);
  ~TPDFForm();
  TPDFForm(const TPDFForm&) = delete;
  TPDFForm& operator=(const TPDFForm&) = delete;

  // Makes an object a new indirect object of the document (the pool's OnNewIndirect).
  const TPDFStructure::TNewIndirect NewIndirect;
  TPDFStructure* Structure = nullptr;
  TPDFHeld<TPDFDictionary> AcroForm;
  TPDFArray* FieldsArray = nullptr;  // /Fields when it is an array
  TPDFArray* CalcOrder = nullptr;    // /CO when it is an array
  TPDFDictionary* DefaultResources = nullptr;  // /DR when it is a dictionary
  // The owning document, for page lookups.
  TPDFDocument* const Document;

  // ---- the list ----
  int32_t Count() const { return static_cast<int32_t>(Fields_.size()); }
  // Entry at a 0-based position, none outside 0..Count - 1.
  TPDFField* FieldAt(int32_t position) const;
  // The first entry reached through a reference with ref's numbers; none when ref is not a
  // reference.
  TPDFField* FindByRef(const TPDFObject* ref) const;
  // 0-based position of the first entry whose full title (as host text of the coding) equals
  // title byte for byte; -1.
  int32_t FindTitle(std::string_view title, TTextCoding coding = TTextCoding::Windows1252) const;
  // Positions of every entry with that full title, in list order.
  std::vector<int32_t> FindTitles(std::string_view title, TTextCoding coding = TTextCoding::Windows1252) const;
  // Full titles are looked up in a table built on first use; code that changes an entry's
  // PartialTitle or Parent directly calls this (SetPartialTitle, Append and RemoveAt do).
  void TitlesChanged() { Titles_[0].Built = Titles_[1].Built = false; }
  // Appends an entry for dict reached through ref with the given parent (none for /Fields);
  // the list operations that create fields use it too.
  TPDFField* Append(TPDFDictionary* dict, TPDFIndRef* ref, TPDFField* parent);
  // Empties the entry's dictionary, takes the entry out of the list and its reference out of
  // /Fields and /CO. The record itself stays owned by the form (entries below it still name it
  // as their parent) until the form is freed.
  void RemoveAt(int32_t position);

  // Runs the standard calculations (AFSimple_Calculate in /AA /C) of the fields in /CO order
  // natively: each result becomes the field's value when it differs. The number of fields
  // whose value changed.
  int32_t RunSimpleCalculations();

  // "true" or "false" for a boolean /NeedAppearances, its text form otherwise, empty without.
  TBytes NeedAppearances() const;
  void SetNeedAppearances(bool flag);

  // ---- form fonts: /DR /Font ----
  int32_t FontCount() const;
  // Resource name (without "/") of entry i (1-based) in dictionary order; empty outside.
  TBytes FontResourceName(int32_t i) const;
  // The /BaseFont of entry i; empty when it has none.
  TBytes FontBaseName(int32_t i) const;
  TBytes FirstFontResourceName() const;
  // /DR /Font /name when it is an indirect reference; none otherwise.
  TPDFIndRef* FontByResource(std::string_view name) const;
  // The /BaseFont of the font dictionary under name in /DR /Font; empty when any step fails.
  TBytes BaseFontOfResource(std::string_view name) const;

  // ---- values and appearances (uPDFForm_Fonts.cpp) ----
  // Enters font in /DR /Font under its resource name (making /DR and /DR /Font dictionaries
  // when they are not) and gives the form a /DA naming it when it has none. Returns the number
  // of /DR /Font entries afterwards; 0, and nothing changed, for a font whose dictionary is not
  // an indirect object.
  int32_t AddFontToForm(const TPDFFont& font);
  // Enters font in /DR /Font under its resource name as AddFontToForm does (an entry of that
  // name is replaced), without touching /DA; the number of entries, 0 when refused.
  int32_t EnterFont(const TPDFFont& font);
  // /DR /Font /name as given (a reference or a direct dictionary); none without.
  TPDFObject* FontEntry(std::string_view name) const;

  // ---- pages ----
  // The first page whose /Annots holds the field's reference, 0 when none (or no document).
  int32_t SearchWidgetPage(const TPDFField& field);

  // ---- field editing and structure (uPDFForm_Structure.cpp, uPDFFlatten.cpp) ----
  // /key of dict as a dictionary; a missing or wrongly typed value is replaced by a new direct
  // dictionary.
  static TPDFDictionary* DictionaryEntry(TPDFDictionary* dict, std::string_view key);
  // Selects page n of the document for drawing; true when it is then selected. Hosts that
  // keep state with the selected page (a selected font) pass their own.
  using TPageSelector = std::function<bool(int32_t page)>;
  // The selector over the document's page tree alone.
  TPageSelector TreeSelector() const;
  // /DR /ColorSpace /name := colorSpace (/DR and its /ColorSpace made when they are not
  // dictionaries).
  void AddSeparationColorSpace(std::string_view resourceName, TPDFObject* colorSpace);
  // Moves (or inserts) ref in /CO to the 0-based position; a position outside the array
  // appends a new item, or moves an existing one to the end.
  void SetCalcOrder(const TPDFIndRef& ref, int32_t position);
  // Appends an entry for the new empty dictionary behind ref, and ref to /Fields, and fills the
  // dictionary as a widget of the given type (titled for text, push button and signature).
  TPDFField* NewField(std::string_view title, uint8_t type, TPDFIndRef* ref,
                      TTextCoding coding = TTextCoding::Windows1252);
  // The page whose /Annots lists the field's widget: /P when that page lists it, else the
  // first page that does, else /P; 0 when unknown.
  int32_t WidgetPage(TPDFField& field);
  // Deletes entry position (0-based): its widget and those of its /Kids leave their pages'
  // /Annots, its reference its parent's /Kids, then RemoveAt. False outside the list.
  bool DeleteField(int32_t position);
  // Moves the field's widgets from their page to page; false (nothing added) when page
  // cannot be selected. The selected page is selected again afterwards.
  bool MoveToPage(TPDFField& field, int32_t page, const TPageSelector& select);
  // Moves the field's widget to position (1-based) in its page's /Annots; false when the
  // widget or the position is not there.
  bool MoveInTabOrder(TPDFField& field, int32_t position);
  // Draws the appearance r onto the field's page as a form XObject; nothing when the page,
  // the size or the stream is missing. Leaves that page selected.
  void FlattenWidget(TPDFField& field, TPDFIndRef* r, const TPageSelector& select);
  // Draws the field's widgets (a radio group's kids, a check box's state, the appearance of
  // the others) without deleting anything. False for types 0 and 6.
  bool DrawFieldFlat(TPDFField& field, const TPageSelector& select);
  // Flattens entry position (0-based): draws it and the entries below it, then deletes them
  // and it. False outside the list or for types 0 and 6 (nothing changed then).
  bool FlattenEntry(int32_t position, const TPageSelector& select);
  // Flattens every entry FlattenEntry takes and deletes them, and the untyped entries whose
  // kids all went, with one pass over /Fields, /CO, the /Kids and the pages' /Annots: linear in
  // the size of the form, where deleting one entry at a time searches those lists each time.
  void FlattenAll(const TPageSelector& select);


 private:
  void Build();
  std::vector<TPDFField*> WidgetsOf(TPDFField& field, std::vector<std::unique_ptr<TPDFField>>& temporaries);
  TPDFDictionary* FontDictionary() const;

  const std::vector<int32_t>* TitlePositions(std::string_view title, TTextCoding coding) const;

  // What FlattenAll knows while it draws: the pages listing each widget, and the XObject
  // dictionaries it adds fresh names to. None otherwise.
  struct TFlattenBatch;
  TFlattenBatch* Batch_ = nullptr;
  int32_t BatchWidgetPage(TPDFField& field);
  std::vector<std::unique_ptr<TPDFField>> Fields_;
  std::vector<std::unique_ptr<TPDFField>> Removed_;
  TPDFWidgetPages WidgetPages_;
  // Full title -> positions, so that finding every field of a form by title stays linear; one
  // table per coding, built when first asked.
  struct TTitleIndex {
    std::unordered_map<TBytes, std::vector<int32_t>> Positions;
    bool Built = false;
  };
  mutable TTitleIndex Titles_[2];
};
