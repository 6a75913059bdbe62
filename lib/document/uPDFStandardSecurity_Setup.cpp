// Whole-document work of the standard security handler: encrypting every object, removing
// the encryption, the document identifier and the encryption fingerprint.
#include <vector>

#include "uPDFDocument.h"
#include "uPDFMD5.h"
#include "uPDFStandardSecurity.h"
#include "uPDFTextUtils.h"

namespace {

// The key lengths a fingerprint may carry: 40 to 128 bits.
constexpr size_t kMinFingerprintKey = kKeyBytes40;
constexpr size_t kMaxFingerprintKey = kKeyBytesMax;

// An /ID text for a document without /ID: an empty first item is what its keys were made with.
constexpr char kEmptyIDText[] = "[<><>]";

TBytes StringBytesOf(const TPDFObject* v) {
  return v && v->Kind() == TPDFKind::String ? static_cast<const TPDFString*>(v)->Value : TBytes();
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
        CryptSlot(*slot);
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
  if (TPDFArray* id = trailer->GetArray("ID")) return id;
  trailer->DeleteKey("ID");
  TPDFStructure& pool = doc.Parser();
  const TBytes digest = NewIDString(doc);
  TPDFArray* id = pool.NewArrayOf({pool.NewString(digest, true), pool.NewString(digest, true)});
  trailer->SetValue("ID", id);
  return id;
}

void TPDFStandardSecurity::SetEncryptDictionary(TPDFDocument& doc, int32_t version, int32_t revision, int32_t keyBits,
                                                bool writeLength, const TBytes& o, const TBytes& u, int32_t p) {
  TPDFStructure& pool = doc.Parser();
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue("Filter", pool.NewName("Standard"));
  dict->SetValue("V", pool.NewNumber(version));
  dict->SetValue("R", pool.NewNumber(revision));
  if (writeLength) dict->SetValue("Length", pool.NewNumber(keyBits));
  dict->SetValue("O", pool.NewString(o, true));
  dict->SetValue("U", pool.NewString(u, true));
  dict->SetValue("P", pool.NewNumber(p));
  doc.Trailer()->DeleteKey("Encrypt");
  TPDFIndObj* slot = doc.AddObject(dict);
  slot->Decrypted = false;  // stored as it is: its strings are never encrypted
  doc.Trailer()->SetValue("Encrypt", pool.NewReference(slot->ObjNum, slot->GenNum));
  Invalidate();
}

// ---- setting up and removing ----

bool TPDFStandardSecurity::SetupEncryption(TPDFDocument& doc, std::string_view owner, std::string_view user,
                                           uint8_t basic, uint8_t extended, bool use128) {
  if (State(doc) != TPDFSecurityState::None) return false;
  Keys.OwnerPassword = TBytes(owner);
  Keys.UserPassword = TBytes(user);
  Keys.PermBasic = basic & 0x0F;
  Keys.PermExtended = extended & 0x0F;
  Keys.SetStrength(use128);
  Keys.ShortP = false;
  Keys.PermissionsFromFlags();
  Keys.WorkO.clear();
  Keys.WorkU.clear();
  TPDFArray* id = EnsureID(doc);
  Keys.ComputeKeys(id->Count() > 0 ? StringBytesOf(id->ItemResolved(0)) : TBytes());
  KeyInUse = Keys.ComputedKey;

  // Large documents keep their encrypted objects' text in a fresh swap file until written.
  bool unload = false;
  if (!doc.SwapFileName().empty()) {
    const std::string name = doc.SwapFileName();
    unload = doc.SetSwapFile(name) && doc.OpenSwapStream();
  }
  EncryptAll(doc, unload);
  if (use128)
    SetEncryptDictionary(doc, 2, 3, 128, true, Keys.WorkO, Keys.WorkU, Keys.PermValue);
  else
    SetEncryptDictionary(doc, 1, 2, 40, false, Keys.WorkO, Keys.WorkU, Keys.PermValue);
  KeyKnown_ = true;
  return true;
}

bool TPDFStandardSecurity::RemoveEncryption(TPDFDocument& doc) {
  if (State(doc) != TPDFSecurityState::Handled || !KeyKnown_) return false;
  DecryptAll(doc);
  TPDFDictionary* trailer = doc.Trailer();
  TPDFObject* value = trailer->GetValue("Encrypt", false);
  if (value && value->Kind() == TPDFKind::IndRef) {
    const int32_t num = static_cast<TPDFIndRef*>(value)->RefNum;
    const int32_t gen = static_cast<TPDFIndRef*>(value)->RefGen;
    trailer->RemoveKey("Encrypt");
    doc.Parser().Release(value);
    TPDFIndObj* slot = doc.FindObject(num, gen);
    TPDFObject* dict = slot ? slot->GetValue() : nullptr;
    if (dict && dict->Kind() == TPDFKind::Dictionary) doc.RemoveObject(num, gen);
  } else {
    trailer->DeleteKey("Encrypt");
  }
  Invalidate();
  return true;
}

// ---- fingerprint ----

std::string TPDFStandardSecurity::GetFingerprint(TPDFDocument& doc) {
  if (State(doc) != TPDFSecurityState::Handled || !KeyKnown_) return {};
  TPDFFingerprint f;
  f.O = Record.O;
  f.U = Record.U;
  f.KeyBits = Record.KeyBits;
  f.P = Record.P;
  f.Version = Record.Version;
  f.Revision = Record.Revision;
  // The /ID the keys were made with, its items resolved; a document without one gets an
  // empty first item, which gives the same keys.
  TPDFArray* id = doc.Trailer()->GetArray("ID");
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
  doc.Trailer()->DeleteKey("ID");
  doc.Trailer()->SetValue("ID", id);

  Keys.ComputedKey = f.Key;
  Keys.WorkO = f.O;
  Keys.WorkU = f.U;
  Keys.DecodePermissions(f.P);
  Keys.Use128 = f.KeyBits != 40;
  KeyInUse = f.Key;
  EncryptAll(doc, false);
  SetEncryptDictionary(doc, f.Version, f.Revision, f.KeyBits, true, f.O, f.U, f.P);
  KeyKnown_ = true;
  return true;
}
