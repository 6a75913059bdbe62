// TTessoran, the library object: the one object through which a host program uses the PDF
// library. It owns every document the host opened or created, keeps one of them selected,
// and offers the library's operations as methods that take and return plain integers,
// doubles and byte strings. Every method acts on the selected document (and its selected
// page and font) unless it works on the list itself.
//
// Conventions: indexes count from 1; documents and fonts cross as integer handles, never 0;
// failures give 0, 0.0 or an empty string; text crosses as Windows-1252 bytes, or as UTF-8
// once SetUnicodeText is on (see there); coordinates cross in the selected document's
// measurement units and origin corner (points and bottom-left by default). Nothing raised
// inside the library escapes a method: each body runs inside Guarded. Only the operations that
// say so set the last-error code.
//
// The methods are split by family: TTessoran.cpp (life cycle, settings), _Documents (list,
// load, save, information), _Pages, _Units (measurement), _Text (fonts and text), _Annots
// (annotation list), _Catalog (actions, catalog settings, optional content). Form fields add
// TTessoran_Forms.cpp, security TTessoran_Security.cpp and images TTessoran_Images.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TPDFDirectAccess;
class TPDFGhostscript;
class TPDFRenderSource;
class TPDFDocument;
class TPDFFont;
class TPDFField;
class TPDFForm;
class TPDFObject;
class TPDFArray;
class TPDFDictionary;
class TPDFUnicodeFont;
struct TPDFCapturedPage;
struct TPDFHtmlBlock;
class TPDFImageList;
struct TPDFImageEntry;
enum class TTextCoding : uint8_t;

class TTessoran {
 public:
  using TProgressCallback = std::function<void(int32_t percent)>;
  // Sources of the current date text ("D:...") and day number (days since 30 December 1899)
  // for the documents this object creates, loads and saves; empty members use the system
  // clock. Tests fix them to compare output byte for byte.
  struct TClock {
    std::function<std::string()> DateText;
    std::function<double()> DayNumber;
  };

  // Last-error codes (LastErrorCode).
  static constexpr int32_t kErrorNone = 0;
  static constexpr int32_t kErrorStrength = 101;          // Encrypt: strength other than 0 to 3
  static constexpr int32_t kErrorPermissionCheck = 102;   // Encrypt: the check byte does not match
  static constexpr int32_t kErrorAlreadyEncrypted = 103;  // Encrypt, EncryptWithFingerprint
  static constexpr int32_t kErrorEncryptionFailed = 104;  // Encrypt: setting up the encryption failed
  // A change or a save refused because the document is encrypted and cannot be decrypted (an
  // unsupported method, or no password given yet); ChangeRefusalText says which.
  static constexpr int32_t kErrorEncryptedUnchangeable = 105;
  // A save refused because the file written would lose the document: its catalog or page tree
  // could not be read from the source, or the source numbers objects beyond what a file can
  // hold (FailureText says which).
  static constexpr int32_t kErrorUnsavable = 107;
  // An incremental save refused: the selected document cannot take an update appended to the
  // bytes it was loaded from (FailureText says why). Nothing was written.
  static constexpr int32_t kErrorNotIncremental = 108;
  // SetInformation: the document is encrypted (201), a key outside 0..6 (202).
  static constexpr int32_t kErrorInfoEncrypted = 201;
  static constexpr int32_t kErrorInfoKey = 202;
  // DrawBarcode: no such type or an option the type does not take (301), a character the
  // symbology cannot encode (302; for EAN-13 anything but a digit), an EAN-13 check digit that
  // does not match (303).
  static constexpr int32_t kErrorBarcodeOption = 301;
  static constexpr int32_t kErrorBarcodeCharacter = 302;
  static constexpr int32_t kErrorBarcodeCheckDigit = 303;
  // File-level operations and direct access (the input and output are files, not documents
  // of this object).
  static constexpr int32_t kErrorInputOpen = 401;          // the input file cannot be opened
  static constexpr int32_t kErrorOutputDelete = 402;       // the output exists and cannot be replaced
  static constexpr int32_t kErrorOutputWrite = 403;        // the output cannot be created or written
  static constexpr int32_t kErrorInputPassword = 404;      // the password does not open the input
  static constexpr int32_t kErrorInputNotEncrypted = 405;  // DecryptFile: nothing to decrypt
  static constexpr int32_t kErrorInputEncrypted = 406;     // EncryptFile: already encrypted
  static constexpr int32_t kErrorFileStrength = 407;       // EncryptFile: strength out of range
  static constexpr int32_t kErrorFilePermissions = 408;    // EncryptFile: the check byte does not match
  static constexpr int32_t kErrorInputNotPDF = 409;        // the input cannot be read as a PDF file
  static constexpr int32_t kErrorInputLocked = 410;        // MergeStreams: an input is encrypted
  static constexpr int32_t kErrorDirectHandle = 501;       // DASaveAsFile: no such handle
  static constexpr int32_t kErrorSaveEmpty = 999;  // SaveToString produced no bytes

  // Measurement units (SetMeasurementUnits).
  static constexpr int32_t kUnitsPoints = 0;
  static constexpr int32_t kUnitsMillimetres = 1;
  static constexpr int32_t kUnitsInches = 2;
  // Origin corners (SetOrigin).
  static constexpr int32_t kOriginBottomLeft = 0;
  static constexpr int32_t kOriginTopLeft = 1;
  static constexpr int32_t kOriginTopRight = 2;
  static constexpr int32_t kOriginBottomRight = 3;

  // Creates the object with one blank one-page document, selected, page 1 selected.
  TTessoran();
  explicit TTessoran(TClock clock);
  // Frees every document.
  ~TTessoran();
  TTessoran(const TTessoran&) = delete;
  TTessoran& operator=(const TTessoran&) = delete;

  // ---- library (TTessoran.cpp) ----
  int32_t LastErrorCode() const { return LastError_; }
  std::string LibraryVersion();
  // The folder for temporary files; always ends with "/".
  std::string GetTempPath() const { return TempPath_; }
  // 1 when the folder exists and TestTempPath succeeds there; else the old folder stays.
  int32_t SetTempPath(const std::string& folder);
  // 1 when "test.dat" can be created in the folder and deleted again.
  int32_t TestTempPath();
  // Stored clamped to 1..100.
  int32_t SetJPEGQuality(int32_t quality);
  int32_t JPEGQuality() const { return JPEGQuality_; }
  // Called with the overall percentage by long file operations, when it changes.
  void SetProgressCallback(TProgressCallback callback) { Progress_ = std::move(callback); }
  // The most bytes one stream of a document decodes to (0: 1 GiB), for the documents loaded
  // or created from now on; a stream that would pass it counts as damaged.
  void SetDecodeLimit(size_t bytes) { DecodeLimit_ = bytes; }

  // The Unicode text switch, off by default. Off, text crosses every method as Windows-1252
  // bytes, exactly as it always has: characters outside Windows-1252 read as "?" and cannot be
  // written. On (nonzero), every text crossing a method is UTF-8: titles, values and default
  // values, sub names and their display names, descriptions, captions, scripts and links,
  // information entries, annotation texts, font names as read, and the text of DrawText. Text
  // strings are then read completely (PDFDocEncoding, UTF-16BE behind FE FF, UTF-8 behind
  // EF BB BF) and written as PDFDocEncoding when every character has a byte there, else as
  // UTF-16BE; names (button states, font names) read as UTF-8 where their bytes are UTF-8, else
  // as Windows-1252 bytes, and states are found by that text. A method given text that is not
  // UTF-8 refuses it (0). File names are the file system's bytes in either setting (UTF-8 on
  // this platform); passwords are bytes, as the file's security handler takes them. The
  // window and the command-line tool always switch it on. Returns 1.
  int32_t SetUnicodeText(int32_t on);
  int32_t UnicodeText() const { return UnicodeText_ ? 1 : 0; }

  // ---- files (TTessoran_Files.cpp) ----
  // Each works on files without adding a document to the list, sets the last error to 0 on
  // entry and to one of the codes 401 to 409 on failure, and calls the progress callback.
  // Outputs are written through a temporary file and a rename (the output may be the input).
  // strength: 0 RC4 40 bits, 1 RC4 128 bits, 2 AES 128 bits, 3 AES 256 bits; permissions as
  // Encrypt takes them.
  int32_t EncryptFile(const std::string& input, const std::string& output, const std::string& ownerPassword,
                      const std::string& userPassword, int32_t strength, int32_t permissions);
  int32_t DecryptFile(const std::string& input, const std::string& output, const std::string& password);
  // The decoded content of page (1-based) of the input, streams ended by line breaks; empty
  // when there is no such page.
  std::string ExtractFilePageContent(const std::string& input, const std::string& password, int32_t page);
  // Reads the input's facts into a new analysis; its ID (never 0), or 0.
  int32_t AnalyseFile(const std::string& input, const std::string& password);
  // One fact of an analysis: 0 the file name, 1 the version, 2 the page count, 3 encrypted
  // (0 no, 1 yes), 4 linearized, 5 the number of form fields, 6 Author, 7 Title, 8 Subject,
  // 9 Keywords, 10 Creator, 11 Producer, 12 CreationDate, 13 ModDate, 14 repaired, 15 signed
  // (as HasSignature); empty for another key or an unknown ID.
  std::string GetAnalysisInfo(int32_t analysisID, int32_t key);
  int32_t DeleteAnalysis(int32_t analysisID);
  // Merging and extracting files (TTessoran_FileMerge.cpp). The output holds the pages of the
  // inputs in order, with their forms (see the page-copying methods); inputs are read one at a
  // time. Codes: 401 an input cannot be opened, 409 it is no PDF file, 404 it is encrypted and
  // the password (the empty one when none is given) does not open it, 402 and 403 the output
  // cannot be replaced or written; FailureText says more. Progress goes from 0 to 100 over all
  // the inputs.
  int32_t MergeFiles(const std::string& first, const std::string& second, const std::string& output);
  // The bytes of two PDF files from the streams' positions to their ends, merged into out; 409
  // for an input that is no PDF file, 410 for an encrypted one.
  int32_t MergeStreams(std::istream& first, std::istream& second, std::ostream& out);
  // Named lists of file names for MergeFileList: AddToFileList creates the list when needed
  // and returns its new length; ClearFileList removes it (0 when there was none).
  int32_t AddToFileList(const std::string& listName, const std::string& fileName);
  int32_t ClearFileList(const std::string& listName);
  int32_t FileListCount(const std::string& listName);
  // The index-th name (1-based), empty outside the list.
  std::string FileListItem(const std::string& listName, int32_t index);
  // The files of the list merged into output; 0 for an empty or unknown list. password opens
  // the encrypted inputs. MergeFileListFast is the same merge (every merge here moves the
  // inputs' data rather than copying them).
  int32_t MergeFileList(const std::string& listName, const std::string& output, const std::string& password = "");
  int32_t MergeFileListFast(const std::string& listName, const std::string& output);
  // The listed pages of input (a page list, see ExtractPageRanges) written to output; 0 (no
  // code) when the list names no page of the input.
  int32_t ExtractFilePages(const std::string& input, const std::string& password, const std::string& output,
                           const std::string& pageList);

  // ---- direct access (TTessoran_DirectAccess.cpp) ----
  // A file opened for page-level work, named by a handle (never 0) until DACloseFile,
  // DAAppendFile or DASaveAsFile. Pages are named by the values DAFindPage and DANewPage give,
  // valid while the handle is open. A bad handle or page gives 0 or an empty text. Sizes are
  // points; information keys are entry names ("Title"), texts cross as the other texts do.
  int32_t DAOpenFile(const std::string& fileName, const std::string& password);
  int32_t DACloseFile(int32_t handle);
  // Appends the changes to the file as an incremental update (through a temporary file and a
  // rename), then closes the handle; 0 when writing failed (the file is untouched, FailureText
  // says why; the handle stays open).
  int32_t DAAppendFile(int32_t handle);
  // Writes every object to fileName, then closes the handle; 0 with last error 501 or 403.
  int32_t DASaveAsFile(int32_t handle, const std::string& fileName);
  int32_t DAGetPageCount(int32_t handle);
  int32_t DAFindPage(int32_t handle, int32_t pageNumber);
  double DAGetPageWidth(int32_t handle, int32_t page);
  double DAGetPageHeight(int32_t handle, int32_t page);
  int32_t DASetPageSize(int32_t handle, int32_t page, double width, double height);
  int32_t DANewPage(int32_t handle);
  // The new page count.
  int32_t DANewPages(int32_t handle, int32_t count);
  int32_t DAHidePage(int32_t handle, int32_t page);
  int32_t DAMovePage(int32_t handle, int32_t page, int32_t position);
  int32_t DAPageRotation(int32_t handle, int32_t page);
  // angle a multiple of 90; relative nonzero adds it to the current rotation.
  int32_t DARotatePage(int32_t handle, int32_t page, int32_t angle, int32_t relative);
  // The page becomes a form XObject of its media box (DACapturePageEx with boxMode 1: its crop
  // box) and leaves the page tree; its content streams stay, since other pages may share them.
  // The captured page's value (for DADrawCapturedPage, valid while the handle is open), or 0
  // for a bad page or a box without area (nothing changes then).
  int32_t DACapturePage(int32_t handle, int32_t page);
  int32_t DACapturePageEx(int32_t handle, int32_t page, int32_t boxMode);
  // Draws a captured page on page, its box mapped onto the rectangle from left to left + width
  // and from top - height to top (points); the page's content so far is wrapped in q ... Q and
  // keeps the resources it inherits. 0 for a bad handle, page or captured page.
  int32_t DADrawCapturedPage(int32_t handle, int32_t captured, double left, double top, double width, double height,
                             int32_t page);
  std::string DAGetPageContent(int32_t handle, int32_t page);
  std::string DAGetInformation(int32_t handle, const std::string& key);
  int32_t DASetInformation(int32_t handle, const std::string& key, const std::string& value);

  // ---- rendering, preview, printing and text (TTessoran_Render.cpp) ----
  // Pages are drawn and read by poppler from the selected document as it is in memory: unsaved
  // changes show. The document is written to memory for it once per change (never stamped with
  // a ModDate, never marked saved); an encrypted document shows once its password was given.
  // Resolutions are dots per inch, 1 to 2400; a picture's size is the page's crop box (turned
  // as the page says) times resolution / 72, rounded up, and at most 2^26 pixels. Built
  // without rendering (TESSORAN_RENDER off) every method of this block but the Ghostscript and
  // GDI+ ones returns 0 or "".
  static constexpr int32_t kPreviewPng = 0;    // a PNG file's bytes (8-bit RGB)
  static constexpr int32_t kPreviewPpm = 1;    // raw RGB behind a binary PPM (P6) header giving width and height
  static constexpr int32_t kTextReading = 0;   // columns and lines as a reader reads them
  static constexpr int32_t kTextPhysical = 1;  // lines as they stand, blanks keeping the layout
  static constexpr int32_t kTextRaw = 2;       // in the order the content draws it
  // 1 when the library was built with its renderer and printing.
  static int32_t RenderingAvailable();
  // The selected page as a picture of format kPreviewPng or kPreviewPpm; "" on failure. Sets the
  // last error to 0.
  std::string GetPagePreview(double resolution, int32_t format);
  // Page page (1..PageCount) as GetPagePreview draws the selected page, without selecting it:
  // the selected page stays, and no page takes the selected font into its resources as
  // SelectPage would (a viewer shows pages without changing them). "" on failure or for no
  // such page. Sets the last error to 0.
  std::string GetPagePreviewOfPage(int32_t page, double resolution, int32_t format);
  // The selected page as a PNG file; 1, or 0 (the file is then left as it was).
  int32_t SavePagePreview(const std::string& fileName, double resolution);
  // The pages of pageList (a page list as ExtractPageRanges takes; "" every page) as PNG files
  // named by pattern: "%d" is the page number, "%03d" the number with zeros to 3 places, "%%"
  // a percent sign; a pattern without a number gets "-" and the number before its extension.
  // The number of files written; 0 when a page cannot be drawn or written (the files written
  // before stay) or the pattern has another "%" sequence. Reports progress.
  int32_t RenderDocumentToFile(double resolution, const std::string& pageList, const std::string& pattern);
  // The selected page's text as host text (characters outside Windows-1252 read as "?" unless
  // the Unicode switch is on), lines ended by "\n"; options kTextReading, kTextPhysical or
  // kTextRaw ("" for others). Sets the last error to 0.
  std::string GetPageText(int32_t options);
  // Page pageNumber of the input file, as GetPageText reads it; "" for no such page. Last error
  // 401 (cannot be opened), 404 (the password does not open it) or 409 (no PDF file).
  std::string ExtractFilePageText(const std::string& input, const std::string& password, int32_t pageNumber,
                                  int32_t options);
  // A direct-access page (a value of DAFindPage or DANewPage) with the handle's changes so far,
  // as GetPageText and GetPagePreview give it.
  std::string DAExtractPageText(int32_t handle, int32_t page, int32_t options);
  std::string DARenderPageToString(int32_t handle, int32_t page, double resolution, int32_t format);
  // Registers a print job's settings: pageScaling 0 none, 1 fit to the paper, 2 shrink only
  // pages larger than the paper; autoRotateCenter nonzero turns and centres pages to suit the
  // paper; title names the job. The settings' number for PrintDocument (from 1), or 0 for
  // another scaling.
  int32_t PrintOptions(int32_t pageScaling, int32_t autoRotateCenter, const std::string& title);
  // Prints pages startPage..endPage of the selected document as it is in memory (both 0: every
  // page) through CUPS on printerName (empty: the default printer), with the settings options
  // names (0: none, the job named after the document's title or "document"). The CUPS job
  // number, or 0 (FailureText says why).
  int32_t PrintDocument(const std::string& printerName, int32_t startPage, int32_t endPage, int32_t options);
  // Loads Ghostscript's library (fileName, "" for libgs.so.10, found by the system's loader)
  // and checks the six functions drawing needs; 1 remembers the name, 0 keeps the earlier one.
  int32_t GhostScriptInit(const std::string& fileName);
  std::string GhostScriptFileName() const { return GhostscriptName_; }
  // The selected page drawn by Ghostscript as a PNG file's bytes; "" before GhostScriptInit
  // succeeded or on failure. The document goes through a temporary file in GetTempPath.
  std::string GhostScriptGetPagePreview(double resolution);
  // Stores the name of a file that exists (1; else 0). Drawing here never uses GDI+: the name is
  // kept for hosts that ask for it and has no other effect.
  int32_t SetGDIPlusFileName(const std::string& fileName);
  std::string GDIPlusFileName() const { return GDIPlusName_; }
  // The pages a page list names among 1..pageCount, in its order (uPDFPageList rules; a range
  // left open at its end, "9-", runs to pageCount).
  static std::vector<int32_t> PageListNumbers(const std::string& pageList, int32_t pageCount);
  // The page list with each range left open at its end closed at pageCount, for the
  // methods that take page-list text.
  static std::string ClosePageList(const std::string& pageList, int32_t pageCount);

  // ---- documents (TTessoran_Documents.cpp) ----
  int32_t DocumentCount() const { return static_cast<int32_t>(Documents_.size()); }
  // The handle of the index-th document (1-based), 0 outside 1..DocumentCount.
  int32_t DocumentID(int32_t index) const;
  int32_t SelectDocument(int32_t handle);
  int32_t SelectedDocument() const { return Selected_; }
  // Never removes the last document.
  int32_t RemoveDocument(int32_t handle);
  // A blank one-page document, appended and selected; its handle, or 0.
  int32_t NewDocument();
  // 0 at once when the file does not exist (last error untouched).
  int32_t LoadFromFile(const std::string& fileName);
  // The bytes from the stream's position to its end.
  int32_t LoadFromStream(std::istream& in);
  int32_t LoadFromString(const std::string& bytes);
  // Writes through a temporary file beside the target, so the target is the old file or the
  // new one whatever happens. 0 when nothing was written: the last error is 105, 107 or 108 for a
  // refused save, 0 when the file system failed; FailureText says why in every case.
  int32_t SaveToFile(const std::string& fileName);
  std::string SaveToString();
  int32_t SaveToStream(std::ostream& out);
  // Why the last load or save of this object failed, as text for the user ("not a PDF
  // file", "No space left on device", ...); empty after a load or save that succeeded.
  std::string FailureText() const { return FailureText_; }
  // The save mode, full rewrite (0, the default) or incremental update (nonzero), for every
  // later SaveToFile, SaveToString and SaveToStream of this object until set again. An
  // incremental save writes the bytes the selected document was loaded from unchanged, then
  // only the objects that are new or were changed, a cross-reference section of the kind of
  // the file's newest one (table or stream) and a trailer whose /Prev names that section
  // (ISO 32000-1, 7.5.6); in an encrypted document the new objects are encrypted with its
  // key. It keeps digital signatures and usage rights valid (they cover the bytes of their
  // revision) and writes little for a small change. Saving onto the file the document was
  // loaded from is safe. A document made here, repaired at load, rewritten in memory or whose
  // encryption was changed cannot be saved so: the save returns 0 (or nothing) with last
  // error 108 and FailureText saying why, and writes nothing. Returns 1.
  int32_t SetIncrementalSave(int32_t on);
  int32_t IncrementalSave() const { return Incremental_ ? 1 : 0; }
  // 1 when the selected document can be saved incrementally; else 0 and FailureText says why.
  int32_t CanSaveIncrementally();
  // 1 when the selected document holds a signed signature field, or certification or usage
  // rights (/Perms): a full rewrite would invalidate them, an incremental save keeps them.
  int32_t HasSignature();
  // 1 when the selected document's cross-reference data were damaged and its object index was
  // rebuilt from a scan of the file (saving it writes a clean file); else 0.
  int32_t Repaired();
  // Gives the selected document a swap file for unloaded objects.
  int32_t SetTempFile(const std::string& fileName);
  int32_t Linearized();
  // Parses every object not yet parsed.
  int32_t CheckObjects();
  // 0 the header's version text, 1 Author, 2 Title, 3 Subject, 4 Keywords, 5 Creator,
  // 6 Producer, 7 CreationDate, 8 ModDate; empty for other keys.
  std::string GetInformation(int32_t key);

  // ---- security (TTessoran_Security.cpp) ----
  // Documents protected by the standard security handler (RC4 of 40 to 128 bits, AES-128, and
  // AES-256 of revisions 5 and 6) open with the empty password when that is their user
  // password; others need SetPassword before their content can be read or changed. Until then,
  // and for documents encrypted with another method (certificates among them), every method
  // that would change the document refuses (0, last error 105) and so does a save that would
  // damage the file; ChangeRefusalText gives the reason to show the user. A changed document
  // is saved encrypted as it came, with the same method and passwords.
  //
  // Passwords are Windows-1252 text like every text of the library, except that AES-256
  // documents also take UTF-8 (their passwords are Unicode): text that is valid UTF-8 is read
  // as UTF-8 there.
  //
  // 0 not encrypted, 1 encrypted with a handler the library has, 2 another handler.
  int32_t Encrypted();
  // Key length in bits: 40 or 128 (or another /Length) for RC4, 128 for AES-128, 256 for
  // AES-256; 0 when not encrypted or not handled. SecurityInfo(10) tells RC4 from AES.
  int32_t EncryptionStrength();
  // 0 wrong password, 1 user password, 2 owner password, 5 both, 3 document not encrypted,
  // 4 encryption not supported. The password is accepted for 1, 2 and 5; a document that was
  // waiting for its password is then read again from its source (the selected page becomes 1).
  int32_t SetPassword(const std::string& password);
  // A code for query, by state (not encrypted / handled / unhandled): 0 state: 0 / 1 / 9;
  // 1 empty user password: 2 / 2 it opens, 3 it does not / 9; 2 owner password: 2 / 2 the
  // empty or the accepted password is the owner's, else 3 / 9; 3 print: 4 / 4 allowed, 10 low
  // resolution only, 5 denied / 9; 4 modify, 5 copy, 6 annotations, 7 fill forms, 8 extract
  // for accessibility, 9 assemble: 6 / 6 allowed, 5 denied / 9; 10 strength: 11 / 7 RC4
  // 40-bit, 8 RC4 128-bit, 12 AES-128, 13 AES-256, 11 other / 9; other queries 11 / 11 / 9. Sets
  // the last error to 0.
  int32_t SecurityInfo(int32_t query);
  // A permission value for Encrypt: each argument equal to 1 grants its permission (bits 0 to
  // 7 in this order), with the check byte (low byte XOR 0xCD) in bits 16 to 23.
  static int32_t Permissions(int32_t print, int32_t copy, int32_t modify, int32_t annotations, int32_t fillForms,
                             int32_t extract, int32_t assemble, int32_t highQualityPrint);
  // Encrypts an unencrypted document: strength 0 RC4 40-bit, 1 RC4 128-bit, 2 AES-128
  // (revision 4), 3 AES-256 (revision 6); permissions from Permissions; an empty owner password
  // is the user password. The document is then written and read back: with a non-empty user
  // password SetPassword is needed before it can be read or changed again. 1, or 0 with the
  // last error 101 to 104.
  int32_t Encrypt(const std::string& ownerPassword, const std::string& userPassword, int32_t permissions,
                  int32_t strength);
  // Decrypts everything and removes the encryption; only once a password opened the document.
  int32_t Unencrypt();
  // The encryption parameters and file key as hexadecimal text; empty when the document is not
  // encrypted, no password opened it, or it uses crypt filters (AES, or RC4 of revision 4),
  // which the text cannot carry.
  std::string GetEncryptionFingerprint();
  // Encrypts an unencrypted document so that it opens with the passwords of the document the
  // fingerprint came from. 1, or 0 (last error 103 when already encrypted).
  int32_t EncryptWithFingerprint(const std::string& fingerprint);
  // Why the selected document refuses changes and saves, as a sentence for the user; empty
  // when it takes them.
  std::string ChangeRefusalText();

  // ---- pages (TTessoran_Pages.cpp) ----
  int32_t PageCount();
  int32_t SelectedPage();
  // 1 when page n is selected afterwards; the selected font and text size carry over.
  int32_t SelectPage(int32_t n);
  // One page after the last, of the current page's size; its number, or 0.
  int32_t NewPage();
  // 1..99999 pages after the last; the new page count, or 0.
  int32_t NewPages(int32_t count);
  // 1..9999 pages at position start (1..PageCount + 1); the new page count, or 0.
  int32_t InsertPages(int32_t start, int32_t count);
  // Deletes count pages from start on, never the last page left; the new page count, or 0.
  int32_t DeletePages(int32_t start, int32_t count);
  // Moves the selected page to position newPosition and selects it there.
  int32_t MovePage(int32_t newPosition);
  // Takes the selected page out of the page tree (refused for the only page).
  int32_t HidePage();
  // copies copies of pages start..end appended after the last; the new page count, or 0.
  int32_t ClonePages(int32_t start, int32_t end, int32_t copies);
  // The selected page's size in measurement units.
  double PageWidth();
  double PageHeight();
  int32_t SetPageDimensions(double width, double height);
  // A named paper size ("A4", "Letter", ...; case ignored).
  int32_t SetPageSize(const std::string& name);
  // Page boxes: 0 MediaBox, 1 CropBox, 2 BleedBox, 3 TrimBox, 4 ArtBox. The selected page's
  // crop box from left, top, width and height (measurement units and origin); 0 for a width or
  // height not above 0.
  int32_t SetCropBox(double left, double top, double width, double height);
  // One dimension of the page's box as it applies (a missing crop box is the media box, a
  // missing bleed, trim or art box the crop box), in measurement units and origin: 0 left,
  // 1 top, 2 width, 3 height, 4 right, 5 bottom; 0.0 for another box or dimension.
  double GetPageBox(int32_t box, int32_t dimension);
  // 1 when the page has the box itself (media and crop boxes also by inheritance).
  int32_t HasPageBox(int32_t box);
  // PageRotation and RotatePage: see the catalog block.
  // Makes the page a transparency group (colorSpace 0 DeviceRGB, 1 DeviceCMYK, 2 DeviceGray;
  // isolated and knockout nonzero for true); 0 for another colour space.
  int32_t SetPageTransparencyGroup(int32_t colorSpace, int32_t isolated, int32_t knockout);
  // Flate-compresses the content streams without a filter: of the selected page (CompressPage)
  // or of every page (CompressContent). 1, also when there was nothing to compress.
  int32_t CompressPage();
  int32_t CompressContent();

  // ---- page copying, merging and capture (TTessoran_PageCopy.cpp) ----
  // Page lists are texts such as "1-3,5,9-12": a number lists its page, "a-b" the pages up to b
  // after the number before it, pages beyond the last are left out (uPDFPageList.h). Copies take
  // the pages with everything they use and their inherited attributes; references to pages left
  // behind become null; the source's form comes along and both forms keep every field (an added
  // top-level field whose name is taken gets "_2", "_3", ... appended). An encrypted source needs
  // its password first. FailureText says why a copy was refused.
  //
  // Pages first..first + count - 1 (cut at the last page) as a new document, appended and
  // selected; 1, or 0 for a count below 1 or a first page outside the document.
  int32_t ExtractPages(int32_t first, int32_t count);
  // The listed pages of the selected document as a new document, appended and selected (the
  // selected document stays as it is); 1, or 0 with the selection unchanged.
  int32_t ExtractPageRanges(const std::string& pageList);
  // Appends the listed pages of the document handle names to the selected document; 0 for the
  // selected document itself or a handle not in the list.
  int32_t CopyPageRanges(int32_t handle, const std::string& pageList);
  // Appends every page of the document handle names to the selected document, then removes
  // that document from the list (its handle is no longer valid); 0 with both unchanged when
  // refused. Sets the last error to 0 (105 when the selected document cannot take changes).
  int32_t MergeDocument(int32_t handle);
  // Turns page (1..PageCount, of a document of at least 2 pages) into a captured page that can
  // be drawn on other pages, and takes the page out of the document; a handle (never 0) valid
  // for the selected document, or 0 with nothing changed. boxMode 1 captures the crop box,
  // others the media box.
  int32_t CapturePage(int32_t page);
  int32_t CapturePageEx(int32_t page, int32_t boxMode);
  // Draws a captured page of the selected document on the selected page, its box scaled to the
  // rectangle (measurement units and origin); rotated by angle degrees about the top left.
  int32_t DrawCapturedPage(int32_t captured, double left, double top, double width, double height);
  int32_t DrawRotatedCapturedPage(int32_t captured, double left, double top, double width, double height, double angle);
  // The captured page shows only while the optional content group (a handle of the catalog
  // block's NewOptionalContentGroup or GetOptionalContentGroupID) is on; 0 when either handle
  // is not one of the selected document's, or the captured page is no stream.
  int32_t SetCapturedPageOptional(int32_t captured, int32_t groupHandle);
  // A push button's icon (which: 0 normal, 1 rollover, 2 down) becomes the captured page; 0 for
  // another which, a handle that is not a captured page of the selected document, or a field
  // that cannot take it.
  int32_t SetFormFieldIcon(int32_t index, int32_t which, int32_t captured);  // (R)

  // ---- page layers (TTessoran_Layers.cpp) ----
  // Layers are the selected page's content streams in /Contents order; drawing goes into the
  // selected layer. When the last stream was not made by the library (or is large or has a
  // filter the library does not write), drawing goes into a new library-made layer after it,
  // which LayerCount counts but which is only made when something is drawn or set. Content
  // crosses as the stream's decoded bytes, not as host text.
  int32_t LayerCount();
  // Appends an empty library-made layer and selects it; 1, or 0 without a page.
  int32_t NewLayer();
  // Drawing continues layer n (1..LayerCount); 0 for another n or a stream the library cannot
  // decode, with the selection unchanged.
  int32_t SelectLayer(int32_t n);
  // Moves layer from to position to, both among the streams that exist; the layer drawing goes
  // to is chosen again as on page selection. 0 for an index out of range.
  int32_t MoveLayer(int32_t from, int32_t to);
  // Takes layer n out of /Contents (the stream stays in the file for other pages sharing it);
  // the layer drawing goes to is chosen again. 0 for an index out of range.
  int32_t DeleteLayer(int32_t n);
  // Joins every layer into the first, wrapped in q ... Q; 0 when a layer has a filter the
  // library cannot decode (nothing changes then).
  int32_t CombineLayers();
  // 1 when the selected page is prepared for drawing.
  int32_t EditableLayer();
  // Wraps the selected layer's content in "q " and " Q ".
  int32_t EncapsulateLayer();
  // 1 when the selected layer is library-made (the pending new layer counts as such).
  int32_t LayerSafe();
  // Nonzero: drawing may continue any last content stream, not only library-made ones. The
  // selected page is prepared again. Returns 1.
  int32_t UseUnsafeLayers(int32_t allow);
  // The selected layer's content (drawing so far included); empty without a page.
  std::string GetPageContent();
  // The selected layer's content becomes text; drawing goes on after it.
  int32_t SetPageContent(const std::string& text);
  // Replaces every occurrence of tag in the selected layer's content by replacement; the number
  // replaced, or 0 for an empty tag or no occurrence.
  int32_t ReplaceTag(const std::string& tag, const std::string& replacement);

  // ---- measurement (TTessoran_Units.cpp) ----
  // kUnitsPoints, kUnitsMillimetres or kUnitsInches; 0 for other values.
  int32_t SetMeasurementUnits(int32_t units);
  // Unit factor := 1 / scale (scale above 0).
  int32_t SetScale(double scale);
  // kOriginBottomLeft .. kOriginBottomRight; 0 for other values.
  int32_t SetOrigin(int32_t corner);
  int32_t GetOrigin();

  // ---- family: drawing state, paths and shapes (TTessoran_Drawing.cpp) ----
  // Drawing goes into the selected layer of the selected page. Positions cross in measurement
  // units and origin corner; a box's left and top place its left and upper edges (measured from
  // the origin corner), and it reaches width to the right and height down the page, as DrawImage
  // places an image (so with a top origin top and y grow downward). Angles are degrees,
  // anticlockwise on the page from the positive x direction. drawOptions of shapes and paths:
  // 0 outline, 1 fill, 2 fill and outline (others refused). Each returns 1, or 0 with nothing
  // written: for a NaN or infinite argument, a position beyond 10^7 points, a size (width,
  // height, radius) not above 0 or beyond 10^7 points, no page, or a document that refuses
  // changes (last error 105). Line style and colours hold for what is drawn later on the
  // selected page; selecting a page starts again from black lines 1 point wide and white fill
  // (an open path is kept). Transparency, separation colours and SetOrigin, GetOrigin, SetScale,
  // SetMeasurementUnits are in the catalog and measurement blocks (those four are settings of
  // this object and work on any document); AddSeparationColor is in the form-editing block.
  //
  // A new path starting at (x, y); a path being built is dropped.
  int32_t StartPath(double x, double y);
  // Each extends the open path (0 without one): a new subpath at (x, y), a straight line, a
  // Bézier curve with two control points, an arc about (centerX, centerY) through totalAngle
  // from the current point (its radius is the distance to it), and closing the subpath.
  int32_t MovePath(double x, double y);
  int32_t AddLineToPath(double x, double y);
  int32_t AddCurveToPath(double x1, double y1, double x2, double y2, double x3, double y3);
  int32_t AddArcToPath(double centerX, double centerY, double totalAngle);
  int32_t ClosePath();
  // Paints the open path (nonzero winding or even-odd fill rule) and ends it; 0 without one.
  int32_t DrawPath(int32_t pathOptions);
  int32_t DrawPathEvenOdd(int32_t pathOptions);
  // The open path clips what is drawn afterwards (until LoadState restores an earlier state).
  int32_t SetClippingPath();
  int32_t SetClippingPathEvenOdd();
  int32_t DrawLine(double startX, double startY, double endX, double endY);
  int32_t DrawBox(double left, double top, double width, double height, int32_t drawOptions);
  // radius from 0 up; corners above half the shorter side are made that size.
  int32_t DrawRoundedBox(double left, double top, double width, double height, double radius, int32_t drawOptions);
  int32_t DrawCircle(double x, double y, double radius, int32_t drawOptions);
  int32_t DrawEllipse(double x, double y, double radiusX, double radiusY, int32_t drawOptions);
  // The arc about (x, y) from startAngle anticlockwise to endAngle (equal angles draw nothing
  // visible, angles a full turn apart a whole circle); pie nonzero joins its ends to the centre.
  int32_t DrawArc(double x, double y, double radius, double startAngle, double endAngle, int32_t pie,
                  int32_t drawOptions);
  int32_t DrawEllipticArc(double x, double y, double radiusX, double radiusY, double startAngle, double endAngle,
                          int32_t pie, int32_t drawOptions);
  // Line width in units from 0 up (0: the thinnest line the device shows).
  int32_t SetLineWidth(double width);
  // 0 butt, 1 round, 2 projecting square (others refused).
  int32_t SetLineCap(int32_t lineCap);
  // 0 miter, 1 round, 2 bevel (others refused).
  int32_t SetLineJoin(int32_t lineJoin);
  // Dashes dashOn long with gaps dashOff long (units, from 0 up); a solid line when either is
  // below 0.1 point.
  int32_t SetLineDash(double dashOn, double dashOff);
  // Stroking and filling colours, components 0..1 (values outside are taken as 0 or 1).
  int32_t SetLineColor(double red, double green, double blue);
  int32_t SetLineColorCMYK(double c, double m, double y, double k);
  int32_t SetFillColor(double red, double green, double blue);
  int32_t SetFillColorCMYK(double c, double m, double y, double k);
  // Saves the graphics state; LoadState restores the last one saved in the selected layer and is
  // refused (0) when there is none. What is restored is the clipping and the transparency: the
  // line style and colours set since SaveState stay in force (they are written again before
  // the next drawing).
  int32_t SaveState();
  int32_t LoadState();
  // Decimals of the numbers written from now on into drawing and new objects, 2 to 8 (others
  // refused); 4 by default.
  int32_t SetPrecision(int32_t digits);
  // The scale (points per unit, SetScale) multiplied by factor, above 0; 0 when the result
  // would not be a usable number.
  int32_t MultiplyScale(double factor);
  // Barcode types for DrawBarcode, and their options.
  static constexpr int32_t kBarcodeCode39 = 1;   // options 0, or 1 with the modulo 43 check character
  static constexpr int32_t kBarcodeEAN13 = 2;    // options 0
  static constexpr int32_t kBarcodeCode128 = 3;  // options 0 (code set C for runs of digits), or 1 (set B only)
  // Added to any type's options: the text (EAN-13 with its check digit) under the bars.
  static constexpr int32_t kBarcodeHumanReadable = 2;
  // Draws text as a barcode whose bars fill the box (leave a quiet zone of ten bar widths
  // around it), in barColor 0xRRGGBB (0 black; others refused). Human-readable text is centred
  // below the bars, inside the box, in the selected font (Helvetica, added and selected, when
  // there is none), at most a fifth of the height tall; the text settings stay as they were.
  // Code 39 takes A-Z, 0-9 and "-. $/+%"; EAN-13 twelve digits (the check digit is added) or
  // thirteen (the last must be the check digit); Code 128 printable ASCII. Sets the last error:
  // 0, or 301 for another type or an option the type does not take, 302 for a character the
  // type cannot encode (EAN-13: not a digit; also an empty text or a wrong length), 303 for a
  // wrong EAN-13 check digit.
  int32_t DrawBarcode(double left, double top, double width, double height, const std::string& text, int32_t barColor,
                      int32_t options, int32_t barcodeType);

  // ---- fonts and text (TTessoran_Text.cpp) ----
  // Font handles are 1-based positions in the selected document's font list.
  // A standard font 0..13 added and selected; its handle, or 0.
  int32_t AddStandardFont(int32_t index);
  int32_t FontCount();
  int32_t SelectFont(int32_t fontHandle);
  int32_t SelectedFont();
  // Size in points (above 0, not huge); adds Helvetica first when the document has no font.
  int32_t SetTextSize(double size);
  double GetTextSize();
  // Draws one line of text with its baseline start at (x, y), placed by the alignment; 0
  // without a font, for a NaN, infinite or huge coordinate, and for a character the font
  // cannot show (a standard font shows Windows-1252 only).
  int32_t DrawText(double x, double y, const std::string& text);
  // Metrics of the selected font, in thousandths of the text size: the width of the character
  // code 0..255, and the kerning of a pair given as two characters of host text (characters
  // outside Windows-1252 have no code there). 0 without a font or for other input.
  int32_t CharWidth(int32_t code);
  int32_t GetKerning(const std::string& pair);
  // Sets the pair's kerning in the selected font for the text drawn from now on (the font's
  // metrics in memory, not its dictionary), as TJ takes it: negative values move the second
  // character away. 1, or 0 without a font or for another pair.
  int32_t SetKerning(const std::string& pair, int32_t adjustment);
  // Nonzero: text drawn from now on is kerned with the font's pairs (TJ). Returns 1 (0 on a
  // document that cannot take changes).
  int32_t UseKerning(int32_t on);

  // ---- family: fonts from files and installed families (TTessoran_Fonts.cpp) ----
  // Each Add method adds a font to the selected document, selects it (SelectFont) and returns
  // its handle, or 0. Font names are family names as fontconfig knows them, optionally with
  // ",Bold", ",Italic" or ",BoldItalic"; a family that is not installed gives 0 (never a
  // substitute).
  // embed nonzero: the face is embedded as a subset Type0 font (Identity-H, with ToUnicode)
  // that shapes every script the face covers (FontType 9) and takes Unicode text; embed 0: a
  // TrueType font with WinAnsiEncoding and the face's widths, without its program (FontType 2),
  // named with the style suffix when the installed face lacks that style.
  int32_t AddTrueTypeFont(const std::string& fontName, int32_t embed);
  // A TrueType font file (TrueType outlines; the first face of a collection) embedded as
  // AddTrueTypeFont with embedding does.
  int32_t AddTrueTypeFontFromFile(const std::string& fileName);
  // The bytes of a TrueType font file carried by the host program, embedded likewise; the same
  // bytes added twice give one font program.
  int32_t AddPackagedFont(const std::string& fontData);
  // A Type 1 font program (.pfb or .pfa) embedded as FontFile (FontType 5), Latin text in
  // WinAnsiEncoding; an .afm file of the same name beside it supplies metrics it lacks.
  int32_t AddType1Font(const std::string& fileName);
  // A Type 3 font (FontType 6) whose glyphs are the outlines of the installed TrueType family
  // fontName for the characters of subset (at most 224 different ones, each a glyph of the
  // face), so that no font program is embedded; it shows only those characters.
  int32_t AddSubsettedFont(const std::string& fontName, const std::string& subset);
  // The characters a Type 3 subset font of AddSubsettedFont shows, in code order; "" for
  // other fonts.
  std::string GetSubsetString();
  // The handle of the font at 1-based position index, 0 outside 1..FontCount.
  int32_t FontID(int32_t index);
  // Of the selected font: its /BaseFont, the reference of its dictionary ("12 0 R", "" when it
  // is not an indirect object), the text size set with it, its kind (1 standard, 2 TrueType,
  // 3 embedded TrueType, 4 packaged TrueType, 5 Type 1, 6 Type 3 subset, 7 Type 3, 8 and 9
  // composite), and 1 when it has kerning pairs. "" or 0 without a selected font.
  std::string FontName();
  std::string FontReference();
  double FontSize();
  int32_t FontType();
  int32_t FontHasKerning();
  // Adds the fonts named in the pages' resources and the form's default resources that are
  // not in the font list yet (each dictionary once, read with its metrics); the number added.
  int32_t FindFonts();
  // 1 when the selected page's resources (its own or inherited) name a font.
  int32_t HasFontResources();
  // Points every page and form resource entry that names font fromHandle's dictionary to font
  // toHandle's; both must be simple fonts that read text as bytes. The number of entries
  // changed, 0 when none or refused.
  int32_t ReplaceFonts(int32_t fromHandle, int32_t toHandle);
  // compress nonzero: Flate-compresses every unfiltered font program of the font list and of
  // the pages' and form's fonts; the number compressed.
  int32_t CompressFonts(int32_t compress);
  // Writes the selected font's embedded program (decoded: the TrueType, Type 1 or compact font
  // bytes) to a file; 0 for a font without a program.
  int32_t SaveFontToFile(const std::string& fileName);
  // The selected simple font's /Encoding: 0 none (the font's built-in encoding), 1
  // MacRomanEncoding, 2 WinAnsiEncoding; its metrics follow. 0 for composite, Type 3, Symbol
  // and ZapfDingbats fonts and other values.
  int32_t SetFontEncoding(int32_t encoding);
  // The selected font's descriptor /Flags (ISO 32000-1, 9.8.2): bits 1, 2, 3, 4, 6, 7, 17, 18
  // and 19 only, exactly one of Symbolic (4) and Nonsymbolic (32). 0 for standard fonts, which
  // have no descriptor.
  int32_t SetFontFlags(int32_t flags);
  // ---- family: text drawing, measuring, styles and HTML text (TTessoran_TextDrawing.cpp) ----
  // Text is host text, shown in the painter's current font (select one first: SetTextSize or
  // a font method); a character that font cannot show makes a method return 0 (or empty) and
  // draw nothing. Coordinates and lengths are in the document's units and origin; text sizes
  // in points. A NaN, infinite or huge number, or a value outside its documented range, gives
  // 0 and changes nothing; so does a document that cannot take changes.
  // Box options (DrawTextBox and its relatives): 0 centred vertically, 1 at the top, 2 at the
  // bottom; adding 3 keeps only the first line (and makes FitTextBox fit the width too). The
  // break text (SetBreakString, CR LF by default) ends a paragraph in the box and wrapping
  // methods whose name does not say otherwise; DrawWrappedText and GetWrappedText always break
  // at CR LF.
  // The lines of text that fit the box (width and height above 0); their number.
  int32_t DrawTextBox(double left, double top, double width, double height, const std::string& text, int32_t options);
  // DrawTextBox turned by angle degrees (counter-clockwise) about the box's top-left corner.
  int32_t DrawRotatedTextBox(double left, double top, double width, double height, double angle,
                             const std::string& text, int32_t options);
  // DrawTextBox at the largest size, not above the current one, at which the text fits (searched
  // to 0.01 points); the size is set back afterwards. The number of lines drawn.
  int32_t FitTextBox(double left, double top, double width, double height, const std::string& text, int32_t options);
  int32_t FitRotatedTextBox(double left, double top, double width, double height, double angle, const std::string& text,
                            int32_t options);
  // Text set on the circle of radius (above 0) about the centre (x, y), each character turned to
  // the circle. angle (degrees, counter-clockwise from the positive x axis, 90 the top) is where
  // the text starts, is centred or ends by the text alignment (left, centre, right). Placement
  // 0: read clockwise with the tops outwards (upright at the top of the circle); 1: read
  // counter-clockwise with the tops towards the centre (upright at its bottom). No underline or
  // highlight. 1 or 0.
  int32_t DrawTextArc(double x, double y, double radius, double angle, int32_t placement, const std::string& text);
  // The text wrapped into width (at least the width of "W"), first baseline at top, lines
  // aligned inside left..left + width by the alignment (justified included). 1 or 0.
  int32_t DrawWrappedText(double left, double top, double width, const std::string& text);
  // The text cut into lines at separator (the whole text when it is empty), each anchored at x
  // by the alignment, the first baseline at y. 1 or 0.
  int32_t DrawMultiLineText(double x, double y, const std::string& separator, const std::string& text);
  // DrawText turned by angle degrees (counter-clockwise) about (x, y). 1 or 0.
  int32_t DrawRotatedText(double x, double y, double angle, const std::string& text);
  // One line whose characters start spacing (above 0) apart whatever their widths, as in comb
  // fields; alignment, highlight and underline apply to the whole span. 1 or 0.
  int32_t DrawSpacedText(double x, double y, double spacing, const std::string& text);
  // DrawText just behind the last text drawn (its end point), left-aligned. 1 or 0.
  int32_t AppendText(const std::string& text);
  // Moves that end point on by width (negative moves back). 1 or 0.
  int32_t AppendSpace(double width);
  // The wrapped lines (width above 0), each followed by separator; empty for an empty text or
  // on failure. GetWrappedTextBreakString breaks paragraphs at the break text instead of CR LF.
  std::string GetWrappedText(double width, const std::string& separator, const std::string& text);
  std::string GetWrappedTextBreakString(double width, const std::string& separator, const std::string& text);
  // Height of the wrapped lines (lines x text height + gaps x spacing) in units, and their count.
  double GetWrappedTextHeight(double width, const std::string& text);
  int32_t GetWrappedTextLineCount(double width, const std::string& text);
  // The break text of the box and wrapping methods (host text; empty: no paragraph breaks).
  // Kept by this object for every document. Returns 1.
  int32_t SetBreakString(const std::string& breakText);
  // Measures at the current font and size (and spacing and scaling), in units; 0 without a
  // font. They set the last error to 0. GetTextBound: side 1 left, 2 top, 3 right, 4 bottom
  // of the font box, 0 for other sides.
  double GetTextWidth(const std::string& text);
  double GetTextHeight();
  double GetTextAscent();
  double GetTextDescent();
  double GetTextBound(int32_t side);
  // Text settings for what is drawn from now on. Alignment 0 left, 1 centre, 2 right, 3
  // justify (not a paragraph's last line), 4 justify every line, 5 every line but paragraph
  // ends; colours as components 0..1 (values beyond are taken as 0 or 1); render mode 0..7;
  // rise, spacing (extra leading between lines), character and word spacing in units;
  // scaling a percentage (above 0, up to 1000); highlight 0 none, 1 box, 2 rounded box;
  // underline 0 none, 1 single, 2 double, 3 through, 4 above; underline dash lengths (0 or
  // more; either 0 gives a solid line) in multiples of the underline width. 1 or 0.
  int32_t SetTextAlign(int32_t align);
  int32_t SetTextColor(double r, double g, double b);
  int32_t SetTextColorCMYK(double c, double m, double y, double k);
  int32_t SetTextMode(int32_t mode);
  int32_t SetTextRise(double rise);
  int32_t SetTextScaling(double percent);
  int32_t SetTextSpacing(double leading);
  int32_t SetTextCharSpacing(double spacing);
  int32_t SetTextWordSpacing(double spacing);
  int32_t SetTextHighlight(int32_t kind);
  int32_t SetTextHighlightColor(double r, double g, double b);
  int32_t SetTextHighlightColorCMYK(double c, double m, double y, double k);
  int32_t SetTextUnderline(int32_t kind);
  int32_t SetTextUnderlineColor(double r, double g, double b);
  int32_t SetTextUnderlineColorCMYK(double c, double m, double y, double k);
  int32_t SetTextUnderlineDash(double on, double off);
  // Colour black, no spacing, scaling 100, rise 0, fill mode, left, no highlight or underline.
  int32_t ClearTextFormatting();
  // Named styles of the selected document: the painter's font and size and every text setting
  // above. SaveStyle stores them under the name (replacing; adds Helvetica first when there is
  // no font), ApplyStyle sets them again (and the font on the selected page), RemoveStyle
  // forgets the name. 0 for an empty or unknown name.
  int32_t SaveStyle(const std::string& name);
  int32_t ApplyStyle(const std::string& name);
  int32_t RemoveStyle(const std::string& name);
  // Styled text in a small HTML-like markup (tags b, strong, i, em, u, br, p, font with color
  // #rrggbb or a common name and size in points; entities amp, lt, gt, quot, nbsp and numeric
  // ones; other tags are dropped), at the current size, colour and alignment (left, centre,
  // right), in four faces. The faces are fonts of the document by handle (SetHTML...Font);
  // unset ones are the Helvetica family, added when first drawn.
  // DrawHTMLText wraps into width (above 0) from the top edge down and returns the height
  // used in units (0 on failure or for markup without lines).
  double DrawHTMLText(double left, double top, double width, const std::string& html);
  // Draws the lines that fit the box and returns the markup of the rest, opened with the tags
  // that keep its style (pass it to the next box); empty once everything was drawn, and on
  // failure; the whole markup, unchanged in substance, when not even its first line fits.
  std::string DrawHTMLTextBox(double left, double top, double width, double height, const std::string& html);
  // The height DrawHTMLText would use, in units; 0 on failure and on a document that cannot
  // take changes. Adds no font.
  double GetHTMLTextHeight(double width, const std::string& html);
  int32_t SetHTMLNormalFont(int32_t fontHandle);
  int32_t SetHTMLBoldFont(int32_t fontHandle);
  int32_t SetHTMLItalicFont(int32_t fontHandle);
  int32_t SetHTMLBoldItalicFont(int32_t fontHandle);
  // Host text as a PDF text string's bytes: FE FF, then each character in UTF-16, high byte
  // first (surrogate pairs above U+FFFF). Empty for text that is not valid in the coding.
  std::string ToPDFUnicode(const std::string& text);

  // ---- images (TTessoran_Images.cpp) ----
  // Images of the selected document are named by IDs (never 0) that stay valid while the
  // document is in the list; each document has its own selected image (SelectDocument selects
  // its first). Images are shared resources: the same file bytes added again give the image
  // added before (one object), and drawing an image again draws that object again.
  //
  // Adding reads a JPEG (kept as it is, DCT data), PNG (a palette stays a palette, alpha becomes
  // a soft mask, 16-bit samples stay), TIFF (page is the directory, 1-based; one strip of CCITT
  // group 4 code kept as it is) or BMP file; page is 1 for the other kinds (0 is taken as 1).
  // Each returns the image's ID and selects it, or 0 with nothing changed for a file that
  // cannot be read (FailureText says why) or a document that refuses changes (last error 105).
  // The kind-named methods refuse files of another kind.
  int32_t AddImageFromFile(const std::string& fileName, int32_t page);
  // length bytes of the file from offset on (length 0: to the end).
  int32_t AddImageFromFileOffset(const std::string& fileName, int64_t offset, int64_t length, int32_t page);
  // The bytes from the stream's position to its end.
  int32_t AddImageFromStream(std::istream& in, int32_t page);
  int32_t AddImageFromString(const std::string& bytes, int32_t page);
  int32_t AddBMPImageFromFile(const std::string& fileName);
  int32_t AddBMPImageFromString(const std::string& bytes);
  int32_t AddJPEGImageFromFile(const std::string& fileName);
  int32_t AddJPEGImageFromString(const std::string& bytes);
  int32_t AddTIFFImageFromFile(const std::string& fileName, int32_t page);
  int32_t AddTIFFImageFromString(const std::string& bytes, int32_t page);
  // Images in the file: a TIFF's directories (at most 4096 are counted), 1 for another kind
  // the library reads, 0 for a file it cannot read.
  int32_t GetImagePageCount(const std::string& fileName);
  int32_t GetImagePageCountFromString(const std::string& bytes);
  // Draw the selected image on the selected page, its top left corner at (left, top):
  // stretched to width x height; at its natural size (pixels at its resolution, a pixel a
  // point without one) times scale; rotated by angle degrees anticlockwise about that corner.
  // An image mask paints in the fill colour. 0 without a selected image or a size not above 0.
  int32_t DrawImage(double left, double top, double width, double height);
  int32_t DrawScaledImage(double left, double top, double scale);
  int32_t DrawRotatedImage(double left, double top, double width, double height, double angle);
  // As large as fits into the box with its proportions kept; hAlign 0 left, 1 centre, 2 right,
  // vAlign 0 top, 1 middle, 2 bottom; rotate nonzero turns the image a quarter anticlockwise
  // when it then fills more of the box.
  int32_t FitImage(double left, double top, double width, double height, int32_t hAlign, int32_t vAlign,
                   int32_t rotate);
  // Set the last error to 0.
  int32_t ImageCount();
  // The ID of the index-th (from 1) image, 0 outside 1..ImageCount.
  int32_t ImageID(int32_t index);
  // Of the selected image (0 without one): 1 JPEG, 2 PNG, 3 TIFF, 4 BMP, 0 an image found in
  // the document that is not DCT data; the size in pixels.
  int32_t ImageType();
  int32_t ImageWidth();
  int32_t ImageHeight();
  // The resolution of the selected image as its file gave it (0.0 without), in the unit
  // ImageResolutionUnits names: 0 none (the numbers are only a ratio), 1 per inch, 2 per
  // centimetre.
  double ImageHorizontalResolution();
  double ImageVerticalResolution();
  int32_t ImageResolutionUnits();
  int32_t SelectImage(int32_t imageID);
  int32_t SelectedImage();
  // Lists the image XObjects of the selected document not listed yet (their soft masks and
  // masks left out), so that they can be selected, drawn and saved; the new ImageCount.
  int32_t FindImages();
  // Recompresses the images of the selected document: method 1 Flate-compresses image data
  // stored without a filter; 2 also re-encodes 8-bit gray, RGB and CMYK images without a
  // palette as JPEG at the JPEG quality, where that makes them smaller. The number of images
  // changed; 0 also for another method.
  int32_t CompressImages(int32_t method);
  // Turns the selected image's colours to their negative (again: back); reset nonzero undoes
  // every reversal instead.
  int32_t ReverseImage(int32_t reset);
  // The selected image as a file: DCT data as the JPEG file they are, any other image as a PNG
  // file (CMYK turned into RGB, a soft mask as alpha). 0 when it cannot be decoded or written.
  int32_t SaveImageToFile(const std::string& fileName);
  int32_t SaveImageToStream(std::ostream& out);
  // The selected image, of one component and 1 bit, becomes an image mask painting the fill
  // colour where its samples are 0 (paintOnes nonzero: where they are 1).
  int32_t SetImageAsMask(int32_t paintOnes);
  // Colour-key masking of the selected image: pixels whose colour lies between the two colours
  // (components 0..1, each range taken either way round) are not painted. For RGB images, and
  // for CMYK ones with the CMYK variant.
  int32_t SetImageMask(double red1, double green1, double blue1, double red2, double green2, double blue2);
  int32_t SetImageMaskCMYK(double c1, double m1, double y1, double k1, double c2, double m2, double y2, double k2);
  // The image maskImageID (gray, no palette, no mask of its own) becomes the soft mask of the
  // selected image: its gray levels are the selected image's opacity.
  int32_t SetImageMaskFromImage(int32_t maskImageID);
  // 1 when the selected image needs more than the document's PDF version offers (a soft mask
  // 1.4, 16-bit samples 1.5), so that readers of that version show it only in part; adding an
  // image raises the version to what it needs, so only a version set lower later gives 1.
  int32_t NeedImagePreview();
  // The selected image becomes the selected page's thumbnail (/Thumb); 0 for an image that is
  // not gray, RGB or indexed.
  int32_t SetPageThumbnail();

  // ---- text conversion for hosts (TTessoran.cpp) ----
  // The library's text is Windows-1252; hosts that speak UTF-8 convert at their boundary.
  static std::string Win1252ToUtf8(const std::string& text);
  static std::string Utf8ToWin1252(const std::string& text);
  // One draw from the process-wide generator the library names new resources with: 0 <= result
  // < range (range 1..2^31-1, else 0). Never seeded, so each run of a program draws the same
  // sequence; hosts use it where their numbering must follow the library's draws.
  static int32_t RandomNumber(int32_t range);

  // ---- annotations of the selected page (TTessoran_Annots.cpp) ----
  int32_t AnnotationCount();
  int32_t GetAnnotIntProperty(int32_t index, int32_t key);
  double GetAnnotDblProperty(int32_t index, int32_t key);
  std::string GetAnnotStrProperty(int32_t index, int32_t key);
  // Annotations added to the selected page. Rectangles are left, top, width and height in
  // measurement units and origin (width and height above 0); options 0 draws no border, 1 a
  // 1-point border, other values are refused. Each returns the new annotation's index among
  // AnnotationCount, or 0 with nothing added. Every addition first makes the page's /Annots its
  // own array (a shared one is copied), as CheckPageAnnots does.
  //
  // Makes the page's /Annots its own array whose annotation dictionaries are indirect objects
  // naming the page; 1, or 0 without a page.
  int32_t CheckPageAnnots();
  // A link to page (1..PageCount) of this document, scrolled to position (units and origin).
  int32_t AddLinkToPage(double left, double top, double width, double height, int32_t page, double position,
                        int32_t options);
  // A link that opens the address (bytes as given).
  int32_t AddLinkToWeb(double left, double top, double width, double height, const std::string& link, int32_t options);
  // A link to page (1 or more) of another PDF file, at position in points from the page's
  // top; newWindow nonzero asks for a new window.
  int32_t AddLinkToFile(double left, double top, double width, double height, const std::string& fileName, int32_t page,
                        double position, int32_t newWindow, int32_t options);
  // A link that runs the script (host text).
  int32_t AddLinkToJavaScript(double left, double top, double width, double height, const std::string& script,
                              int32_t options);
  // A text note whose 24-point icon hangs from (left, top): icon 0 Note, 1 Comment, 2 Help,
  // 3 Insert, 4 Key, 5 NewParagraph, 6 Paragraph (others refused); title and contents are
  // host text, the colour's parts 0..1; the pop-up of popupWidth x popupHeight (units) opens
  // beside the icon, shown at first when open is nonzero.
  int32_t AddNoteAnnotation(double left, double top, int32_t icon, double popupWidth, double popupHeight,
                            const std::string& title, const std::string& contents, double red, double green,
                            double blue, int32_t open);
  // A stamp annotation whose appearance is the SVG drawing in fileName, scaled uniformly into
  // the box and centred, printable. Drawings outside the supported subset (see uPDFSvg.h:
  // shapes, paths, solid colours, strokes, transforms; no text, images, gradients, clipping or
  // partial opacity) give 0 and add nothing. The annotation's index as AddNoteAnnotation's.
  int32_t AddSVGAnnotationFromFile(double left, double top, double width, double height, const std::string& fileName);

  // ---- form fields (TTessoran_Forms.cpp) ----
  // Fields are addressed by their 1-based position in the selected document's flat field list
  // (kSubFieldMark aside); methods marked (R) also accept a sub-field index, which names one
  // widget below a check box or radio group. Without a form, or for an index that names no
  // field, readers give 0, 0.0 or "". No method here touches the last-error code.
  static constexpr int32_t kSubFieldMark = 0x55000000;
  int32_t FormFieldCount();
  // The list index of the first field whose full title equals title; 0 when none.
  int32_t FindFormFieldByTitle(const std::string& title);
  int32_t FormFieldHasParent(int32_t index);                        // (R)
  int32_t GetFormFieldAlignment(int32_t index);                     // (R) 0 left, 1 centred, 2 right
  int32_t GetFormFieldAnnotFlags(int32_t index);                    // (R)
  double GetFormFieldBackgroundColor(int32_t index, int32_t component);  // (R) 1..3
  double GetFormFieldBorderColor(int32_t index, int32_t component);      // (R) 1..3
  // 1 width, 2 dash length, 3 gap length, in measurement units.
  double GetFormFieldBorderProperty(int32_t index, int32_t property);    // (R)
  // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline.
  int32_t GetFormFieldBorderStyle(int32_t index);                   // (R)
  // 0 left, 1 top, 2 width, 3 height, in measurement units and origin corner.
  double GetFormFieldBound(int32_t index, int32_t edge);            // (R)
  std::string GetFormFieldChildTitle(int32_t index);
  // The text colour from /DA, component 1..3 (for a gray /DA every component is the level).
  double GetFormFieldColor(int32_t index, int32_t component);       // (R)
  std::string GetFormFieldDescription(int32_t index);
  int32_t GetFormFieldFlags(int32_t index);
  // The /BaseFont of the /DA font.
  std::string GetFormFieldFontName(int32_t index);                  // (R)
  // The script of the action under an /AA trigger ("U" also reads /A).
  std::string GetFormFieldJavaScript(int32_t index, const std::string& actionType);
  int32_t GetFormFieldKidCount(int32_t index);                      // (R)
  int32_t GetFormFieldMaxLen(int32_t index);                        // (R)
  // From /P, else the first page whose /Annots lists the widget; 0 when unknown.
  int32_t GetFormFieldPage(int32_t index);                          // (R)
  int32_t GetFormFieldPrintable(int32_t index);                     // (R)
  int32_t GetFormFieldReadOnly(int32_t index);
  int32_t GetFormFieldRotation(int32_t index);                      // (R)
  int32_t GetFormFieldSubCount(int32_t index);
  // A check box's or radio group's state names, or a choice field's options (their export
  // values, decoded).
  std::string GetFormFieldSubName(int32_t index, int32_t sub);
  // What a person reads for sub name sub: a choice option's display text (the second string of
  // an [export display] pair of /Opt); the sub name itself otherwise.
  std::string GetFormFieldSubDisplayName(int32_t index, int32_t sub);
  // The selected options of a choice field, one text each (a multiple-selection list's /V
  // array, which GetFormFieldValue gives as ""); empty for other fields.
  std::vector<std::string> GetFormFieldSelection(int32_t index);
  // The characters of value that the field could not show if its appearance were drawn by the
  // library (neither its /DA font nor an installed font has them), as text; empty when every
  // character shows, and for fields whose appearance shows no value.
  std::string FormFieldUnshownText(int32_t index, const std::string& value);
  // Why the field's standard keystroke script (AFNumber_Keystroke and the like) refuses value,
  // for example "not a number"; empty when it accepts it or the field has none.
  std::string FormFieldValueRefusal(int32_t index, const std::string& value);
  // The value as the field shows it: formatted by its standard format script (AFNumber_Format,
  // AFPercent_Format, AFDate_FormatEx, AFSpecial_Format); the value itself otherwise.
  std::string GetFormFieldDisplayValue(int32_t index);
  // The triggers (/AA keys such as "K", "F", "V", "C") of the field's scripts that the library
  // does not apply in place of a viewer; a host filling the form knows those stay undone.
  std::vector<std::string> GetFormFieldUnappliedScripts(int32_t index);
  // Computes the fields whose calculation script is a standard one (AFSimple_Calculate SUM,
  // PRD, AVG, MIN or MAX over named fields) in the form's calculation order; returns the
  // number of fields whose value changed.
  int32_t CalculateFormFields();
  // The sub-field index of sub name sub (1-based) of a check box or radio group; 0 otherwise.
  int32_t GetFormFieldSubTempIndex(int32_t index, int32_t sub);     // (R)
  // Position of the widget in its page's /Annots, from 1; ask GetFormFieldPage first for
  // fields without /P.
  int32_t GetFormFieldTabOrder(int32_t index);                      // (R)
  // which: 1 multiline, 2 password, 3 file select, 4 no spell check, 5 no scroll, 6 comb.
  int32_t GetFormFieldTextFlags(int32_t index, int32_t which);      // (R)
  double GetFormFieldTextSize(int32_t index);                       // (R) 0 means automatic
  std::string GetFormFieldTitle(int32_t index);
  // 0 unknown, 1 text, 2 push button, 3 check box, 4 radio button, 5 choice, 6 signature.
  int32_t GetFormFieldType(int32_t index);                          // (R)
  std::string GetFormFieldValue(int32_t index);
  std::string GetFormFieldValueByTitle(const std::string& title);
  int32_t GetFormFieldVisible(int32_t index);                       // (R)
  std::string GetFormFieldWebLink(int32_t index, const std::string& actionType);  // (R)
  int32_t GetFormFontCount();
  std::string GetFormFontName(int32_t fontIndex);

  // ---- form-field editing and structure (TTessoran_FormEdit.cpp) ----
  // Each returns 1 when done, 0 when refused (invalid index or argument, no form); a refusal
  // changes nothing. Creating, deleting and flattening fields change the indexes of the fields
  // after them: read FormFieldCount again, and delete or flatten from the last index down.
  //
  // A new field titled title (dots removed) of type 1..6 on the selected page; the form is
  // created when the document has none. The new field's index, or 0.
  int32_t NewFormField(const std::string& title, int32_t fieldType);
  // Removes the field from the form and its widgets from their pages' /Annots.
  int32_t DeleteFormField(int32_t index);
  // Draws the field's current appearance onto its page and deletes the field (with the entries
  // below it); 1 for field types 1 to 5, also when nothing could be drawn. A sub-field index
  // draws the widget it names and deletes nothing.
  int32_t FlattenFormField(int32_t index);                                         // (R)
  // Flattens every field FlattenFormField takes, as flattening each from the last to the first
  // would, and deletes the untyped fields whose kids all went; signatures and untyped widgets
  // stay (FormFieldCount tells how many). Linear in the size of the form. 1 when done.
  int32_t FlattenFormFields();                                                     // (R)
  // The script or link run on the action type, an /AA trigger such as "K" ("U": mouse up,
  // the field's /A).
  int32_t FormFieldJavaScriptAction(int32_t index, const std::string& actionType, const std::string& script);
  int32_t FormFieldWebLinkAction(int32_t index, const std::string& actionType, const std::string& link);  // (R)
  int32_t SetFormFieldAnnotFlags(int32_t index, int32_t flags);                   // (R)
  int32_t SetFormFieldBackgroundColor(int32_t index, double red, double green, double blue);          // (R)
  int32_t SetFormFieldBackgroundColorCMYK(int32_t index, double c, double m, double y, double k);     // (R)
  // colorName: a separation colour of the document (AddSeparationColor).
  int32_t SetFormFieldBackgroundColorSep(int32_t index, const std::string& colorName, double tint);   // (R)
  int32_t SetFormFieldBorderColor(int32_t index, double red, double green, double blue);              // (R)
  // Leaves the appearance as it is (unlike the other colour setters).
  int32_t SetFormFieldBorderColorCMYK(int32_t index, double c, double m, double y, double k);         // (R)
  int32_t SetFormFieldBorderColorSep(int32_t index, const std::string& colorName, double tint);       // (R)
  // The text colour of /DA as a tint of a separation colour of the document.
  int32_t SetFormFieldColorSep(int32_t index, const std::string& colorName, double tint);             // (R)
  // style: 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline (others solid); width, dash and
  // gap in measurement units.
  int32_t SetFormFieldBorderStyle(int32_t index, int32_t style, double width, double dash, double gap);  // (R)
  // In measurement units and origin corner, like GetFormFieldBound.
  int32_t SetFormFieldBounds(int32_t index, double left, double top, double width, double height);       // (R)
  // The field's place (from 0) in the form's calculation order.
  int32_t SetFormFieldCalcOrder(int32_t index, int32_t position);                  // (R)
  int32_t SetFormFieldCaption(int32_t index, const std::string& caption);          // (R)
  int32_t SetFormFieldChildTitle(int32_t index, const std::string& title);
  int32_t SetFormFieldDescription(int32_t index, const std::string& description);
  int32_t SetFormFieldFlags(int32_t index, int32_t flags);
  // mode: 0 none, 1 invert, 2 outline, 3 push (others none).
  int32_t SetFormFieldHighlightMode(int32_t index, int32_t mode);                  // (R)
  // placement 0..6; scale 0 always, 1 bigger, 2 smaller, 3 never; scaleType 0 anamorphic,
  // 1 proportional; shifts 0..100 percent.
  int32_t SetFormFieldIconStyle(int32_t index, int32_t placement, int32_t scale, int32_t scaleType,
                                int32_t horizontalShift, int32_t verticalShift);   // (R)
  int32_t SetFormFieldMaxLen(int32_t index, int32_t length);                       // (R)
  // Moves the field's widgets to page.
  int32_t SetFormFieldPage(int32_t index, int32_t page);                           // (R)
  int32_t SetFormFieldPrintable(int32_t index, int32_t printable);
  int32_t SetFormFieldReadOnly(int32_t index, int32_t readOnly);
  // A multiple of 90 degrees.
  int32_t SetFormFieldRotation(int32_t index, int32_t angle);                      // (R)
  // Moves the widget to position (from 1) in its page's /Annots.
  int32_t SetFormFieldTabOrder(int32_t index, int32_t position);                   // (R)
  // Each flag is set when its argument is 1; the comb flag is always cleared.
  int32_t SetFormFieldTextFlags(int32_t index, int32_t multiline, int32_t password, int32_t fileSelect,
                                int32_t noSpellCheck, int32_t noScroll);           // (R)
  int32_t SetFormFieldVisible(int32_t index, int32_t visible);
  // A separation colour named colorName with the CMYK equivalent of its full tint, for the
  // *Sep methods; 0 when the document has a colour of that name.
  int32_t AddSeparationColor(const std::string& colorName, double c, double m, double y, double k);
  // ---- form-field values and appearances (TTessoran_FormValues.cpp) ----
  // Changes to the selected document's fields: 1 done, 0 refused (no form, an index that names
  // no field, an argument out of range, or a document that cannot take changes, which also
  // sets the last error 105). Each change is followed by the field-changed step: with the
  // form's /NeedAppearances missing or true the changed field's appearance is removed and
  // /NeedAppearances becomes true (the viewer draws it); with it false the library draws the
  // appearance of text fields, push buttons and signature fields itself. A check box or radio
  // value is a state name (GetFormFieldSubName); a choice value names an option by its export
  // value or, when none has it, by its display text. A value the library would have to draw
  // (/NeedAppearances false) with a character no font shows (FormFieldUnshownText), and a value
  // the field's standard keystroke script refuses (FormFieldValueRefusal), are refused.
  //
  // SetFormFieldValue adds its option to a multiple-selection list (never twice); the whole
  // selection is set by SetFormFieldSelection.
  int32_t SetFormFieldValue(int32_t index, const std::string& value);
  // Every field whose full title equals title, in list order; 0 when none matches (nothing is
  // set when the value is refused for one of them).
  int32_t SetFormFieldValueByTitle(const std::string& title, const std::string& value);
  // The whole selection of a choice field: every value must name an option; /V and /I then name
  // exactly those (no value clears the selection). More than one value needs a
  // multiple-selection list. 0, and nothing changed, otherwise.
  int32_t SetFormFieldSelection(int32_t index, const std::vector<std::string>& values);
  int32_t SetFormFieldDefaultValue(int32_t index, const std::string& value);
  // 0 left, 1 centred, 2 right (3 is taken as given).
  int32_t SetFormFieldAlignment(int32_t index, int32_t alignment);        // (R)
  // Text size of /DA (0 fits the text to the field); gives a form without fonts Helvetica first.
  int32_t SetFormFieldTextSize(int32_t index, double size);               // (R)
  // fontIndex: 1..GetFormFontCount.
  int32_t SetFormFieldFont(int32_t index, int32_t fontIndex);             // (R)
  // Text colour of /DA, components 0..1.
  int32_t SetFormFieldColor(int32_t index, double red, double green, double blue);         // (R)
  int32_t SetFormFieldColorCMYK(int32_t index, double c, double m, double y, double k);     // (R)
  // Enters a font of the selected document (AddStandardFont's handle) in the form's resources;
  // the number of form fonts afterwards, 0 when refused.
  int32_t AddFormFont(int32_t fontHandle);
  int32_t RemoveAppearanceStream(int32_t index);                          // (R)
  // Draws the field's appearance now, and those of the widgets below it that show its value; 0
  // when a character of its value has no glyph in any font (the appearance then stays).
  int32_t UpdateAppearanceStream(int32_t index);                          // (R)
  // The form's /NeedAppearances: nonzero asks viewers to draw every field themselves; 0 has
  // later changes draw the appearances in the library.
  int32_t SetNeedAppearances(int32_t flag);

  // ---- page labels (TTessoran_Outlines.cpp) ----
  // A range of labels from firstPage (1-based) on: style 0 prefix only, 1 decimal, 2 upper-case
  // Roman, 3 lower-case Roman, 4 upper-case letters, 5 lower-case letters; firstNumber below 1
  // starts at 1. A range that starts on the same page is replaced. 0 for a style outside 0..5,
  // a first page below 1 or a prefix that is not text of the coding.
  int32_t AddPageLabels(int32_t firstPage, int32_t style, const std::string& prefix, int32_t firstNumber);
  // The page's label; its number in decimal when the document has no labels, empty before the
  // first labelled range. Numbers a style cannot express (below 1, Roman from 100000, letters
  // past 100 repetitions) are written in decimal.
  std::string GetPageLabel(int32_t page);
  int32_t ClearPageLabels();

  // ---- outlines and destinations (TTessoran_Outlines.cpp) ----
  // Outline handles name items of the selected document's outline through a table (never 0);
  // every method checks that the handle names an item that still is a dictionary, else it
  // returns 0 or an empty text and changes nothing. Destination handles (GetOutlineDest) name
  // the destination of an item as it resolves at the time of use. Positions cross in
  // measurement units and origin corner; pages count from 1. Reading never writes: a document
  // without /Outlines reads as an empty outline.
  //
  // A new item appended as the last child of parent (0: top level) with the destination
  // [page /XYZ 0 position 0]; an item whose page does not exist gets no destination.
  int32_t NewOutline(int32_t parent, const std::string& title, int32_t page, double position);
  int32_t NewStaticOutline(int32_t parent, const std::string& title);
  // Items reachable from the root, at every depth; OutlineID(i) is the i-th in depth-first
  // order (an item, its children, then its next sibling).
  int32_t OutlineCount();
  int32_t OutlineID(int32_t index);
  std::string OutlineTitle(int32_t handle);
  int32_t SetOutlineTitle(int32_t handle, const std::string& title);
  int32_t SetOutlineColor(int32_t handle, double red, double green, double blue);
  int32_t SetOutlineStyle(int32_t handle, int32_t italic, int32_t bold);
  // Refused (0) for a page that does not exist; the item's action is removed.
  int32_t SetOutlineDestination(int32_t handle, int32_t page, double position);
  // zoom -1 fit the page, -2 fit the width at position, 0..1600 percent (0 keeps the zoom).
  int32_t SetOutlineDestinationZoom(int32_t handle, int32_t page, double position, int32_t zoom);
  // Each gives the item a new action of its own (a shared action stays as it is for the
  // others) and removes its destination.
  int32_t SetOutlineJavaScript(int32_t handle, const std::string& script);
  int32_t SetOutlineWebLink(int32_t handle, const std::string& link);
  // A name with ":" or a backslash is written in the PDF form of file names (C:\dir\a.pdf becomes
  // /C/dir/a.pdf); others are kept as given.
  int32_t SetOutlineOpenFile(int32_t handle, const std::string& fileName);
  // Removing and moving an item take its children along; the ancestors' counts change by the
  // items that become or stop being visible (a closed item's descendants are not counted
  // above it). The root cannot be removed or moved; an item cannot move next to itself or into
  // its own subtree.
  int32_t RemoveOutline(int32_t handle);
  int32_t OpenOutline(int32_t handle);
  int32_t CloseOutline(int32_t handle);
  int32_t MoveOutlineAfter(int32_t handle, int32_t target);
  int32_t MoveOutlineBefore(int32_t handle, int32_t target);
  int32_t GetFirstOutline();
  int32_t GetFirstChildOutline(int32_t handle);
  int32_t GetNextOutline(int32_t handle);
  int32_t GetPrevOutline(int32_t handle);
  // The root's handle for a top-level item.
  int32_t GetParentOutline(int32_t handle);
  // 0 when the item is closed (a negative /Count), else 1 (items without children included).
  int32_t OutlineOpen(int32_t handle);
  // The destination of the item (explicit, named through /Names /Dests or the catalog's /Dests,
  // or of a GoTo action) as a destination handle, or 0.
  int32_t GetOutlineDest(int32_t handle);
  int32_t GetOutlinePage(int32_t handle);
  int32_t GetDestPage(int32_t destHandle);
  // 1 XYZ, 2 Fit, 3 FitH, 4 FitV, 5 FitR, 6 FitB, 7 FitBH, 8 FitBV; 0 otherwise.
  int32_t GetDestType(int32_t destHandle);
  // kind 1 left, 2 top, 3 bottom, 4 right (measurement units), 5 zoom in percent.
  double GetDestValue(int32_t destHandle, int32_t kind);
  // ---- scripts and actions (TTessoran_Catalog.cpp) ----
  // Scripts and package names cross as host text; a script or name that is not text of the
  // coding is refused (0). Readers give "" for a missing entry and change nothing. Setters
  // refuse (0, last error 105) a document that cannot take changes.
  //
  // How scripts are stored from now on: 0 literal strings, 1 uncompressed streams, 2
  // compressed streams (others 0). Returns 1.
  int32_t SetJavaScriptMode(int32_t mode);
  // The document's open action becomes the script, a menu command (a named action) or a
  // destination: page 1..PageCount with zoom -1 fit the page, -2 fit the width, 0..1600
  // percent (0 for other pages and zooms).
  int32_t SetOpenActionJavaScript(const std::string& script);
  std::string GetOpenActionJavaScript();
  int32_t SetOpenActionMenu(const std::string& menuItem);
  int32_t SetOpenActionDestination(int32_t page, int32_t zoom);
  // The open action's destination as a destination handle (GetDestPage and friends), or 0.
  int32_t GetOpenActionDestination();
  // The open action's kind: its action type ("JavaScript", "GoTo", "Named", "URI" ...), "GoTo"
  // for a bare destination, "" without one.
  std::string GetOpenActionType();
  // Document events "DC", "WS", "DS", "WP", "DP" (0 for others).
  int32_t DocJavaScriptAction(const std::string& actionType, const std::string& script);
  std::string GetDocJavaScript(const std::string& actionType);
  // Events of the selected page, "O" or "C" (0 for others); the page's other events stay.
  int32_t PageJavaScriptAction(const std::string& actionType, const std::string& script);
  std::string GetPageJavaScript(const std::string& actionType);
  // The selected page's open event (/AA /O) runs a menu command; its other events stay.
  int32_t SetPageActionMenu(const std::string& menuItem);
  // Document-level scripts by package name (the /Names /JavaScript tree, /Kids included): a
  // present name gets the new script; 0 for an empty name.
  int32_t AddGlobalJavaScript(const std::string& packageName, const std::string& script);
  std::string GetGlobalJavaScript(const std::string& packageName);
  int32_t GlobalJavaScriptCount();
  // The index-th (from 1) package name in tree order; "" outside 1..GlobalJavaScriptCount.
  std::string GlobalJavaScriptPackageName(int32_t index);

  // ---- document information and catalog (TTessoran_Catalog.cpp) ----
  // Sets the information entry of key 1..6 (GetInformation's keys), or with key 0 the version
  // ("1.0" to "1.5"); 1 when reading it back gives value. Sets the last error: 201 for an
  // encrypted document, 202 for another key.
  int32_t SetInformation(int32_t key, const std::string& value);
  // Any entry of the information dictionary by name; "" when missing.
  std::string GetCustomInformation(const std::string& key);
  // 0 for an empty key or an encrypted document.
  int32_t SetCustomInformation(const std::string& key, const std::string& value);
  // A free catalog entry, stored and read as bytes without conversion. Refused (0, "" when
  // read): the catalog's own keys (also parts of them, "Leg" of Legal) and those of later
  // versions, a key whose present value is not text, and setting in an encrypted document.
  int32_t SetCatalogInformation(const std::string& key, const std::string& value);
  std::string GetCatalogInformation(const std::string& key);
  // location 1: an information entry (not one of the six standard ones); 2: a catalog entry as
  // SetCatalogInformation, in a new stream object with storage 1 (compressed with 2). 0 for
  // other locations, a refused key or an encrypted document.
  int32_t StoreCustomData(const std::string& key, const std::string& value, int32_t location, int32_t storage);
  std::string RetrieveCustomData(const std::string& key, int32_t location);
  // The XML metadata stream's data (bytes as given); 0 for an encrypted document.
  int32_t SetDocumentMetadata(const std::string& xml);
  std::string GetDocumentMetadata();
  // Element part (0 or 1) of the file identifier: its bytes, or with format 1 as uppercase
  // hexadecimal digits; "" without /ID (reading never makes one).
  std::string GetDocumentIdentifier(int32_t part, int32_t format);
  // option 1 HideToolbar, 2 HideMenubar, 3 HideWindowUI, 4 FitWindow, 5 CenterWindow,
  // 6 DisplayDocTitle (value 0 or 1), 7 NonFullScreenPageMode (0 UseNone, 1 UseOutlines,
  // 2 UseThumbs); 0 for others. The other preferences stay.
  int32_t SetViewerPreferences(int32_t option, int32_t value);
  // 0 SinglePage, 1 OneColumn, 2 TwoColumnLeft, 3 TwoColumnRight (others 0).
  int32_t SetPageLayout(int32_t layout);
  int32_t GetPageLayout();
  // 0 UseNone, 1 UseOutlines, 2 UseThumbs, 3 FullScreen (others 0).
  int32_t SetPageMode(int32_t mode);
  int32_t GetPageMode();
  // Embeds the file under title; 0 for an empty title, a file that cannot be read (nothing is
  // changed then) or a title already present. mimeType may be empty.
  int32_t EmbedFile(const std::string& title, const std::string& fileName, const std::string& mimeType);
  // The embedded files (the /Names /EmbeddedFiles tree, /Kids included), 1-based in tree
  // order: the title, the file name (its file dictionary's /UF or /F, "" when it has none) and
  // the decoded content ("" when the entry holds no readable file).
  int32_t EmbeddedFileCount();
  std::string EmbeddedFileTitle(int32_t index);
  std::string EmbeddedFileName(int32_t index);
  std::string GetEmbeddedFileContent(int32_t index);
  // The selected page's rotation, inherited from the page tree when the page has none: 0, 90,
  // 180 or 270.
  int32_t PageRotation();
  // The selected page's own /Rotate becomes angle, a multiple of 90 (0 otherwise).
  int32_t RotatePage(int32_t angle);

  // ---- optional content (TTessoran_Catalog.cpp) ----
  // Group handles name optional content groups of the selected document (never 0); every
  // method checks the handle and returns 0 or "" for one that names no group.
  // A new group named name (host text); its handle, or 0.
  int32_t NewOptionalContentGroup(const std::string& name);
  int32_t OptionalContentGroupCount();
  // The handle of the index-th (from 1) group of the catalog's list, or 0.
  int32_t GetOptionalContentGroupID(int32_t index);
  std::string GetOptionalContentGroupName(int32_t groupHandle);
  // Makes the selected layer's content so far visible only while the group is on.
  int32_t SetLayerOptional(int32_t groupHandle);

  // ---- transparency and separation colours of drawing (TTessoran_Catalog.cpp) ----
  // What is drawn from now on is transparency percent transparent (0..100, 0 otherwise).
  int32_t SetTransparency(int32_t transparency);
  // Colours drawing uses from now on, as a tint (0..1) of a separation colour the document
  // defined (AddSeparationColor); 0 for another name.
  int32_t SetFillColorSep(const std::string& colorName, double tint);
  int32_t SetLineColorSep(const std::string& colorName, double tint);
  int32_t SetTextColorSep(const std::string& colorName, double tint);
  int32_t SetTextHighlightColorSep(const std::string& colorName, double tint);
  int32_t SetTextUnderlineColorSep(const std::string& colorName, double tint);

  // ---- form data (TTessoran_FormData.cpp) ----
  // One field's value apart from the form.
  struct TFormValue {
    std::string Title;                // full title
    std::vector<std::string> Values;  // none: no value
    bool List = false;                // a multiple-selection list's value: an array even with one item
    bool State = false;               // a check box or radio state
  };
  // The value of every terminal field a person fills (text, check box, radio group, choice) of
  // the selected document, in list order, each full title once.
  std::vector<TFormValue> GetFormValues();
  // The values as an FDF file (ISO 32000-1, 12.7.7), fields nested by the dots of their
  // titles; empty when a text is not host text.
  std::string FormValuesToFDF(const std::vector<TFormValue>& values);
  // The values an FDF file carries (fields without /V left out); 0, with FailureText saying
  // why, when the bytes are no FDF file.
  int32_t FormValuesFromFDF(const std::string& bytes, std::vector<TFormValue>& values);

 private:
  struct TDocumentEntry {
    int32_t Handle = 0;
    std::unique_ptr<TPDFDocument> Document;
    double UnitFactor = 1;  // measurement units per point
    int32_t Origin = kOriginBottomLeft;
    // Outline and destination handles: (object number, generation) of an item, by handle - 1
    // (destinations: handle - kDestHandleBase - 1).
    std::vector<std::pair<int32_t, int32_t>> Outlines;
    std::map<std::pair<int32_t, int32_t>, int32_t> OutlineHandles;
    std::vector<std::pair<int32_t, int32_t>> Dests;
    // Captured pages of the document by handle.
    std::vector<std::pair<int32_t, std::shared_ptr<TPDFCapturedPage>>> Captured;
    // Optional content group handles: (object number, generation) by handle - 1.
    std::vector<std::pair<int32_t, int32_t>> Groups;
    // The document as the renderer last saw it, and what it was made from (RenderSource).
    std::shared_ptr<TPDFRenderSource> Render;
    std::string RenderKey;
    // The document's images and the selected one's ID (0: none).
    std::shared_ptr<TPDFImageList> Images;
    int32_t SelectedImage = 0;
  };
  static constexpr int32_t kDestHandleBase = 0x40000000;

  // Runs body; anything raised inside the library becomes fallback. The one place where the
  // library object catches.
  template <class R, class F>
  static R Guarded(R fallback, F&& body) noexcept {
    try {
      return body();
    } catch (...) {
      return fallback;
    }
  }

  // Runs a change to the selected document: refused (fallback, last error 105) while the
  // document cannot take changes (see ChangeRefusalText); otherwise as Guarded. Every method
  // that changes a document's objects runs its body through here.
  template <class R, class F>
  R Changing(R fallback, F&& body) noexcept {
    if (!Guarded(false, [this] { return ChangeAllowed(); })) {
      LastError_ = kErrorEncryptedUnchangeable;
      return fallback;
    }
    return Guarded(fallback, std::forward<F>(body));
  }
  bool ChangeAllowed();
  // False (last error 105 or 107, FailureText set) when saving the selected document would
  // damage it or lose it.
  bool SaveAllowed();
  // Loads through load (a document's load from a file, stream or bytes): appended and selected
  // on success, FailureText set on failure.
  template <class F>
  int32_t LoadWith(F&& load);

  TDocumentEntry* FindEntry(int32_t handle);
  TDocumentEntry& Entry();
  TPDFDocument& Doc();
  // Outline helpers (TTessoran_Outlines.cpp).
  int32_t OutlineHandle(int32_t num, int32_t gen);
  bool OutlineItem(int32_t handle, int32_t& num, int32_t& gen);
  TPDFObject* NewDestination(int32_t page, const std::vector<double>& numbers, std::string_view fit);
  // A new link annotation on the selected page over the rectangle (units and origin); none for
  // a refused rectangle or options.
  TPDFDictionary* NewLink(double left, double top, double width, double height, int32_t options);
  template <class F>
  int32_t EditOutline(int32_t handle, F&& body);
  int32_t LinkedOutline(int32_t handle, std::string_view key);
  // The (number, generation) of the group a handle names, when it still is a group.
  bool GroupReference(int32_t groupHandle, int32_t& num, int32_t& gen);
  int32_t GroupHandle(int32_t num, int32_t gen);
  // Enters the separation colour in the selected page's resources and calls apply with its
  // resource name; 0 for a colour the document did not define.
  template <class F>
  int32_t DrawWithSeparation(const std::string& colorName, F&& apply);
  // The array a destination handle names now, or none.
  TPDFArray* Destination(int32_t destHandle);
  std::unique_ptr<TPDFDocument> MakeDocument();
  std::unique_ptr<TPDFDocument> MakeNewDocument();
  int32_t Append(std::unique_ptr<TPDFDocument> document);
  std::string ProducerText() const;
  // Overall progress of step percentage p; calls the callback when it changed.
  void ReportProgress(int32_t p);

  // Form-field helpers: the selected document's form (none without one) and the field an
  // index names, with the temporary record a sub-field index needs.
  struct TFieldHandle;
  TPDFForm* Form();
  TFieldHandle ResolveField(int32_t index, bool allowSubField);
  template <class R, class F>
  R WithField(int32_t index, bool allowSubField, R fallback, F&& body);
  template <class R, class F>
  R ChangeField(int32_t index, bool allowSubField, R fallback, F&& body);
  // ---- form-field editing and structure (TTessoran_FormEdit.cpp) ----
  // Selects page n as SelectPage does; true when it is then selected.
  bool SelectPageFor(int32_t page);
  int32_t CreateField(const std::string& title, int32_t fieldType);
  template <class F>
  int32_t SetSeparation(int32_t index, const std::string& colorName, F&& apply);

  // ---- family: text drawing (TTessoran_TextDrawing.cpp) ----
  // Host text as the painter's current font takes it; nothing without a font or for a
  // character the font cannot show.
  std::optional<std::string> ShownText(const std::string& hostText);
  // A text box from the library's units to points, with its text and break text as the font
  // takes them, handed to draw(painter, text, x, y, w, h, breakText); 0 for an unusable box,
  // options or text.
  template <class F>
  int32_t DrawBox(double left, double top, double width, double height, double angle, const std::string& text,
                  int32_t options, F&& draw);
  // The wrapped lines of text as host text, each followed by separator.
  std::optional<std::string> WrappedHostText(double width, const std::string& separator, const std::string& text,
                                             const std::string& breakText);
  int32_t SetHTMLFont(size_t face, int32_t fontHandle);
  // HTML markup laid out in width (points) with the HTML faces (standard stand-ins for unset
  // ones); nothing for markup a face cannot show.
  std::optional<TPDFHtmlBlock> LayoutHtml(const std::u32string& html, double width);
  // Draws the markup (every line when height is below 0); the rest, or nothing on failure.
  std::optional<std::u32string> DrawHtml(double left, double top, double width, double height, const std::string& html,
                                         double& used);
  std::string BreakString_ = "\r\n";
  // The HTML faces by document handle (regular, bold, italic, bold italic); checked for
  // membership in the document's font list at each use.
  std::map<int32_t, std::array<TPDFFont*, 4>> HtmlFonts_;

  // The selected font while it belongs to the selected document, else none.
  TPDFFont* CurrentFont();
  // A font made for the selected document taken into its list and selected; its handle or 0.
  int32_t TakeFont(std::unique_ptr<TPDFFont> font);
  int32_t TakeShapedFont(TPDFUnicodeFont* shaped);
  // Calls visit(fontResourceDictionary, name) for each font entry of the pages' resources and
  // the form's default resources, each font dictionary once.
  template <class F>
  void EachResourceFont(F&& visit);
  // Page helpers.
  void SelectFontOnPage(double keepSize);
  double NewPageWidth();
  double NewPageHeight();

  // How text crosses the methods (SetUnicodeText).
  TTextCoding Coding() const;
  // A value SetFormFieldValue may write into f: text of the coding, and shown by the
  // appearance the library will draw after the change.
  bool ValueAccepted(TPDFField& f, const std::string& value);

  // Conversions between points (bottom-left origin) and the selected document's units and
  // origin corner; the form-field methods use them too.
  double UnitFactor();
  double ToUnits(double points);
  double FromUnits(double units);
  double ToUnitsX(double x);
  double ToUnitsY(double y);
  double FromUnitsX(double x);
  double FromUnitsY(double y);
  // Runs body with the selected page's painter through the change gate; 0 without a page.
  template <class F>
  int32_t PaintOnPage(F&& body);

  std::vector<TDocumentEntry> Documents_;
  int32_t Selected_ = 0;           // handle of the selected document
  int32_t NextHandle_ = 1;
  TPDFFont* SelectedFont_ = nullptr;  // a font of the selected document, or none
  int32_t LastError_ = kErrorNone;
  std::string FailureText_;
  std::string TempPath_;
  int32_t JPEGQuality_ = 75;
  TClock Clock_;
  size_t DecodeLimit_ = 0;  // 0: the documents' own default
  TProgressCallback Progress_;
  double ProgressScale_ = 1;
  int32_t ProgressOffset_ = 0;
  int32_t ProgressFileNumber_ = 1;
  int32_t ProgressFileCount_ = 1;
  int32_t LastProgress_ = -1;
  bool UnicodeText_ = false;
  bool Incremental_ = false;
  // Direct-access files and analyses by handle.
  std::map<int32_t, std::unique_ptr<TPDFDirectAccess>> DirectAccess_;
  int32_t NextDirectHandle_ = 1;
  std::map<int32_t, std::vector<std::string>> Analyses_;
  std::map<std::string, std::vector<std::string>> FileLists_;
  int32_t NextCapturedHandle_ = 1;
  // Merges the files into a new document written to output (TTessoran_FileMerge.cpp); false
  // with the last error set.
  bool MergeInto(const std::vector<std::string>& inputs, const std::string& output, const std::string& password);
  // Takes the blank page a new document starts with out of it, once copied pages follow it.
  static void DropStarterPage(TPDFDocument& doc);
  // The captured page handle names in the selected document, or none.
  TPDFCapturedPage* FindCaptured(int32_t handle);
  int32_t NextAnalysis_ = 1;
  TPDFDirectAccess* FindDirect(int32_t handle);
  // Loads a file for a file-level operation; false with the last error set.
  bool LoadInput(TPDFDocument& doc, const std::string& input, const std::string& password);
  // Writes doc to output; false with the last error set.
  bool WriteOutput(TPDFDocument& doc, const std::string& output);
  // ---- rendering (TTessoran_Render.cpp) ----
  // The selected document for the renderer, made again only after a change; none, with
  // FailureText set, when it cannot be written or drawn.
  std::shared_ptr<TPDFRenderSource> RenderSource();
  // The selected page's number for the renderer, 0 when there is none.
  int32_t RenderPage();
  struct TPrintSettings {
    int32_t Scaling = 0;
    bool AutoRotate = false;
    std::string Title;
  };
  std::vector<TPrintSettings> PrintSettings_;
  std::shared_ptr<TPDFGhostscript> Ghostscript_;
  std::string GhostscriptName_;
  std::string GDIPlusName_ = "gdiplus.dll";
  // Image helpers (TTessoran_Images.cpp): the selected document's list (made on first use),
  // the selected image's entry, adding read bytes, and placing the selected image.
  TPDFImageList& Images();
  TPDFImageEntry* CurrentImage();
  int32_t AddImageBytes(std::string_view bytes, int32_t format, int32_t page);
  int32_t AddImageFile(const std::string& fileName, int32_t format, int32_t page);
  template <class F>
  int32_t PlaceImage(F&& draw);
};
