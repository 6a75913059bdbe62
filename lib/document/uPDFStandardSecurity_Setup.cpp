// Whole-document work of the standard security handler: encrypting every object, removing
// the encryption, the document identifier and the encryption fingerprint.
#include <cstdlib>
#include <utility>
#include <vector>

#include "uPDFCipher.h"
#include "uPDFDocument.h"
#include "uPDFMD5.h"
#include "uPDFNames.h"
#include "uPDFStandardSecurity.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

namespace {

// The key lengths a fingerprint may carry: 40 to 128 bits.
constexpr size_t kMinFingerprintKey = kKeyBytes40;
constexpr size_t kMaxFingerprintKey = kKeyBytesMax;

// An /ID text for a document without /ID: an empty first item is what its keys were made with.
constexpr char kEmptyIDText[] = "[<><>]";

TBytes StringBytesOf(const TPDFObject* v) {
  return v && v->Kind() == TPDFKind::String ? static_cast<const TPDFString*>(v)->Value : TBytes();
}

// The header versions that introduced AES-128 and AES-256 (the latter as Adobe's extension
// level 8 of PDF 1.7).
constexpr char kAES128Version[] = "1.6";
constexpr char kAES256Version[] = "1.7";
constexpr int kAES256ExtensionLevel = 8;

TPDFCryptFilters FiltersOf(TPDFEncryptionKind kind) {
  TPDFCryptFilters f;
  if (kind == TPDFEncryptionKind::RC4_40 || kind == TPDFEncryptionKind::RC4_128) return f;
  const TPDFCryptMethod method = kind == TPDFEncryptionKind::AES128 ? TPDFCryptMethod::AESV2 : TPDFCryptMethod::AESV3;
  f.Strings = f.Streams = method;
  f.PerStream = true;
  f.Named = {{TBytes(pdfkey::kStdCF), method}};
  return f;
}

std::string_view CFMName(TPDFCryptMethod method) {
  switch (method) {
    case TPDFCryptMethod::RC4: return pdfkey::kV2;
    case TPDFCryptMethod::AESV2: return pdfkey::kAESV2;
    case TPDFCryptMethod::AESV3: return pdfkey::kAESV3;
    default: return pdfkey::kNone;
  }
}

// Compares version texts such as "1.4" and "1.10" number by number.
bool VersionBelow(const std::string& version, std::string_view wanted) {
  const auto parts = [](std::string_view v) {
    const size_t dot = v.find('.');
    const int major = std::atoi(std::string(v.substr(0, dot)).c_str());
    const int minor = dot == std::string_view::npos ? 0 : std::atoi(std::string(v.substr(dot + 1)).c_str());
    return std::pair(major, minor);
  };
  return parts(version) < parts(wanted);
}

void RaiseVersion(TPDFDocument& doc, TPDFEncryptionKind kind) {
  if (kind == TPDFEncryptionKind::AES128) {
    if (VersionBelow(doc.Version, kAES128Version)) doc.Version = kAES128Version;
    return;
  }
  if (kind != TPDFEncryptionKind::AES256) return;
  if (VersionBelow(doc.Version, kAES256Version)) doc.Version = kAES256Version;
  // A 1.7 file says that it uses AES-256 in the catalog's /Extensions (a 2.0 file need not).
  if (!VersionBelow(doc.Version, "2.0")) return;
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* catalog = doc.GetCatalog();
  TPDFDictionary* extensions = catalog->GetDictionary(pdfkey::kExtensions);
  if (!extensions) {
    extensions = pool.NewDictionary();
    catalog->SetValue(pdfkey::kExtensions, extensions);
  }
  TPDFDictionary* adobe = pool.NewDictionary();
  adobe->SetValue(pdfkey::kBaseVersion, pool.NewName(kAES256Version));
  adobe->SetValue(pdfkey::kExtensionLevel, pool.NewNumber(kAES256ExtensionLevel));
  extensions->DeleteKey(pdfkey::kADBE);
  extensions->SetValue(pdfkey::kADBE, adobe);
}

}  // namespace

// ---- crypting every object ----

void TPDFStandardSecurity::DecryptAll(TPDFDocument& doc) {
  for (int i = 0; i < doc.ObjectCount(); ++i) {
    try {
      doc.ObjectAt(i)->EnsureDecrypted();
    } catch (...) {
      // This object stays as it is; the others are still decrypted.
    }
  }
}

void TPDFStandardSecurity::EncryptAll(TPDFDocument& doc, bool unload) {
  // Members of object streams are read out of their containers while those are still plain.
  for (int i = 0; i < doc.ObjectCount(); ++i) {
    TPDFIndObj* slot = doc.ObjectAt(i);
    if (slot->Compressed && !slot->Parsed && !slot->Unloaded) {
      try {
        slot->GetValue();
      } catch (...) {
      }
    }
  }
  const bool known = KeyKnown_;
  KeyKnown_ = true;
  for (int i = 0; i < doc.ObjectCount(); ++i) {
    TPDFIndObj* slot = doc.ObjectAt(i);
    try {
      slot->GetValue();
      if (unload) {
        // Held as encrypted text until the document is written and read back.
        CryptSlot(*slot, true);
        slot->Decrypted = false;
        slot->Unload();
      } else {
        // Kept plain in memory, where other parts of the library hold its values; the writer
        // encrypts what it writes.
        slot->Decrypted = true;
      }
    } catch (...) {
      // This object stays as it is; the others are still encrypted.
    }
  }
  KeyKnown_ = known;
}

void TPDFStandardSecurity::CryptAllObjects(TPDFDocument& doc, bool unload) {
  if (State(doc) == TPDFSecurityState::Handled)
    DecryptAll(doc);
  else if (State(doc) == TPDFSecurityState::None)
    EncryptAll(doc, unload);
}

// ---- identifier ----

TBytes TPDFStandardSecurity::NewIDString(TPDFDocument& doc) const {
  return MD5Digest(DateTimeNumberText(doc.DayClock ? doc.DayClock() : DateTimeNumberNow()));
}

TPDFArray* TPDFStandardSecurity::EnsureID(TPDFDocument& doc) {
  TPDFDictionary* trailer = doc.Trailer();
  if (TPDFArray* id = trailer->GetArray(pdfkey::kID)) return id;
  trailer->DeleteKey(pdfkey::kID);
  TPDFStructure& pool = doc.Parser();
  const TBytes digest = NewIDString(doc);
  TPDFArray* id = pool.NewArrayOf({pool.NewString(digest, true), pool.NewString(digest, true)});
  trailer->SetValue(pdfkey::kID, id);
  return id;
}

void TPDFStandardSecurity::SetEncryptDictionary(TPDFDocument& doc, const TPDFEncryption& record, bool writeLength) {
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue(pdfkey::kFilter, pool.NewName(pdfkey::kStandard));
  dict->SetValue(pdfkey::kEncryptV, pool.NewNumber(record.Version));
  dict->SetValue(pdfkey::kEncryptR, pool.NewNumber(record.Revision));
  if (writeLength) dict->SetValue(pdfkey::kEncryptLength, pool.NewNumber(record.KeyBits));
  if (record.Version >= 4) {
    TPDFDictionary* filter = pool.NewDictionary();
    filter->SetValue(pdfkey::kAuthEvent, pool.NewName(pdfkey::kDocOpen));
    filter->SetValue(pdfkey::kCFM, pool.NewName(CFMName(record.Filters.Streams)));
    filter->SetValue(pdfkey::kEncryptLength, pool.NewNumber(record.KeyBits / 8));  // in bytes here
    TPDFDictionary* filters = pool.NewDictionary();
    filters->SetValue(pdfkey::kStdCF, filter);
    dict->SetValue(pdfkey::kCF, filters);
    dict->SetValue(pdfkey::kStmF, pool.NewName(pdfkey::kStdCF));
    dict->SetValue(pdfkey::kStrF, pool.NewName(pdfkey::kStdCF));
    if (!record.Filters.EncryptMetadata) dict->SetValue(pdfkey::kEncryptMetadata, pool.NewBoolean(false));
  }
  dict->SetValue(pdfkey::kEncryptO, pool.NewString(record.O, true));
  dict->SetValue(pdfkey::kEncryptU, pool.NewString(record.U, true));
  if (record.Version >= 5) {
    dict->SetValue(pdfkey::kOE, pool.NewString(record.OE, true));
    dict->SetValue(pdfkey::kUE, pool.NewString(record.UE, true));
  }
  dict->SetValue(pdfkey::kEncryptP, pool.NewNumber(record.P));
  if (record.Version >= 5) dict->SetValue(pdfkey::kPerms, pool.NewString(record.Perms, true));
  doc.Trailer()->DeleteKey(pdfkey::kEncrypt);
  TPDFIndObj* slot = doc.AddObject(dict);
  slot->Decrypted = false;  // stored as it is: its strings are never encrypted
  doc.Trailer()->SetValue(pdfkey::kEncrypt, pool.NewReference(slot->ObjNum, slot->GenNum));
  Invalidate();
}

// ---- setting up and removing ----

bool TPDFStandardSecurity::SetupEncryption(TPDFDocument& doc, std::string_view owner, std::string_view user,
                                           uint8_t basic, uint8_t extended, TPDFEncryptionKind kind) {
  if (State(doc) != TPDFSecurityState::None) return false;
  Keys.OwnerPassword = TBytes(owner);
  Keys.UserPassword = TBytes(user);
  Keys.PermBasic = basic & 0x0F;
  Keys.PermExtended = extended & 0x0F;
  Keys.SetKind(kind);
  Keys.ShortP = false;
  Keys.PermissionsFromFlags();
  Keys.WorkO.clear();
  Keys.WorkU.clear();
  TPDFArray* id = EnsureID(doc);
  TPDFEncryption made;
  made.Filters = FiltersOf(kind);
  if (kind == TPDFEncryptionKind::AES256) {
    Keys.ComputedKey = PDFSecureRandom(kKeyBytesR6);
    MakeRecordR6(Keys.ComputedKey, user, owner.empty() ? user : owner, Keys.PermValue, true, made);
  } else {
    Keys.ComputeKeys(id->Count() > 0 ? StringBytesOf(id->ItemResolved(0)) : TBytes());
    made.O = Keys.WorkO;
    made.U = Keys.WorkU;
    made.P = Keys.PermValue;
    made.Version = kind == TPDFEncryptionKind::RC4_40 ? 1 : kind == TPDFEncryptionKind::RC4_128 ? 2 : 4;
    made.Revision = kind == TPDFEncryptionKind::RC4_40 ? 2 : kind == TPDFEncryptionKind::RC4_128 ? 3 : 4;
    made.KeyBits = kind == TPDFEncryptionKind::RC4_40 ? 40 : 128;
  }
  KeyInUse = Keys.ComputedKey;
  // The objects are crypted with the filters of the dictionary written below.
  Record.Filters = made.Filters;
  // Before the catalog may become encrypted text.
  RaiseVersion(doc, kind);

  // Large documents keep their encrypted objects' text in a fresh swap file until written.
  bool unload = false;
  if (!doc.SwapFileName().empty()) {
    const std::string name = doc.SwapFileName();
    unload = doc.SetSwapFile(name) && doc.OpenSwapStream();
  }
  EncryptAll(doc, unload);
  SetEncryptDictionary(doc, made, kind != TPDFEncryptionKind::RC4_40);
  KeyKnown_ = true;
  return true;
}

bool TPDFStandardSecurity::RemoveEncryption(TPDFDocument& doc) {
  if (State(doc) != TPDFSecurityState::Handled || !KeyKnown_) return false;
  DecryptAll(doc);
  TPDFDictionary* trailer = doc.Trailer();
  TPDFObject* value = trailer->GetValue(pdfkey::kEncrypt, false);
  if (value && value->Kind() == TPDFKind::IndRef) {
    const int32_t num = static_cast<TPDFIndRef*>(value)->RefNum;
    const int32_t gen = static_cast<TPDFIndRef*>(value)->RefGen;
    trailer->RemoveKey(pdfkey::kEncrypt);
    doc.Parser().Release(value);
    TPDFIndObj* slot = doc.FindObject(num, gen);
    TPDFObject* dict = slot ? slot->GetValue() : nullptr;
    if (dict && dict->Kind() == TPDFKind::Dictionary) doc.RemoveObject(num, gen);
  } else {
    trailer->DeleteKey(pdfkey::kEncrypt);
  }
  Invalidate();
  return true;
}

// ---- fingerprint ----

std::string TPDFStandardSecurity::GetFingerprint(TPDFDocument& doc) {
  if (State(doc) != TPDFSecurityState::Handled || !KeyKnown_) return {};
  // The text carries O, U and P only: documents of crypt filters could not be made again.
  if (Record.Version >= 4) return {};
  TPDFFingerprint f;
  f.O = Record.O;
  f.U = Record.U;
  f.KeyBits = Record.KeyBits;
  f.P = Record.P;
  f.Version = Record.Version;
  f.Revision = Record.Revision;
  // The /ID the keys were made with, its items resolved; a document without one gets an
  // empty first item, which gives the same keys.
  TPDFArray* id = doc.Trailer()->GetArray(pdfkey::kID);
  if (id && id->Count() > 0) {
    f.IDText.assign(1, '[');
    for (int i = 0; i < id->Count(); ++i) {
      if (TPDFObject* item = id->ItemResolved(i)) item->AppendText(f.IDText);
    }
    f.IDText.push_back(']');
  } else {
    f.IDText = kEmptyIDText;
  }
  f.Key = KeyInUse;
  return EncodeFingerprint(f);
}

bool TPDFStandardSecurity::ApplyFingerprint(TPDFDocument& doc, std::string_view text) {
  if (State(doc) != TPDFSecurityState::None) return false;
  TPDFFingerprint f;
  if (!DecodeFingerprint(text, f)) return false;
  // Only parameters this handler can write and read back.
  if ((f.Version != 1 && f.Version != 2) || (f.Revision != 2 && f.Revision != 3) ||
      f.Key.size() < kMinFingerprintKey || f.Key.size() > kMaxFingerprintKey)
    return false;
  TPDFStructure& pool = doc.Parser();
  TPDFObject* parsed = pool.Parse(f.IDText);
  TPDFArray* id = parsed ? parsed->AsArray() : nullptr;
  if (!id || id->Count() == 0) {
    if (parsed) parsed->ReleaseTree();
    return false;
  }
  // The first item is what the passwords depend on; the second names this document.
  if (id->Count() == 2) id->SetItem(1, pool.NewString(NewIDString(doc), true));
  doc.Trailer()->DeleteKey(pdfkey::kID);
  doc.Trailer()->SetValue(pdfkey::kID, id);

  Keys.ComputedKey = f.Key;
  Keys.WorkO = f.O;
  Keys.WorkU = f.U;
  Keys.DecodePermissions(f.P);
  Keys.Use128 = f.KeyBits != 40;
  KeyInUse = f.Key;
  TPDFEncryption made;
  made.Version = f.Version;
  made.Revision = f.Revision;
  made.KeyBits = f.KeyBits;
  made.O = f.O;
  made.U = f.U;
  made.P = f.P;
  Record.Filters = made.Filters;
  EncryptAll(doc, false);
  SetEncryptDictionary(doc, made, true);
  KeyKnown_ = true;
  return true;
}
