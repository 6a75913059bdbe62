// Incremental updates (ISO 32000-1, 7.5.6): the source bytes, then what changed.
#include <algorithm>
#include <cstdio>
#include <map>

#include "uPDFDocument.h"
#include "uPDFFontFallback.h"
#include "uPDFNames.h"
#include "uPDFOutput.h"
#include "uPDFSafeFileOutput.h"

namespace {

// The classic table writes generations with %05d. 99999 is the largest value that keeps the column
// five digits wide.
constexpr int32_t kMaxTableGeneration = 99999;
// Field trees deeper than this are not searched for signatures (hostile input).
constexpr int kMaxFieldDepth = 64;

bool EndsWithLineEnd(std::string_view text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

// One entry of the update's cross-reference section.
struct TUpdateEntry {
  int64_t Offset = 0;  // in use: where the object starts; free: the next free number
  int32_t GenNum = 0;
  bool InUse = true;
};

// Runs of consecutive numbers, as (first, count).
std::vector<std::pair<int32_t, int32_t>> Subsections(const std::map<int32_t, TUpdateEntry>& entries) {
  // The map is ordered by object number, so runs come out ascending. For example, keys 3, 4, 5, 9
  // give (3,3) and (9,1).
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (const auto& [num, entry] : entries) {
    if (!runs.empty() && runs.back().first + runs.back().second == num)
      ++runs.back().second;
    else
      runs.emplace_back(num, 1);
  }
  return runs;
}

// Each entry line is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
// n or f, a space and a newline. snprintf adds a terminating NUL that the append of 20 bytes
// drops. The iterator walks the map in the same order as Subsections, so each run consumes count
// entries.
std::string ClassicSection(const std::map<int32_t, TUpdateEntry>& entries) {
  std::string table = "xref\n";
  char line[40];
  auto it = entries.begin();
  for (const auto& [first, count] : Subsections(entries)) {
    table += std::to_string(first) + " " + std::to_string(count) + "\n";
    for (int32_t i = 0; i < count; ++i, ++it) {
      const TUpdateEntry& e = it->second;
      const int gen = std::min(e.GenNum, kMaxTableGeneration);
      std::snprintf(line, sizeof(line), "%010lld %05d %c \n", static_cast<long long>(e.Offset), gen, e.InUse ? 'n' : 'f');
      table.append(line, 20);
    }
  }
  return table;
}

// Big-endian field of width bytes.
void AppendField(std::string& out, uint64_t value, int width) {
  // For example, value 0x1234 with width 3 gives the bytes 00 12 34.
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Returns an empty string when an update can be appended. Otherwise it returns the first reason
// met, checked in this order.
std::string TPDFDocument::IncrementalRefusal() {
  if (Source_.size() == 0 || NewestSection_ < 0)
    return "the document was not read from a file with cross-reference data, so there is nothing to append an update to";
  if (Repaired_) return "the file is damaged and was repaired; only a full save writes it correctly";
  if (SourceRewritten_) return "the document was rewritten in memory; only a full save writes it correctly";
  if (HeaderOffset_ != 0) return "bytes stand before the file's header; only a full save writes it correctly";
  TPDFObject* encrypt = Trailer_->GetValue(pdfkey::kEncrypt, false);
  // An absent /Encrypt compares as empty bytes against the text recorded at load.
  if ((encrypt ? encrypt->ToText() : TBytes()) != SourceEncryptText_)
    return "the document's encryption was changed; only a full save writes every object with it";
  return {};
}

// Objects not from the source, and unloaded ones, always count as changed. Unparsed source objects
// and the linearization dictionary (emptied at load) never do, so the emptied dictionary is never
// written into the update.
bool TPDFDocument::SlotChanged(TPDFIndObj& slot) {
  if (!slot.FromSource || slot.Unloaded) return true;
  if (!slot.Parsed || slot.ObjNum == LinearizationNum_) return false;
  // The source text parsed again, into a slot outside the store, and brought to the same
  // (plain or encrypted) form as the held value.
  TPDFIndObj original(this, slot.ObjNum, slot.GenNum);
  original.SourceOffset = slot.SourceOffset;
  original.SourceLength = slot.SourceLength;
  original.Compressed = slot.Compressed;
  original.ContainerNum = slot.ContainerNum;
  original.Index = slot.Index;
  // This releases the temporary parse even when Parse or DecryptObject throws.
  struct TRelease {
    TPDFIndObj& slot;
    ~TRelease() { slot.ReleaseValue(); }
  } release{original};
  original.Parse();
  // A held value that was decrypted is compared with a decrypted reparse. Otherwise, plain text
  // against ciphertext would mark every object as changed.
  if (slot.Decrypted && !original.Decrypted && Security_->PasswordAccepted()) {
    original.Decrypted = true;
    Security_->DecryptObject(*this, original);
  }
  return original.GetText() != slot.GetText();
}

// Pending drawing and fallback fonts are flushed first, so the objects they create are in the
// store before the comparison.
std::vector<int32_t> TPDFDocument::ChangedObjectNumbers() {
  PageTree_->FlushDrawing();
  if (FontFallback_) FontFallback_->Flush();
  std::vector<int32_t> numbers;
  for (const auto& slot : Store_)
    if (SlotChanged(*slot)) numbers.push_back(slot->ObjNum);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Writes the source bytes unchanged, then each changed object, then one cross-reference section
// and trailer linked to the source's newest section by /Prev. Any exception becomes FailureReason_
// and a false result.
bool TPDFDocument::SaveIncrementalTo(TPDFOutput& out) {
  FailureReason_.clear();
  try {
    const TPDFSaveRefusal refusal = SaveRefusal();
    if (refusal != TPDFSaveRefusal::None) {
      FailureReason_ = SaveRefusalText(refusal);
      return false;
    }
    FailureReason_ = IncrementalRefusal();
    if (!FailureReason_.empty()) return false;
    PageTree_->FlushDrawing();
    if (FontFallback_) FontFallback_->Flush();

    const std::string_view source = Source_.View();
    out.WriteFileBytes(Source_.MappedFd(), source);
    // The first object of the update must start on a line of its own.
    if (!EndsWithLineEnd(source)) out.Write("\n");
    const TPDFSecurityState state = Security_->State(*this);
    std::map<int32_t, TUpdateEntry> entries;
    for (const auto& slot : Store_) {
      // Numbers outside 1..kMaxObjectNumber cannot be entered in the section, so those objects are
      // not written.
      if (slot->ObjNum <= 0 || slot->ObjNum > kMaxObjectNumber || !SlotChanged(*slot)) continue;
      const int64_t offset = out.Position();
      int32_t gen = 0;
      // gen receives the generation actually written, which then goes into the entry.
      WriteObject(out, *slot, state, gen);
      entries[slot->ObjNum] = {offset, gen, true};
    }
    // A removed object is freed with its generation raised, unless its number was given anew.
    for (const auto& [num, gen] : RemovedSource_)
      if (!entries.count(num))
        entries[num] = {0, gen >= kMaxTableGeneration ? kMaxTableGeneration : std::max(gen, 0) + 1, false};

    // Removed numbers are included so that /Size covers their free entries.
    int32_t highest = std::max(0, HighestObjectNumber());
    for (const auto& [num, gen] : RemovedSource_) highest = std::max(highest, num);
    TPDFObject* sizeValue = Trailer_->GetValue(pdfkey::kSize, false);
    const double heldSize = sizeValue && sizeValue->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(sizeValue)->Value : 0;
    const std::string prev = std::to_string(NewestSection_);
    // The source's Size stays when larger: numbers below it may be named by its free entries.
    auto sizeText = [&](int64_t entriesNeeded) {
      // The held /Size is ignored when it is non-positive, non-numeric or above kMaxObjectNumber.
      // For example, a held /Size of 120 with entries needing 41 gives 120, and a held /Size of 10
      // with 41 needed gives 41.
      return std::to_string(std::max<int64_t>(heldSize > 0 && heldSize < kMaxObjectNumber + 1.0 ? static_cast<int64_t>(heldSize) : 0, entriesNeeded));
    };

    // The update uses the same kind of section as the source's newest one.
    if (!NewestIsStream_) {
      const int64_t tableOffset = out.Position();
      // Object 0 heads the free list with generation 65535.
      entries[0] = {0, 65535, false};
      std::string text = ClassicSection(entries);
      text += "trailer\n<<";
      // After /Size and /Prev, every other current trailer entry is repeated, so /Root, /Info, /ID
      // and /Encrypt carry over into the update.
      text += "/Size " + sizeText(int64_t{highest} + 1) + " /Prev " + prev;
      for (const auto& [key, value] : Trailer_->Entries()) {
        if (!key || !value || key->Value == pdfkey::kSize || key->Value == pdfkey::kPrev) continue;
        key->AppendText(text);
        text.push_back(' ');
        value->AppendText(text);
      }
      // startxref points at the "xref" keyword written at tableOffset.
      text += ">>\nstartxref\n" + std::to_string(tableOffset) + "\n%%EOF\n";
      out.Write(text);
      return true;
    }

    // A cross-reference stream: its own entry is part of its data. Such streams are never
    // encrypted (ISO 32000-1, 7.6.1).
    const int32_t streamNum = highest + 1;
    // The stream's offset is known before it is written, so its entry can be added first. It is
    // also the largest offset among the entries.
    const int64_t streamOffset = out.Position();
    entries[streamNum] = {streamOffset, 0, true};
    // The width is the fewest bytes that hold the stream's offset. For example, offset 70000
    // (0x11170) gives width 3.
    int width = 1;
    while (width < 8 && (static_cast<uint64_t>(streamOffset) >> (8 * width)) != 0) ++width;
    std::string data;
    for (const auto& [num, e] : entries) {
      // The type field is 1 for an object in use and 0 for a free entry. Free entries carry 0 as
      // their next free number.
      data.push_back(e.InUse ? 1 : 0);
      AppendField(data, static_cast<uint64_t>(e.Offset), width);
      AppendField(data, static_cast<uint64_t>(e.GenNum), 2);
    }
    std::string text = std::to_string(streamNum) + " 0 obj\n<</Type /XRef /Size " + sizeText(int64_t{streamNum} + 1) + " /W [1 " +
                       std::to_string(width) + " 2] /Index [";
    for (const auto& [first, count] : Subsections(entries)) text += std::to_string(first) + " " + std::to_string(count) + " ";
    // The trailing space becomes ']'. The entries are never empty, because the stream's own entry
    // is among them.
    text.back() = ']';
    // No /Filter is written, so /Length is the raw data size.
    text += " /Prev " + prev + " /Length " + std::to_string(data.size());
    for (const auto& [key, value] : Trailer_->Entries()) {
      if (!key || !value || key->Value == pdfkey::kSize || key->Value == pdfkey::kPrev) continue;
      key->AppendText(text);
      text.push_back(' ');
      value->AppendText(text);
    }
    text += ">>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(streamOffset) + "\n%%EOF\n";
    out.Write(text);
    return true;
  } catch (const std::exception& e) {
    FailureReason_ = e.what();
    return false;
  } catch (...) {
    FailureReason_ = "the document could not be written";
    return false;
  }
}

// Returns empty bytes on failure; the reason stays in FailureReason_.
TBytes TPDFDocument::SaveIncrementalToString() {
  TBytes bytes;
  TPDFStringOutput output(bytes);
  if (!SaveIncrementalTo(output)) return {};
  return bytes;
}

// The refusal text, empty when nothing forbids an update, is handed on with the writer.
bool TPDFDocument::SaveIncrementalToFile(const std::string& fileName) {
  const TPDFSaveRefusal refusal = SaveRefusal();
  // The source stays in memory while the new file replaces it, so the update may go onto the
  // very file it was read from.
  return SaveThroughTemporaryFile(fileName,
                                  refusal != TPDFSaveRefusal::None ? SaveRefusalText(refusal) : IncrementalRefusal(),
                                  &TPDFDocument::SaveIncrementalTo);
}

namespace {

// A field counts as signed when its /FT names a signature and its /V resolves to a dictionary.
// Otherwise its /Kids are searched. seen is shared across the whole search, so cycles and shared
// subtrees are visited once.
bool SignedField(TPDFDictionary* field, int depth, std::vector<TPDFDictionary*>& seen) {
  if (!field || depth > kMaxFieldDepth) return false;
  if (std::find(seen.begin(), seen.end(), field) != seen.end()) return false;
  seen.push_back(field);
  TPDFObject* ft = field->GetValue(pdfkey::kFT, true);
  TPDFName* type = ft ? ft->AsName() : nullptr;
  if (type && type->Value == pdfkey::kTypeSignature) {
    TPDFObject* v = field->GetValue(pdfkey::kV, true);
    if (v && v->AsDictionary()) return true;
  }
  TPDFObject* kids = field->GetValue(pdfkey::kKids, true);
  TPDFArray* a = kids ? kids->AsArray() : nullptr;
  for (int i = 0; a && i < a->Count(); ++i) {
    TPDFObject* kid = a->ItemResolved(i);
    if (kid && SignedField(kid->AsDictionary(), depth + 1, seen)) return true;
  }
  return false;
}

}  // namespace

// A /Perms dictionary in the catalog counts as a signature by itself. Otherwise each top-level
// field tree is searched, with one seen list for all of them.
bool TPDFDocument::HoldsSignature() {
  TPDFDictionary* catalog = GetCatalog();
  if (!catalog) return false;
  if (TPDFObject* perms = catalog->GetValue(pdfkey::kPermissions, true); perms && perms->AsDictionary()) return true;
  TPDFObject* form = catalog->GetValue(pdfkey::kAcroForm, true);
  TPDFDictionary* acroForm = form ? form->AsDictionary() : nullptr;
  TPDFObject* fields = acroForm ? acroForm->GetValue(pdfkey::kFields, true) : nullptr;
  TPDFArray* list = fields ? fields->AsArray() : nullptr;
  std::vector<TPDFDictionary*> seen;
  for (int i = 0; list && i < list->Count(); ++i) {
    TPDFObject* field = list->ItemResolved(i);
    if (field && SignedField(field->AsDictionary(), 0, seen)) return true;
  }
  return false;
}
