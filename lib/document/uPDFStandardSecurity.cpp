// The standard security handler: the record read from /Encrypt, password checks, and the
// decryption and encryption of single objects.
#include "uPDFStandardSecurity.h"
#include "uPDFNames.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "uPDFDocument.h"
#include "uPDFObjectCrypt.h"

namespace {

// SecurityInfo codes of a handled document.
constexpr int kInfoHandled = 1;
constexpr int kInfoPasswordNotNeeded = 2;
constexpr int kInfoPasswordNeeded = 3;
constexpr int kInfoPrintAllowed = 4;
constexpr int kInfoDenied = 5;
constexpr int kInfoAllowed = 6;
constexpr int kInfo40Bit = 7;
constexpr int kInfo128Bit = 8;
constexpr int kInfoNotSupported = 9;
constexpr int kInfoLowResolutionPrint = 10;
constexpr int kInfoUnknown = 11;
constexpr int kInfoAES128 = 12;
constexpr int kInfoAES256 = 13;

// Direct objects nest no deeper than the parser allows; see CryptObject.
constexpr int kMaxWalkNesting = 1024;

// A non-number, NaN, infinity or magnitude beyond 9e18 (outside what llround can hold) reads as 0,
// so a missing /V or /R gives 0 and is rejected later. Example: -3904.0 rounds to -3904, wraps
// through uint64 and uint32, and comes back as -3904.
int32_t RoundedNumber(const TPDFObject* v) {
  if (!v || v->Kind() != TPDFKind::Numeric) return 0;
  const double d = static_cast<const TPDFNumeric*>(v)->Value;
  if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
  // P is sometimes written unsigned (4294967292 for -4): keep its 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::llround(d))));
}

// A non-string /O, /U, /OE, /UE or /Perms yields empty bytes rather than an error.
TBytes StringBytes(const TPDFObject* v) {
  return v && v->Kind() == TPDFKind::String ? static_cast<const TPDFString*>(v)->Value : TBytes();
}

const TPDFName* NameOf(const TPDFObject* v) {
  return v && v->Kind() == TPDFKind::Name ? static_cast<const TPDFName*>(v) : nullptr;
}

// The /CFM names of ISO 32000-1, Table 25, and /AESV3 of ISO 32000-2.
bool MethodOfCFM(std::string_view cfm, TPDFCryptMethod& method) {
  // For any other name this leaves method untouched and returns false, so ReadCryptFilters drops
  // that filter.
  if (cfm == pdfkey::kNone)
    method = TPDFCryptMethod::None;
  else if (cfm == pdfkey::kV2)
    method = TPDFCryptMethod::RC4;
  else if (cfm == pdfkey::kAESV2)
    method = TPDFCryptMethod::AESV2;
  else if (cfm == pdfkey::kAESV3)
    method = TPDFCryptMethod::AESV3;
  else return false;
  return true;
}

// Version 4 has RC4 and AES-128, version 5 AES-256 only: a key of one cannot serve the other.
bool MethodFitsVersion(TPDFCryptMethod method, int32_t version) {
  // Example: /AESV3 under /V 4 fails, and /V2 or /AESV2 under /V 5 fails; /None fits either
  // version.
  if (method == TPDFCryptMethod::None) return true;
  return version == 5 ? method == TPDFCryptMethod::AESV3 : method != TPDFCryptMethod::AESV3;
}

bool IsXRefStream(const TPDFObject* v) {
  const TPDFStream* stream = v && v->Kind() == TPDFKind::Stream ? static_cast<const TPDFStream*>(v) : nullptr;
  return stream && stream->Dict->GetType() == pdfkey::kXRef;
}

// Gathers only the references written inside obj and does not follow them, so the caller decides
// which to visit. Deeper than kMaxWalkNesting, the rest of a branch is skipped without notice.
void CollectReferences(TPDFObject* obj, std::vector<const TPDFIndRef*>& refs, int depth) {
  if (!obj || depth > kMaxWalkNesting) return;
  switch (obj->Kind()) {
    case TPDFKind::IndRef:
      refs.push_back(static_cast<const TPDFIndRef*>(obj));
      break;
    case TPDFKind::Array:
      for (TPDFObject* item : static_cast<TPDFArray*>(obj)->Items()) CollectReferences(item, refs, depth + 1);
      break;
    case TPDFKind::Dictionary:
      for (const auto& entry : static_cast<TPDFDictionary*>(obj)->Entries()) CollectReferences(entry.second, refs, depth + 1);
      break;
    case TPDFKind::Stream:
      CollectReferences(static_cast<TPDFStream*>(obj)->Dict, refs, depth + 1);
      break;
    default:
      break;
  }
}

}  // namespace

// Clears the base flags and everything derived from a password, including the cached AES cipher,
// so the next State rereads /Encrypt from scratch.
void TPDFStandardSecurity::Reset() {
  TPDFSecurityHandler::Reset();
  Record = {};
  Keys = {};
  AcceptedPassword.clear();
  KeyInUse.clear();
  KeyKnown_ = false;
  FileCipher_.reset();
  EncryptNum_ = -1;
  EncryptGen_ = 0;
}

// Unlike Reset, this keeps the accepted password, the key in use and the cipher; only the record
// is marked to be reread.
void TPDFStandardSecurity::Invalidate() {
  TPDFSecurityHandler::Invalidate();
  Record.Loaded = false;
}

// Version stays 0 unless ReadSecurity reached its end, so any /Encrypt it gave up on reports
// Unhandled.
TPDFSecurityState TPDFStandardSecurity::State(TPDFDocument& doc) {
  if (!Record.Loaded) ReadSecurity(doc);
  if (!Record.HasEncryptDict) return TPDFSecurityState::None;
  return Record.Version != 0 ? TPDFSecurityState::Handled : TPDFSecurityState::Unhandled;
}

// The record is wiped first so that no field of an earlier /Encrypt survives. Every early return
// leaves Version 0 with HasEncryptDict set, which State turns into Unhandled.
void TPDFStandardSecurity::ReadSecurity(TPDFDocument& doc) {
  Record = {};
  Record.Loaded = true;
  Loaded_ = true;
  HasEncryptDict_ = false;
  EncryptNum_ = -1;
  EncryptGen_ = 0;
  TPDFDictionary* trailer = doc.Trailer();
  TPDFObject* value = trailer ? trailer->GetValue(pdfkey::kEncrypt, false) : nullptr;
  Record.HasEncryptDict = HasEncryptDict_ = value != nullptr;
  // Only an indirect /Encrypt sets EncryptNum_; a direct one keeps -1.
  if (value && value->Kind() == TPDFKind::IndRef) {
    const auto* ref = static_cast<const TPDFIndRef*>(value);
    EncryptNum_ = ref->RefNum;
    EncryptGen_ = ref->RefGen;
    // Read as stored: the encryption dictionary's strings are never encrypted.
    TPDFIndObj* slot = doc.FindObject(ref->RefNum, ref->RefGen);
    value = slot ? slot->GetValue() : nullptr;
  }
  const TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  if (!dict) return;
  if (const TPDFName* filter = NameOf(dict->GetValue(pdfkey::kFilter, false))) Record.FilterName = filter->Value;
  const int32_t v = RoundedNumber(dict->GetValue(pdfkey::kEncryptV, false));
  const int32_t r = RoundedNumber(dict->GetValue(pdfkey::kEncryptR, false));
  if (Record.FilterName != pdfkey::kStandard) return;
  // Accepted pairs are /V 1 or 2 with /R 2 or 3, /V 4 with /R 4, and /V 5 with /R 5 or 6. For
  // example, /V 4 with /R 3 is rejected.
  const bool rc4 = (v == 1 || v == 2) && (r == 2 || r == 3);
  const bool filters = (v == 4 && r == 4) || (v == 5 && (r == 5 || r == 6));
  if (!rc4 && !filters) return;
  // Only /V 2 reads /Length here, unchecked; /V 1 is fixed at 40. The crypt-filter versions
  // overwrite this below.
  int32_t keyBits = v == 2 ? RoundedNumber(dict->GetValue(pdfkey::kEncryptLength, false)) : 40;
  if (filters) {
    if (!ReadCryptFilters(*dict)) return;
    const TPDFObject* metadata = dict->GetValue(pdfkey::kEncryptMetadata, false);
    if (metadata && metadata->Kind() == TPDFKind::Boolean)
      Record.Filters.EncryptMetadata = static_cast<const TPDFBoolean*>(metadata)->Value;
    Record.OE = StringBytes(dict->GetValue(pdfkey::kOE, false));
    Record.UE = StringBytes(dict->GetValue(pdfkey::kUE, false));
    Record.Perms = StringBytes(dict->GetValue(pdfkey::kPerms, false));
    // AES-128 keys are 16 bytes whatever /Length says; RC4 crypt filters use /Length (40 to
    // 128 bits, 128 by default).
    const int32_t length = RoundedNumber(dict->GetValue(pdfkey::kEncryptLength, false));
    // Example: /V 4 with RC4 filters and /Length 100 fails the multiple-of-8 test and becomes 128,
    // while /Length 96 stays 96. Any AES filter gives 128.
    if (v == 5)
      keyBits = 256;
    else if (Record.Filters.UsesAES() || length < 40 || length > 128 || length % 8 != 0)
      keyBits = 128;
    else
      keyBits = length;
  }
  Record.Version = v;
  Record.Revision = r;
  Record.O = StringBytes(dict->GetValue(pdfkey::kEncryptO, false));
  Record.U = StringBytes(dict->GetValue(pdfkey::kEncryptU, false));
  Record.P = RoundedNumber(dict->GetValue(pdfkey::kEncryptP, false));
  Record.KeyBits = keyBits;
}

// A /CF entry is listed by name when its /CFM is missing (taken as None) or known and fits /V;
// other entries are dropped. A /StrF or /StmF that names a dropped entry therefore fails.
bool TPDFStandardSecurity::ReadCryptFilters(const TPDFDictionary& dict) {
  TPDFCryptFilters& f = Record.Filters;
  f.PerStream = true;
  const int32_t version = RoundedNumber(dict.GetValue(pdfkey::kEncryptV, false));
  // Filters of a method this handler has; /StrF or /StmF naming another one (or none in /CF)
  // leaves the document unhandled.
  const TPDFObject* cf = dict.GetValue(pdfkey::kCF, false);
  if (cf && cf->Kind() == TPDFKind::Dictionary) {
    for (const auto& [key, entry] : static_cast<const TPDFDictionary*>(cf)->Entries()) {
      if (!key || !entry || entry->Kind() != TPDFKind::Dictionary) continue;
      const TPDFName* cfm = NameOf(static_cast<const TPDFDictionary*>(entry)->GetValue(pdfkey::kCFM, false));
      TPDFCryptMethod method = TPDFCryptMethod::None;
      if ((!cfm || MethodOfCFM(cfm->Value, method)) && MethodFitsVersion(method, version))
        f.Named.emplace_back(key->Value, method);
    }
  }
  // A missing or non-name /StrF or /StmF counts as /Identity, meaning no encryption for that kind.
  auto methodOf = [&](std::string_view entryName, TPDFCryptMethod& method) {
    const TPDFName* name = NameOf(dict.GetValue(entryName, false));
    const std::string_view filter = name ? std::string_view(name->Value) : pdfkey::kIdentity;
    if (filter == pdfkey::kIdentity) {
      method = TPDFCryptMethod::None;
      return true;
    }
    for (const auto& named : f.Named) {
      if (named.first == filter) {
        method = named.second;
        return true;
      }
    }
    return false;
  };
  return methodOf(pdfkey::kStrF, f.Strings) && methodOf(pdfkey::kStmF, f.Streams);
}

TBytes TPDFStandardSecurity::KeyID(TPDFDocument& doc) const {
  // A missing /ID counts as an empty one, as other readers take it; making one up here would
  // give the document keys nobody else computes.
  TPDFDictionary* trailer = doc.Trailer();
  // Only the first /ID item counts; a non-string first item also gives empty bytes.
  TPDFArray* id = trailer ? trailer->GetArray(pdfkey::kID) : nullptr;
  if (!id || id->Count() == 0) return {};
  return StringBytes(id->ItemResolved(0));
}

// The None case mirrors the base class: only the empty password opens a plain document.
bool TPDFStandardSecurity::CheckUserPassword(TPDFDocument& doc, std::string_view password) {
  switch (State(doc)) {
    case TPDFSecurityState::None: return password.empty();
    case TPDFSecurityState::Unhandled: return false;
    default: return Keys.CheckUserPassword(Record, KeyID(doc), password);
  }
}

bool TPDFStandardSecurity::CheckOwnerPassword(TPDFDocument& doc, std::string_view password) {
  switch (State(doc)) {
    case TPDFSecurityState::None: return password.empty();
    case TPDFSecurityState::Unhandled: return false;
    default: return Keys.CheckOwnerPassword(Record, KeyID(doc), password);
  }
}

// The '!' prefix tells an accepted empty password ("!") apart from none (""). Because of ||, the
// owner check runs only when the user check fails, and Keys.ComputedKey is taken straight after
// whichever check ran last.
bool TPDFStandardSecurity::AcceptPassword(TPDFDocument& doc, std::string_view password) {
  if (CheckUserPassword(doc, password) || CheckOwnerPassword(doc, password)) {
    AcceptedPassword.assign(1, '!');
    AcceptedPassword.append(password);
    KeyInUse = Keys.ComputedKey;
    KeyKnown_ = true;
    return true;
  }
  AcceptedPassword.clear();
  KeyKnown_ = false;
  return false;
}

// The generation must match too, so an object with the same number but another generation is
// crypted normally.
bool TPDFStandardSecurity::IsEncryptObject(const TPDFIndObj& slot) const {
  return slot.ObjNum == EncryptNum_ && slot.GenNum == EncryptGen_;
}

// Nothing happens until a password was accepted; the /Encrypt object and empty slots are also
// skipped. For a key of kKeyBytesR6 bytes, one cipher is built and reused for every object, and it
// is rebuilt only when KeyInUse changes.
void TPDFStandardSecurity::CryptSlot(TPDFIndObj& slot, bool encrypt) {
  if (!KeyKnown_ || IsEncryptObject(slot) || !slot.Value) return;
  // Cross-reference streams are never encrypted (ISO 32000-1, 7.5.8.2).
  if (IsXRefStream(slot.Value)) return;
  if (KeyInUse.size() == kKeyBytesR6 && (!FileCipher_ || FileCipher_->Key() != KeyInUse))
    FileCipher_ = std::make_unique<TPDFAESCipher>(KeyInUse);
  TPDFObjectCrypt crypt(Record.Filters, KeyInUse, slot.ObjNum, slot.GenNum, FileCipher_.get());
  if (encrypt)
    crypt.Encrypt(slot.Value);
  else
    crypt.Decrypt(slot.Value);
}

// State is called first so that a stale record is reread. The key itself comes only from an
// earlier AcceptPassword.
void TPDFStandardSecurity::DecryptObject(TPDFDocument& doc, TPDFIndObj& slot) {
  State(doc);
  CryptSlot(slot, false);
}

void TPDFStandardSecurity::EncryptObject(TPDFDocument& doc, TPDFIndObj& slot) {
  State(doc);
  CryptSlot(slot, true);
}

// Nothing is done unless the document is handled and a password was accepted. References to
// objects that FindObject does not find are ignored.
void TPDFStandardSecurity::DecryptReachable(TPDFDocument& doc, int32_t num, int32_t gen) {
  if (State(doc) != TPDFSecurityState::Handled || !KeyKnown_) return;
  TPDFIndObj* first = doc.FindObject(num, gen);
  if (!first) return;
  // The object itself is walked even when it was decrypted already (reaching a page through
  // its reference decrypts it); what it refers to and is found decrypted is not walked again.
  // An explicit work list: page trees and field trees are deep and may be cyclic; every object
  // is walked at most once.
  std::vector<TPDFIndObj*> work{first};
  std::unordered_set<TPDFIndObj*> walked;
  std::vector<const TPDFIndRef*> refs;
  while (!work.empty()) {
    TPDFIndObj* slot = work.back();
    work.pop_back();
    // A slot pushed twice before it was walked is skipped here the second time.
    if (!walked.insert(slot).second) continue;
    slot->EnsureDecrypted();
    refs.clear();
    CollectReferences(slot->Value, refs, 0);
    for (const TPDFIndRef* ref : refs) {
      TPDFIndObj* next = doc.FindObject(ref->RefNum, ref->RefGen);
      // Filtering on Decrypted stops the walk at objects already done, so a later call from
      // another page does not cross the objects they share again.
      if (next && !next->Decrypted && !walked.count(next)) work.push_back(next);
    }
  }
}

// Returns 0 for documents that are plain or unhandled.
int32_t TPDFStandardSecurity::KeyBits(TPDFDocument& doc) {
  return State(doc) == TPDFSecurityState::Handled ? Record.KeyBits : 0;
}

bool TPDFStandardSecurity::PublicKeyEncryption(TPDFDocument& doc) {
  // /Adobe.PubSec, or another handler that says it uses the public-key formats.
  if (State(doc) != TPDFSecurityState::Unhandled) return false;
  // FilterName is set even when ReadSecurity gave up later, so a /Filter equal to kPubSecHandler
  // is still seen here.
  if (Record.FilterName == pdfkey::kPubSecHandler) return true;
  // /Encrypt is read again, with true as the second argument, because the record keeps no
  // /SubFilter.
  TPDFObject* value = doc.Trailer() ? doc.Trailer()->GetValue(pdfkey::kEncrypt, true) : nullptr;
  const TPDFDictionary* dict = value ? value->AsDictionary() : nullptr;
  const TPDFName* sub = dict ? NameOf(dict->GetValue(pdfkey::kSubFilter, false)) : nullptr;
  return sub && std::string_view(sub->Value).starts_with("adbe.pkcs7.");
}

// A handled document answers from Keys.PermValue, so the permission codes follow whatever the last
// password check left there.
int TPDFStandardSecurity::SecurityInfo(TPDFDocument& doc, int query) {
  const TPDFSecurityState state = State(doc);
  if (state == TPDFSecurityState::None) return UnencryptedInfo(query);
  if (state == TPDFSecurityState::Unhandled) return kInfoNotSupported;
  auto allowed = [this](int32_t bit) { return (Keys.PermValue & bit) ? kInfoAllowed : kInfoDenied; };
  // The extended permissions count for 128-bit RC4 and for the revisions of crypt filters.
  auto allowed128 = [this](int32_t bit) {
    // ?: binds looser than &&, so both tests must hold. Example: a 40-bit revision 2 document is
    // denied queries 7 to 9 whatever its bits say; at revision 4 the bits decide.
    return (Record.KeyBits == 128 || Record.Revision >= 4) && (Keys.PermValue & bit) ? kInfoAllowed : kInfoDenied;
  };
  switch (query) {
    case 0: return kInfoHandled;
    case 1: return CheckUserPassword(doc, "") ? kInfoPasswordNotNeeded : kInfoPasswordNeeded;
    case 2: {
      if (CheckOwnerPassword(doc, "")) return kInfoPasswordNotNeeded;
      // A size above 1 means a non-empty password was accepted; substr starting at 1 drops the
      // '!'.
      if (AcceptedPassword.size() > 1) {
        // Revisions 5 and 6 read up to 127 bytes of UTF-8 themselves.
        const size_t most = Record.Revision >= 5 ? std::string::npos : kPDFPasswordLength;
        const std::string_view accepted = std::string_view(AcceptedPassword).substr(1, most);
        if (CheckOwnerPassword(doc, accepted)) return kInfoPasswordNotNeeded;
      }
      return kInfoPasswordNeeded;
    }
    case 3:
      if (!(Keys.PermValue & kPermBitPrint)) return kInfoDenied;
      // Example: with the print bit set, a 128-bit key and the high-quality bit clear, this gives
      // the low-resolution code. At 40 bits the high-quality bit is not consulted.
      return Record.KeyBits == 40 || (Keys.PermValue & kPermBitPrintHigh) ? kInfoPrintAllowed : kInfoLowResolutionPrint;
    case 4: return allowed(kPermBitModify);
    case 5: return allowed(kPermBitCopy);
    case 6: return allowed(kPermBitAnnotate);
    case 7: return allowed128(kPermBitFillForms);
    case 8: return allowed128(kPermBitExtract);
    case 9: return allowed128(kPermBitAssemble);
    case 10:
      // AES is recognised from the crypt filters, not from KeyBits. AES-128 also has 128 key bits,
      // so this test must come before the RC4 ones.
      if (Record.Filters.UsesAES()) return Record.Version == 5 ? kInfoAES256 : kInfoAES128;
      return Record.KeyBits == 128 ? kInfo128Bit : Record.KeyBits == 40 ? kInfo40Bit : kInfoUnknown;
    default: return kInfoUnknown;
  }
}
