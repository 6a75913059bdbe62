// One PDF document in memory: its object store, loading from a file's bytes, and writing the
// whole document back as a PDF file with one classic cross-reference table.
//
// The store holds one TPDFIndObj slot per indirect object. A loaded document keeps the whole
// source file in memory; a slot is parsed from it on first use (GetValue), and slots never
// parsed are copied byte for byte when the document is saved. Every TPDFObject belongs to the
// document's pool (Parser()); references resolve through the store.
//
// Store order: the slots built at load come first, by ascending source offset (object-stream
// members, whose offset is 0, before all others); slots created later follow in creation
// order. The writer writes objects in that order.
//
// Damaged files: the cross-reference data are read leniently (uPDFXRefReader.h), then every
// in-use entry is checked against the file (its offset must hold "num gen obj", a member's
// object stream must be an object of the file) and the catalog must be readable. When any of
// that fails, the object index is rebuilt from a scan of the whole file (Repaired): the last
// definition of each number wins, object streams add their members, and the trailer is the
// last one whose /Root is a catalog, else one is made for the last /Type /Catalog found.
// Stream lengths of a repaired document are checked against "endstream", and saving it
// writes every object anew, so the file written is clean.
//
// Memory: a load, a listing of the form and a save hold the source (the file size), the
// objects parsed from it (a small multiple of their text; the repair scan adds 24 bytes per
// object number), and at most three decoded streams of at most the decode ceiling each (the
// object stream whose members are being read, a stream being decoded, and that decoder's
// input): at the default ceiling of 1 GiB, below 3 GiB plus a few times the file size. Data
// that would decode past the ceiling are measured, never held, and read as damaged, so a
// decompression bomb costs time, not memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uPDFFont.h"
#include "uPDFIndObj.h"
#include "uPDFPageTree.h"
#include "uPDFSecurityHandler.h"
#include "uPDFSourceBytes.h"
#include "uPDFStructure.h"
#include "uPDFTextStyle.h"

// Highest object number accepted from a file (the PDF implementation limit on indirect
// objects): the writer's table has one entry per number, so a single huge number in hostile
// cross-reference data would otherwise cost gigabytes. Objects above it are left out of the
// store, and a document that had any refuses to be saved (references to them would dangle).
constexpr int32_t kMaxObjectNumber = 8388607;
// Nested parses (a stream whose /Length is another object, an object-stream member whose
// container must be parsed first, ...) deeper than this resolve to nothing, so a chain of such
// objects in hostile input cannot exhaust the stack.
constexpr int kMaxNestedParses = 64;
// Unloaded object texts longer than this go to the swap file when one is set.
constexpr size_t kSwapThreshold = 1024;

class TPDFForm;
class TPDFFontFallback;

// Where the writer's bytes go: a file, a memory string or a caller's stream. Position counts
// from the first byte the writer wrote. Write throws on failure.

class TPDFOutput {
 public:
  virtual ~TPDFOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The first bytes.size() bytes of the open file fd, which hold bytes: an output that is a file
  // copies them in the kernel, so that a large source is not paged into the process.
  virtual void WriteFileBytes(int fd, std::string_view bytes) { Write(bytes); }
  int64_t Position() const { return Written_; }

 protected:
  int64_t Written_ = 0;
};

// What a password is to an encrypted document (the library object's SetPassword codes).
enum class TPDFPasswordResult : int { Wrong = 0, User = 1, Owner = 2, NotEncrypted = 3, Unsupported = 4, Both = 5 };

namespace tessoran {

// Whether a stream is an object stream: /Type /ObjStm, or numeric /N and /First on a stream
// that is no cross-reference stream.
bool IsObjectStream(const TPDFStream* stream);

}  // namespace tessoran

// Why a document refuses to be saved (SaveRefusal).
enum class TPDFSaveRefusal {
  None,
  Encrypted,       // see TPDFChangeBlock and SaveBlocked
  Unreadable,      // the catalog or the page tree of the source could not be read: the file written would be empty
  ObjectNumbers,   // the source has objects numbered above kMaxObjectNumber
};

// Why a document refuses changes, and saves after a change. Its strings and streams are
// encrypted in memory and cannot be decrypted (an unsupported security handler, or no password
// accepted yet): new plain values written into it would be read as encrypted ones, and members
// of its object streams cannot be read out to be written as ordinary objects.
// CertificateEncryption is the unsupported kind that no password can open.
enum class TPDFChangeBlock { None, UnsupportedEncryption, PasswordRequired, CertificateEncryption };

class TPDFDocument {
 public:
  // Current date and time as a PDF date text ("D:..."), for ModDate and CreationDate.
  using TDateTextSource = std::function<std::string()>;
  // Current local time as days since 30 December 1899 with the fraction of the day; its
  // decimal text seeds the /ID of a new document.
  using TDayClock = std::function<double()>;

  TPDFDocument();
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // ---- loading ----
  // Each load first clears the document; on failure the document is left cleared. The
  // security handler is asked to open an encrypted document with the password (the empty one
  // unless given) as soon as the trailer is known, before the catalog and the page tree are
  // read, so that members of encrypted object streams can be read for them.
  bool LoadFromStream(std::istream& in, std::string_view password = {});  // from the stream's position to its end
  bool LoadFromString(TBytes bytes, std::string_view password = {});
  bool LoadFromFile(const std::string& path, std::string_view password = {});
  // The cross-reference data could not be used as they stood and the object index was rebuilt
  // from a scan of the file (see the top of this file).
  bool Repaired() const { return Repaired_; }
  // Why the last load or save failed, as a sentence for the user; empty after a success.
  const std::string& FailureReason() const { return FailureReason_; }

  // ---- object store ----
  // The slot with both numbers equal, or nothing.
  TPDFIndObj* FindObject(int32_t num, int32_t gen) const;
  // Appends value as a new object numbered highest + 1, generation 0; the trailer's Size
  // becomes that number + 1.
  TPDFIndObj* AddObject(TPDFObject* value);
  // AddObject, then a new reference to it.
  TPDFIndRef* AddObjectRef(TPDFObject* value);
  // Removes and frees the slot (and its value); nothing when there is none.
  void RemoveObject(int32_t num, int32_t gen);
  int ObjectCount() const { return static_cast<int>(Store_.size()); }
  TPDFIndObj* ObjectAt(int i) const { return Store_[static_cast<size_t>(i)].get(); }
  // Highest object number in the store, 0 when it is empty.
  int32_t HighestObjectNumber() const;
  // The value a reference names, parsed on demand; nothing when there is no such slot. This is
  // the pool's lookup hook.
  TPDFObject* LookupIndirect(int32_t num, int32_t gen);
  // Parses every slot not yet parsed, in store order.
  void ParseAll();

  // The trailer's Root; a missing or unusable catalog is replaced by a new empty one.
  TPDFDictionary* GetCatalog();
  // The catalog's Pages when it is a dictionary.
  TPDFDictionary* GetPagesRoot();
  // The object the trailer's Info refers to; a missing Info reference is replaced by a new
  // empty dictionary. Nothing when the reference leads to no dictionary.
  TPDFDictionary* GetInfoDictionary();
  // The slot of the Info object, created as above; nothing when the reference leads nowhere.
  TPDFIndObj* GetInfoObject();

  TPDFStructure& Parser() { return *Parser_; }
  // The newest trailer of the source (without Prev, Type, W, Index, Length and Filter), or the
  // trailer of a new document. Changes here are written as they are.
  TPDFDictionary* Trailer() const { return Trailer_; }
  // The document's security handler; the trailer's /Encrypt is recorded on first use.
  TPDFSecurityHandler& Security() { return *Security_; }
  void SetSecurityHandler(std::unique_ptr<TPDFSecurityHandler> handler);
  TPDFSecurityState SecurityState() { return Security_->State(*this); }
  // The document's key is known: encrypted objects are decrypted when used.
  bool PasswordAccepted() { return Security_->PasswordAccepted(); }
  // Whether password opens the encrypted document as user, owner, both or neither; a password
  // that passes is accepted. A document that was locked (no password accepted) is first read
  // again from its source bytes, since what was parsed while it was locked (members of object
  // streams above all) could not be decrypted: values taken from it before are then no longer
  // valid, and the page tree is new.
  TPDFPasswordResult SetPassword(std::string_view password);
  // Decrypts the object and, walking its dictionaries and arrays, everything reachable from it
  // that is not decrypted yet (the page tree reports the current page with it). Nothing unless
  // the document is handled and its key is known.
  void DecryptReachable(int32_t num, int32_t gen);

  // ---- changes to encrypted documents ----
  // Why changes are refused now; None for unencrypted documents and for handled ones whose
  // key is known.
  TPDFChangeBlock ChangeBlock();
  // The text to show the user for a refusal.
  static const char* ChangeBlockMessage(TPDFChangeBlock block);
  // Every change to the document starts here: false (and nothing may be changed) while
  // ChangeBlock is not None; otherwise the document is marked modified.
  bool BeginChange();
  // Marks a change made without BeginChange.
  void MarkModified() {
    Modified_ = true;
    ++Revision_;
  }
  bool Modified() const { return Modified_; }
  // Grows with every BeginChange, MarkModified, load and clear: what was made from the
  // document at one revision (a rendering of it) still shows it while the revision stays.
  uint64_t Revision() const { return Revision_; }
  // Saving is refused (SaveTo returns false) while changes are blocked and the document was
  // changed, or holds members of object streams, which cannot be read out of their encrypted
  // containers: the file written would be damaged.
  bool SaveBlocked();
  // Every reason a save is refused: SaveBlocked, a source whose catalog or page tree could
  // not be read (a save would write an empty document over a file other tools open), or
  // objects numbered beyond kMaxObjectNumber.
  TPDFSaveRefusal SaveRefusal();
  // The sentence to show the user for a refusal.
  std::string SaveRefusalText(TPDFSaveRefusal refusal);
  TPDFPageTree& PageTree() { return *PageTree_; }
  // Creates a new page tree view over GetPagesRoot with the document's hooks; it selects
  // page 1.
  void RebuildPageTree();

  // ---- interactive form (uPDFDocument_Form.cpp) ----
  // Whether the document has a form; the first call after a load builds it from the catalog's
  // /AcroForm, a dictionary given directly or by reference. Later calls only answer.
  bool LoadForm();
  // Gives a document without /AcroForm an empty form dictionary (/Fields []) as a new object;
  // the next LoadForm builds the form.
  void CreateAcroForm();
  // Looks for the form again and rebuilds it (after pages and fields came from elsewhere).
  bool ReloadForm();
  // The form LoadForm built, or none.
  TPDFForm* Form() const { return Form_.get(); }

  // ---- separation colours and script storage (uPDFDocument_Colors.cpp) ----
  // A separation colour the document defined: drawing and form operations name it by Name
  // and enter the colour space object in resources under ResourceName.
  struct TSeparationColor {
    std::string Name;          // exact, case-sensitive
    std::string ResourceName;  // "KavoCS" + 8 hexadecimal digits
    int32_t ObjNum = 0;        // the [/Separation /Name /DeviceCMYK function] array
    int32_t GenNum = 0;
  };
  // A new separation colour with the CMYK equivalent of its full tint; nothing (and false)
  // when a colour of that name exists.
  bool AddSeparationColor(std::string_view name, double c, double m, double y, double k);
  // The colour of that name, or none.
  const TSeparationColor* FindSeparationColor(std::string_view name) const;
  // A graphics state of the document that sets both alpha constants (/ca, /CA) to Alpha / 100.
  struct TTransparencyState {
    int32_t Alpha = 100;       // percent, 0..100
    std::string ResourceName;  // "KavoGS" + 8 hexadecimal digits
    int32_t ObjNum = 0;        // the /ExtGState dictionary
    int32_t GenNum = 0;
  };
  // The state of alpha percent (0..100), made the first time it is asked for; none outside
  // that range. Valid until the next call.
  const TTransparencyState* TransparencyState(int32_t alpha);
  // How scripts are stored: 0 as literal strings, 1 in uncompressed streams, 2 in
  // Flate-compressed streams. 0 after creation and loading.
  int32_t JavaScriptMode = 0;

  // ---- fonts ----
  // A new standard font (0..13) with a new resource name, its dictionary a new object, added
  // to the font list; nothing for other indexes.
  TPDFFont* AddStandardFont(int32_t index);
  // Takes font into the font list (fonts made from files or found in the document); returns it.
  TPDFFont* AddFont(std::unique_ptr<TPDFFont> font);
  int32_t FontCount() const { return static_cast<int32_t>(Fonts_.size()); }
  // The font at 0-based position i, or nothing.
  TPDFFont* FontAt(int32_t i) const;
  // 0-based position of font in the font list, -1 when it is not there.
  int32_t IndexOfFont(const TPDFFont* font) const;
  // A generated resource name (prefix + 8 hexadecimal digits) unique within this document.
  std::string NewResourceName(std::string_view prefix);
  // The fonts embedded for text the document's own fonts cannot show (made on first use);
  // written out before every save.
  TPDFFontFallback& FontFallback();
  // Named snapshots of the page painter's text settings (SaveStyle); a style loses its font
  // when the font list is emptied.
  TPDFTextStyles& TextStyles() { return TextStyles_; }

  std::string Version;        // the header's version text, for example "1.4"
  bool Linearized = false;    // the source announced itself as linearized
  std::string_view Source() const { return Source_.View(); }
  // Cross-reference entries recorded at load (after a save: the table written).
  const std::vector<TXRefItem>& XRefItems() const { return XRefItems_; }

  // Frees every object and font and gives the document an empty store, a new empty trailer
  // and an empty page tree; the version text, the swap file name and the settings stay.
  void Clear();
  // Back to a freshly constructed document (no swap file, empty source).
  void Init();

  // ---- writing ----
  // Writes the whole document: header, binary comment line, every object in store order, one
  // classic cross-reference table, trailer, startxref. Offsets count from the first byte the
  // writer writes. False when writing fails (what was written stays).
  bool SaveToStream(std::ostream& out);
  bool SaveTo(TPDFOutput& out);
  // Writes to a temporary file in the target's folder and renames it over the target only
  // after a complete write (see TPDFSafeFileOutput); on failure the target is untouched, no
  // temporary file stays, and FailureReason says why.
  bool SaveToFile(const std::string& fileName);
  // The whole file as bytes; empty when writing fails.
  TBytes SaveToString();

  // ---- incremental updates (uPDFDocument_Incremental.cpp) ----
  // An incremental update (ISO 32000-1, 7.5.6) writes the source bytes unchanged, then every
  // object that is new or differs from its source text (an object parsed and left as it was
  // is not written), free entries for source objects removed, a cross-reference section of
  // the kind of the source's newest one (table or stream) and a trailer whose Prev names that
  // section. Bytes a signature covers stay as they were, so the signature stays valid for its
  // revision. Objects of an encrypted document are encrypted with its key; /ID and /Encrypt
  // stay as they are.
  // Why an incremental update of this document cannot be written, as a sentence for the user;
  // empty when it can (a full save can still be refused: SaveRefusal).
  std::string IncrementalRefusal();
  bool SaveIncrementalTo(TPDFOutput& out);
  // Through a temporary file and a rename, like SaveToFile: saving onto the source file is
  // safe, and the target is the old file or the complete new one.
  bool SaveIncrementalToFile(const std::string& fileName);
  TBytes SaveIncrementalToString();
  // Numbers of the objects the next incremental update would write (new and changed ones),
  // ascending.
  std::vector<int32_t> ChangedObjectNumbers();
  // The interactive form holds a signed signature field (/FT /Sig with a /V), or the catalog
  // carries /Perms (certification or usage rights): a full rewrite would invalidate them.
  bool HoldsSignature();

  // Sets one document information entry; value is Windows-1252 text, or UTF-16BE behind
  // FE FF. Encrypted documents are left unchanged.
  void SetInfoString(std::string_view key, std::string_view value);
  // Sets ModDate to the current date text (what a save through the library object does).
  void StampModDate();
  // Clears the document and builds the blank one-page skeleton.
  void InitNewDocument();

  TDateTextSource DateTextSource;  // default: the system clock
  TDayClock DayClock;              // default: the system clock
  // Output ceiling of each stream decode (0: kDefaultDecodeLimit), for this document's pool
  // now and after every load.
  void SetDecodeLimit(size_t bytes);

  // ---- swap file ----
  bool SetSwapFile(const std::string& fileName);
  const std::string& SwapFileName() const { return SwapFileName_; }
  // Opens the swap file for appending and reading (creating it when missing).
  bool OpenSwapStream();
  void CloseSwapStream();
  bool SwapStreamOpen() const { return Swap_.is_open(); }
  // Appends one record; false (nothing written) when the stream is closed or text is empty.
  bool AppendSwapRecord(int32_t num, const TBytes& text);
  // The text of the record of object num, searching from the last read position; empty when
  // none is found.
  TBytes ReadSwapRecord(int32_t num);
  // Writes the document to memory (unloaded objects read back from the swap file), frees it,
  // deletes the swap file and loads the written bytes again. Does nothing (true) without a swap
  // file unless always is set; false, with the document unchanged, when the write fails.
  bool ReloadThroughMemory(bool always = false);

 private:
  friend class TPDFIndObj;

  // Writes through a TPDFSafeFileOutput with save; a refusal (non-empty) writes nothing.
  bool SaveThroughTemporaryFile(const std::string& fileName, std::string refusal,
                                bool (TPDFDocument::*save)(TPDFOutput&));
  void PrepareLoad();
  bool Load(std::string_view password);
  // Loads the bytes already held again (a mapped file stays mapped).
  bool Reload(std::string_view password);
  bool LoadSteps(std::string_view password, bool& opened);
  void OpenSecurity(std::string_view password);
  bool CheckHeader();
  bool ReadCrossReference();
  // Removes the entries that describe the source's own cross-reference data from a trailer.
  static void DropCrossReferenceKeys(TPDFDictionary& trailer);
  // Replaces the store by one slot per in-use item (values of the old slots are released).
  void BuildStore(const std::vector<int64_t>& boundaries);
  // ---- damaged files (uPDFDocument_Repair.cpp) ----
  // Every in-use entry holds its object's header; entries counted from the header of a file
  // with a prefix are moved by it.
  bool EntriesSound();
  // The trailer's /Root is a catalog and its /Pages, when there, a dictionary; true when that
  // cannot be known (an encrypted document that is not open).
  bool CatalogSound();
  // Whether the source's catalog or page tree is there but cannot be read.
  bool CatalogUnreadable();
  // Rebuilds the object index and the trailer from a scan of the source; false, with the
  // document as it was, when the scan finds no catalog.
  bool Repair(std::string_view password);
  void RegisterMembers(TPDFIndObj& container, int64_t position, std::vector<std::pair<int64_t, TXRefItem>>& defs);
  bool ChooseRepairedTrailer(const std::vector<TPDFDictionary*>& candidates);
  // Makes d the trailer (held); the old one is no longer held but not released.
  void HoldTrailer(TPDFDictionary* d);
  void DetectLinearization();
  void IndexSlot(TPDFIndObj* slot);
  TPDFIndObj* AppendSlot(std::unique_ptr<TPDFIndObj> slot);
  void SetSize(int32_t size);
  void ReplacePageTree(std::unique_ptr<TPDFPageTree> tree);
  // Frees the form and looks for it again on the next LoadForm (every load and clear).
  void DropForm();

  // Bytes of the source span of slot, cut to the source.
  std::string_view SpanOf(const TPDFIndObj& slot) const;
  // The bytes of an object-stream member; false when the member cannot be found.
  bool FindMemberBytes(const TPDFIndObj& slot, TBytes& bytes);

  void WriteObject(TPDFOutput& out, TPDFIndObj& slot, TPDFSecurityState state, int32_t& gen);
  // Whether the slot must be written by an incremental update: new, unloaded, or parsed with a
  // text other than that of a fresh parse of its source.
  bool SlotChanged(TPDFIndObj& slot);
  // The text of a parsed object of a handled document, its strings and streams encrypted.
  TBytes EncryptedText(TPDFIndObj& slot);
  std::string NowDateText() const;

  TPDFSourceBytes Source_;
  std::unique_ptr<TPDFStructure> Parser_;
  std::vector<std::unique_ptr<TPDFIndObj>> Store_;
  // (number, generation) -> slot. Numbers come from the recording rule and AddObject, so no
  // two slots share both numbers.
  std::unordered_map<uint64_t, TPDFIndObj*> Index_;
  mutable int32_t Highest_ = 0;
  mutable bool HighestStale_ = false;
  TPDFHeld<TPDFDictionary> Trailer_;
  std::unique_ptr<TPDFPageTree> PageTree_;
  // Records of the form point into the pool: freed before the pool is reset or replaced.
  std::unique_ptr<TPDFForm> Form_;
  bool FormLookedFor_ = false;
  std::unique_ptr<TPDFSecurityHandler> Security_;
  std::vector<std::unique_ptr<TPDFFont>> Fonts_;
  TPDFTextStyles TextStyles_;
  // Names objects of the pool by number only: dropped with the store.
  std::unique_ptr<TPDFFontFallback> FontFallback_;
  int32_t ResourceCounter_ = 0;  // shared by every generated resource name
  size_t DecodeLimit_ = kDefaultDecodeLimit;
  std::vector<TSeparationColor> SeparationColors_;
  std::vector<TTransparencyState> TransparencyStates_;

  std::vector<TXRefItem> XRefItems_;
  std::vector<bool> Recorded_;  // object numbers already recorded at load
  bool TrailerTaken_ = false;
  int32_t HeaderOffset_ = 0;         // where "%PDF-" starts
  bool TableDamaged_ = false;        // the reader skipped or distrusted something
  std::vector<int64_t> TableBoundaries_;
  std::vector<std::pair<int32_t, int64_t>> TableXRefStreams_;  // (number, offset) of the streams read
  bool Repaired_ = false;
  bool ScanSawPages_ = false;        // a repair scan met page objects
  bool Unreadable_ = false;          // see TPDFSaveRefusal::Unreadable
  bool DroppedObjects_ = false;      // see TPDFSaveRefusal::ObjectNumbers
  // What an incremental update builds on (set by a load, cleared by Clear).
  int64_t NewestSection_ = -1;  // where the source's newest cross-reference section starts
  bool NewestIsStream_ = false;
  bool SourceRewritten_ = false;  // the source is a rewrite of the loaded file (ReloadThroughMemory)
  TBytes SourceEncryptText_;      // the trailer's /Encrypt at load, as text
  int32_t LinearizationNum_ = 0;  // the linearization dictionary emptied at load (a full save's concern)
  std::vector<std::pair<int32_t, int32_t>> RemovedSource_;  // (number, generation) of source objects removed
  std::string FailureReason_;
  int ParseDepth_ = 0;
  bool Modified_ = false;    // changed through BeginChange or MarkModified since loaded
  uint64_t Revision_ = 0;
  bool HasMembers_ = false;  // the store has members of object streams

  // The last object stream decoded, so extracting its members one by one decodes it once.
  struct TObjStmCache {
    const TPDFStream* Stream = nullptr;
    TBytes Encoded;    // the container's data when decoded, to notice a change
    TBytes DictText;   // its dictionary, likewise
    TBytes Decoded;
    bool Usable = false;  // decoded; false for data that cannot be decoded
    int32_t First = 0;
    std::vector<std::pair<bool, double>> Header;  // (is a number, value) per header element
  };
  TObjStmCache ObjStm_;
  // The decoded object stream, from the cache when it is the last one decoded; nothing when it
  // lacks /N or /First or cannot be decoded.
  const TObjStmCache* ObjectStreamOf(TPDFStream* stream);

  std::string SwapFileName_;
  std::fstream Swap_;
  int64_t SwapReadPos_ = 0;
};
