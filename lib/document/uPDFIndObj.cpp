/*
 * Turns indirect objects into values and back into text. A slot parses its source text on the
 * first GetValue: the source span, an object-stream member's bytes, or text held after Unload. A
 * dictionary followed by stream data becomes a stream, and the value is held in the document's
 * pool. SetValue and ReleaseValue keep the pool hold paired with the slot's Value pointer. Parse
 * raises the document's parse depth for its whole run, and GetValue starts no new parse past
 * kMaxNestedParses.
 */
#include "uPDFIndObj.h"
#include "uPDFNames.h"

#include <string>

#include "uPDFDocument.h"
#include "uPDFParser.h"

using namespace tessoran;

namespace {

// Only digits and the decimal point belong to a run; a sign or any other byte ends it.
bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Drops bytes up to the next digit or point (keeping at least one byte) and takes the run of
// digits and points there; p moves behind the run.
std::string_view TakeNumberRun(std::string_view text, size_t& p) {
  while (p + 1 < text.size() && !IsNumberByte(text[p])) ++p;
  // The skip loop stops one byte short of the end, so text without a number gives an empty run at
  // its last byte, not past the end.
  size_t start = p;
  while (p < text.size() && IsNumberByte(text[p])) ++p;
  return text.substr(start, p - start);
}

// True only when the run parses as an int32 equal to value; a run that fails to parse, empty
// included, never matches.
bool RunEquals(std::string_view run, int32_t value) {
  int32_t v = 0;
  return ParseInt32(run, v) && v == value;
}

}  // namespace

// Example: "12 0 obj<</A 1>>" for (12, 0): the runs "12" and "0" match, rest becomes "obj<</A
// 1>>", '<' after the keyword is a delimiter, and rest ends as "<</A 1>>".
bool tessoran::SplitObjectText(std::string_view text, int32_t num, int32_t gen, std::string_view& rest) {
  size_t p = 0;
  std::string_view numRun = TakeNumberRun(text, p);
  std::string_view genRun = TakeNumberRun(text, p);
  // Both numbers must match the slot, so the text of another object at that place is refused.
  if (!RunEquals(numRun, num) || !RunEquals(genRun, gen)) return false;
  while (p < text.size() && IsPDFWhitespace(static_cast<unsigned char>(text[p]))) ++p;
  rest = text.substr(p);
  // The keyword ends where a token ends: at whitespace, a delimiter ("obj<<", "obj/Name",
  // "obj(text)") or the end.
  constexpr std::string_view kKeyword = "obj";
  if (!rest.starts_with(kKeyword)) return false;
  // A bare "obj" at the very end is accepted and leaves rest empty.
  if (rest.size() > kKeyword.size()) {
    const unsigned char next = static_cast<unsigned char>(rest[kKeyword.size()]);
    // Refuses text such as "objx", where "obj" only starts a longer token.
    if (!IsPDFWhitespace(next) && !IsPDFDelimiter(next)) return false;
  }
  rest.remove_prefix(kKeyword.size());
  while (!rest.empty() && IsPDFWhitespace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  return true;
}

namespace {

// keyword carries its own leading space and line end, e.g. " obj\r", so "12 0" plus it reads "12 0
// obj\r".
void AppendHeader(TBytes& out, int32_t num, int32_t gen, std::string_view keyword) {
  out += std::to_string(num);
  out.push_back(' ');
  out += std::to_string(gen);
  out += keyword;
}

}  // namespace

// Value is cleared before the old tree is unheld and released, so nothing reached during the
// release finds the slot still holding it.
void TPDFIndObj::ReleaseValue() {
  if (!Value) return;
  TPDFObject* old = Value;
  Value = nullptr;
  TPDFStructure::Unhold(old);
  old->ReleaseTree();
}

// Setting the same value again only marks the slot parsed; releasing it first would free the value
// that is about to be kept.
void TPDFIndObj::SetValue(TPDFObject* value) {
  if (value == Value) {
    Parsed = true;
    return;
  }
  ReleaseValue();
  Parsed = true;
  Value = value;
  if (Value) {
    // The value is told its object number first; the pool hold taken here is the one ReleaseValue
    // later drops.
    Value->SetIndirect(ObjNum, GenNum);
    TPDFStructure::Hold(Value);
  }
}

TPDFObject* TPDFIndObj::GetValue() {
  if (!Parsed) {
    // Past the nesting limit nothing is returned and the slot stays unparsed, so a later call at a
    // lower depth still parses it.
    if (Document->ParseDepth_ >= kMaxNestedParses) return nullptr;
    Parse();
  }
  return Value;
}

TBytes TPDFIndObj::GetSourceText() const {
  // Swapped-out text is read back from the swap file on every call; otherwise the in-memory Text
  // is returned.
  if (Unloaded) return InSwapFile ? Document->ReadSwapRecord(ObjNum) : Text;
  if (Compressed) {
    TBytes text;
    // A member has no header of its own, so one is built that SplitObjectText accepts; a member
    // whose bytes cannot be found reads as null.
    AppendHeader(text, ObjNum, GenNum, " obj\r");
    TBytes member;
    if (Document->FindMemberBytes(*this, member))
      text += member;
    else
      text += "null\rendobj";
    return text;
  }
  return TBytes(Document->SpanOf(*this));
}

void TPDFIndObj::Parse() {
  TPDFDocument& doc = *Document;
  TPDFStructure& pool = doc.Parser();
  Parsed = true;
  ++doc.ParseDepth_;
  // The guard lowers the depth again on every exit, the exception path included.
  struct TDepthGuard {
    int& depth;
    ~TDepthGuard() { --depth; }
  } guard{doc.ParseDepth_};

  // Plain source objects are read in place; only unloaded and member texts are built.
  TBytes owned;
  std::string_view text;
  if (Unloaded || Compressed) {
    owned = GetSourceText();
    text = owned;
  } else {
    // text views the document's source buffer in place, while owned keeps built text alive for the
    // whole parse.
    text = doc.SpanOf(*this);
  }
  // With Parsed already set and Value cleared, a reference back to this slot met during the parse
  // gets nothing instead of a stale value.
  ReleaseValue();
  // Members are decrypted with their container; unloaded text stays in the form it was
  // unloaded in.
  if (Compressed && !Unloaded) Decrypted = true;

  TPDFObject* value = nullptr;
  try {
    std::string_view rest;
    if (SplitObjectText(text, ObjNum, GenNum, rest)) {
      value = pool.Parse(rest);
      if (value && value->Kind() == TPDFKind::Dictionary) {
        // The lookup lets an indirect /Length be resolved while the stream data are located.
        TStreamDataSpan span = FindStreamData(rest, [&doc](int32_t n, int32_t g) { return doc.LookupIndirect(n, g); });
        if (span.Found) {
          // NewStream makes its own dictionary and /Length; both are released once the parsed
          // dictionary takes their place, and the bytes become the stream's raw data.
          TPDFStream* stream = pool.NewStream(TBytes(rest.substr(span.Start, span.Length)));
          TPDFDictionary* fresh = stream->Dict;
          TPDFObject* freshLength = fresh->GetValue(pdfkey::kLength);
          stream->SetDictionary(static_cast<TPDFDictionary*>(value));
          fresh->ReleaseTree();
          pool.Release(freshLength);
          stream->SetRawData(std::move(stream->Data));
          value = stream;
        }
      }
  }
  } catch (...) {
    value = nullptr;  // text that does not parse gives the null object
  }
  // Text that fails to split or parse ends here too, so the slot always gets a value.
  if (!value) value = pool.NewNull();
  SetValue(value);
}

TBytes TPDFIndObj::GetText() {
  TPDFObject* value = GetValue();
  TBytes text;
  AppendHeader(text, ObjNum, GenNum, " obj\n");
  if (value)
    value->AppendText(text);
  else
    text += "null";
  // A value whose text already ends in a line end gets no second one.
  if (text.back() != '\n') text.push_back('\n');
  text += "endobj\n";
  return text;
}

void TPDFIndObj::EnsureDecrypted() {
  GetValue();
  if (Decrypted) return;
  TPDFSecurityHandler& security = Document->Security();
  // Without a handled state and an accepted password nothing changes, and Decrypted stays false so
  // a later call tries again.
  if (security.State(*Document) != TPDFSecurityState::Handled || !security.PasswordAccepted()) return;
  Decrypted = true;
  security.DecryptObject(*Document, *this);
}

void TPDFIndObj::Reencrypt() {
  // Only a parsed, decrypted value is encrypted; in any other state the call does nothing.
  if (!Decrypted || !Parsed) return;
  Document->Security().EncryptObject(*Document, *this);
  Decrypted = false;
}

void TPDFIndObj::Unload() {
  // Drawing on the current page must reach its stream before the stream becomes text.
  Document->PageTree().FlushDrawing();
  TPDFObject* value = GetValue();
  Unloaded = true;
  // Parsed is cleared so the next GetValue parses Text again.
  Parsed = false;
  TBytes text;
  AppendHeader(text, ObjNum, GenNum, " obj\n");
  if (value) value->AppendText(text);
  // Only a dictionary value goes straight to "endobj"; every other kind, streams included, and a
  // missing value get a line end first.
  if (!value || value->Kind() != TPDFKind::Dictionary) text.push_back('\n');
  text += "endobj\n";
  ReleaseValue();
  InSwapFile = false;
  // Only text longer than kSwapThreshold goes to the swap file, and only when the append succeeds;
  // otherwise it stays in Text.
  if (text.size() > kSwapThreshold && Document->AppendSwapRecord(ObjNum, text)) {
    InSwapFile = true;
    Text.clear();
  } else {
    Text = std::move(text);
  }
}
