// The writer: every save is a full rewrite with one classic cross-reference table. Objects
// never parsed are copied from the source bytes; parsed objects are serialized again.
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "uPDFDocument.h"
#include "uPDFFontFallback.h"
#include "uPDFNames.h"
#include "uPDFOutput.h"
#include "uPDFSafeFileOutput.h"

using namespace tessoran;

namespace {

constexpr char kBinaryComment[] = "%\xE2\xE3\xCF\xD3\n";
constexpr int32_t kFreeHeadGeneration = 65535;
constexpr int32_t kMaxTableGeneration = 99999;  // the table's generation field has 5 digits

bool EndsWithLineEnd(std::string_view text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

// Readers look for the trailer dictionary only in the 2048 bytes after the table (ours too).
// Junk entries carried from a damaged source can make the held trailer longer than that; it is
// then written with the standard entries alone (ISO 32000-1, 7.5.5), so the file stays readable.
constexpr size_t kMaxTrailerText = 2000;
constexpr std::string_view kTrailerKeys[] = {pdfkey::kSize, pdfkey::kRoot, pdfkey::kEncrypt, pdfkey::kInfo,
                                             pdfkey::kID};

void AppendTrailer(const TPDFDictionary& trailer, std::string& out) {
  std::string text;
  trailer.AppendText(text);
  if (text.size() <= kMaxTrailerText) {
    out += text;
    return;
  }
  out += "<<\n";
  for (const auto& [key, value] : trailer.Entries()) {
    if (!key || !value || std::find(std::begin(kTrailerKeys), std::end(kTrailerKeys), key->Value) == std::end(kTrailerKeys))
      continue;
    key->AppendText(out);
    out.push_back(' ');
    value->AppendText(out);
    if (out.back() != '\n') out.push_back('\n');
  }
  out += ">>\n";
}

// The version written in the header: the document's, when it is one ("1.7"); readers take a
// header without a digit, a point and a digit as no header at all.
constexpr std::string_view kDefaultVersion = "1.4";

std::string HeaderVersion(const std::string& version) {
  const size_t point = version.find('.');
  const bool wellFormed = point != std::string::npos && point > 0 && point + 1 < version.size();
  return wellFormed ? version : std::string(kDefaultVersion);
}

std::string ObjHeader(int32_t num, int32_t gen, std::string_view keyword) {
  std::string text = std::to_string(num);
  text.push_back(' ');
  text += std::to_string(gen);
  text += keyword;
  return text;
}

}  // namespace

TBytes TPDFDocument::EncryptedText(TPDFIndObj& slot) {
  if (!slot.Decrypted || !Security_->PasswordAccepted()) return slot.GetText();
  // Encrypted for the text only: the value in memory stays plain, so whoever holds it reads
  // the same after a save as before.
  Security_->EncryptObject(*this, slot);
  TBytes text;
  try {
    text = slot.GetText();
  } catch (...) {
    Security_->DecryptObject(*this, slot);
    throw;
  }
  Security_->DecryptObject(*this, slot);
  return text;
}

void TPDFDocument::WriteObject(TPDFOutput& out, TPDFIndObj& slot, TPDFSecurityState state, int32_t& gen) {
  gen = slot.GenNum < 0 ? 0 : slot.GenNum;
  TBytes owned;
  std::string_view text;
  if (slot.Compressed && !slot.Parsed && !slot.Unloaded && state == TPDFSecurityState::Handled)
    slot.GetValue();  // members of encrypted files are written as decrypted, then re-encrypted values
  std::string_view rest;
  if (!slot.Compressed && !slot.Parsed && !slot.Unloaded && !SplitObjectText(SpanOf(slot), slot.ObjNum, slot.GenNum, rest))
    slot.GetValue();  // a span holding another object's text (a wrong offset) would give the table a false entry
  // The source of a repaired document is not to be trusted byte for byte (stream lengths,
  // junk between objects): every object is written anew.
  if (Repaired_ && !slot.Parsed && !slot.Unloaded) slot.GetValue();
  if (slot.Parsed) {
    owned = state == TPDFSecurityState::Handled ? EncryptedText(slot) : slot.GetText();
    text = owned;
  } else if (slot.Unloaded) {
    owned = slot.InSwapFile ? ReadSwapRecord(slot.ObjNum) : slot.Text;
    text = owned;
  } else if (!slot.Compressed) {
    text = SpanOf(slot);
  } else {
    TBytes member;
    owned = ObjHeader(slot.ObjNum, slot.GenNum, " obj\r");
    if (FindMemberBytes(slot, member)) {
      owned += member;
      owned += "\nendobj\n";
    } else {
      owned += "null\rendobj";
    }
    text = owned;
  }
  if (text.empty()) {
    owned = ObjHeader(slot.ObjNum, gen, " obj\n") + "null\nendobj\n";
    text = owned;
  }
  out.Write(text);
  if (!EndsWithLineEnd(text)) out.Write("\n");
}

bool TPDFDocument::SaveTo(TPDFOutput& out) {
  FailureReason_.clear();
  try {
    const TPDFSaveRefusal refusal = SaveRefusal();
    if (refusal != TPDFSaveRefusal::None) {
      FailureReason_ = SaveRefusalText(refusal);
      return false;
    }
    // Drawing on the current page reaches its content stream when the stream is read.
    PageTree_->FlushDrawing();
    // Embedded fonts are subset for every glyph drawn so far.
    if (FontFallback_) FontFallback_->Flush();
    XRefItems_.clear();
    out.Write("%PDF-" + HeaderVersion(Version) + "\n");
    out.Write(std::string_view(kBinaryComment, sizeof(kBinaryComment) - 1));
    const int32_t highest = Store_.empty() ? 0 : std::max(0, HighestObjectNumber());
    XRefItems_.resize(static_cast<size_t>(highest) + 1);
    for (size_t i = 0; i < XRefItems_.size(); ++i) {
      XRefItems_[i].ObjNum = static_cast<int32_t>(i);
      XRefItems_[i].GenNum = i == 0 ? kFreeHeadGeneration : 1;
    }
    const TPDFSecurityState state = Security_->State(*this);
    for (size_t i = 0; i < Store_.size(); ++i) {
      TPDFIndObj& slot = *Store_[i];
      if (slot.ObjNum < 0 || slot.ObjNum > highest) continue;
      const int64_t offset = out.Position();
      int32_t gen = 0;
      WriteObject(out, slot, state, gen);
      TXRefItem& item = XRefItems_[static_cast<size_t>(slot.ObjNum)];
      item.Offset = offset;
      item.GenNum = gen;
      item.InUse = true;
    }

    const int64_t tableOffset = out.Position();
    std::string table = "xref\n0 " + std::to_string(XRefItems_.size()) + "\n";
    // Free entries chain upwards from entry 0, each naming the next free number.
    std::vector<int32_t> nextFree(XRefItems_.size(), 0);
    int32_t next = 0;
    for (size_t i = XRefItems_.size(); i-- > 0;) {
      nextFree[i] = next;
      if (!XRefItems_[i].InUse) next = static_cast<int32_t>(i);
    }
    char entry[32];
    table.reserve(table.size() + XRefItems_.size() * 20);
    for (size_t i = 0; i < XRefItems_.size(); ++i) {
      const TXRefItem& item = XRefItems_[i];
      const long long field = item.InUse ? item.Offset : nextFree[i];
      const int gen = item.GenNum > kMaxTableGeneration ? kMaxTableGeneration : item.GenNum;
      std::snprintf(entry, sizeof(entry), "%010lld %05d %c \n", field, gen, item.InUse ? 'n' : 'f');
      table.append(entry, 20);
      if (table.size() >= (1 << 20)) {
        out.Write(table);
        table.clear();
      }
    }
    table += "trailer\n";
    // /Size is the number of table entries (ISO 32000-1, 7.5.5). A source's stale value would
    // send readers after objects the table does not have, so the written trailer states the
    // table's; the held trailer keeps its own.
    // A trailer without /Size (a damaged source) gets it, as the table needs it.
    if (!Trailer_->Contains(pdfkey::kSize)) SetSize(static_cast<int32_t>(XRefItems_.size()));
    TPDFObject* size = Trailer_->GetValue(pdfkey::kSize, false);
    TPDFNumeric* number = size && size->Kind() == TPDFKind::Numeric ? static_cast<TPDFNumeric*>(size) : nullptr;
    const double heldSize = number ? number->Value : 0;
    if (number) number->Value = static_cast<double>(XRefItems_.size());
    AppendTrailer(*Trailer_, table);
    if (number) number->Value = heldSize;
    table += "startxref\n" + std::to_string(tableOffset) + "\n%%EOF\n";
    out.Write(table);
    return true;
  } catch (const std::exception& e) {
    FailureReason_ = e.what();
    return false;
  } catch (...) {
    FailureReason_ = "the document could not be written";
    return false;
  }
}

bool TPDFDocument::SaveToStream(std::ostream& out) {
  TPDFStreamOutput output(out);
  return SaveTo(output);
}

TBytes TPDFDocument::SaveToString() {
  TBytes bytes;
  TPDFStringOutput output(bytes);
  if (!SaveTo(output)) return {};
  return bytes;
}

bool TPDFDocument::SaveToFile(const std::string& fileName) {
  const TPDFSaveRefusal refusal = SaveRefusal();
  return SaveThroughTemporaryFile(fileName, refusal != TPDFSaveRefusal::None ? SaveRefusalText(refusal) : std::string(),
                                  &TPDFDocument::SaveTo);
}

bool TPDFDocument::SaveThroughTemporaryFile(const std::string& fileName, std::string refusal,
                                            bool (TPDFDocument::*save)(TPDFOutput&)) {
  // A refused save creates nothing, not even the temporary file.
  if (!refusal.empty()) {
    FailureReason_ = std::move(refusal);
    return false;
  }
  TPDFSafeFileOutput output(fileName);
  if (!output.IsOpen() || !(this->*save)(output) || !output.Commit()) {
    if (!output.Error().empty()) FailureReason_ = output.Error();
    return false;
  }
  FailureReason_.clear();
  return true;
}
