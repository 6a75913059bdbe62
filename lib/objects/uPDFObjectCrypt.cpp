/*
 * Encrypts or decrypts, in place, every string and all stream data held directly by one indirect
 * object. The crypt filters choose among RC4, AES with a per-object key, AES with the file key, or
 * nothing. Walk recurses through arrays, dictionaries and stream dictionaries and hands each
 * string or stream body to Crypt. Crypt gets its key from KeyFor and its AES cipher from AESFor.
 * Keys and the cipher are built on first use and kept for the rest of the object, and Position_
 * counts the values encrypted so far so that each gets its own IV.
 */
#include "uPDFObjectCrypt.h"
#include "uPDFNames.h"

#include <stdexcept>

#include "uPDFRC4.h"
#include "uPDFSignatureDict.h"

using namespace tessoran;

namespace {

// Direct objects nest no deeper than the parser allows; anything deeper was built in memory
// by mistake (or is cyclic) and is left alone rather than allowed to exhaust the stack.
constexpr int kMaxCryptNesting = 1024;

// Values are read without resolving references: crypting one object never parses another.
const TPDFName* DirectName(const TPDFObject* v) {
  return v && v->Kind() == TPDFKind::Name ? static_cast<const TPDFName*>(v) : nullptr;
}

// A lone value stands for itself and an array for its first item, so /Filter and /DecodeParms read
// alike in either form; an empty array gives null.
const TPDFObject* FirstItem(const TPDFObject* v) {
  if (!v || v->Kind() != TPDFKind::Array) return v;
  const auto* a = static_cast<const TPDFArray*>(v);
  return a->Count() > 0 ? a->ItemAt(0) : nullptr;
}

// Little-endian whatever the host order: 12 gives the bytes 0C 00 00 00.
void AppendLE32(TBytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Filters_ is a reference, so the RC4-only constructor points it at this default-constructed set,
// which outlives every object.
const TPDFCryptFilters kRC4Filters;

bool IsAES(TPDFCryptMethod method) { return method == TPDFCryptMethod::AESV2 || method == TPDFCryptMethod::AESV3; }

}  // namespace

TPDFObjectCrypt::TPDFObjectCrypt(const TPDFCryptFilters& filters, std::string_view fileKey, int32_t num, int32_t gen,
                                 TPDFAESCipher* fileCipher)
    : Filters_(filters), FileKey_(fileKey), Num_(num), Gen_(gen), FileCipher_(fileCipher) {}

TPDFObjectCrypt::TPDFObjectCrypt(std::string_view rc4ObjectKey)
    : Filters_(kRC4Filters), Num_(0), Gen_(0), RC4Key_(rc4ObjectKey), RC4Ready_(true), FileCipher_(nullptr) {}

// Each key is derived at most once per object, as the Ready flags stop a second derivation. The
// RC4-key constructor sets RC4Ready_, so its given key is never replaced by one derived from its
// empty FileKey_.
const TBytes& TPDFObjectCrypt::KeyFor(TPDFCryptMethod method) {
  switch (method) {
    case TPDFCryptMethod::RC4:
      if (!RC4Ready_) RC4Key_ = PDFObjectKey(FileKey_, Num_, Gen_);
      RC4Ready_ = true;
      return RC4Key_;
    case TPDFCryptMethod::AESV2:
      if (!AESReady_) AESKey_ = PDFObjectKeyAES(FileKey_, Num_, Gen_);
      AESReady_ = true;
      return AESKey_;
    default:
      // AES-256 encrypts every object with the file key itself (ISO 32000-2, 7.6.3.3).
      if (!AESReady_) AESKey_ = TBytes(FileKey_);
      AESReady_ = true;
      return AESKey_;
  }
}

// The shared file cipher is reused only for AES-256 and only when it was set up with this object's
// file key. Otherwise one cipher is built from KeyFor's key and cached for the object's later
// values. A key that is neither 16 nor 32 bytes gives null.
TPDFAESCipher* TPDFObjectCrypt::AESFor(TPDFCryptMethod method) {
  if (method == TPDFCryptMethod::AESV3 && FileCipher_ && FileCipher_->Key() == FileKey_) return FileCipher_;
  if (!OwnCipher_) {
    const TBytes& key = KeyFor(method);
    if (key.size() != 16 && key.size() != 32) return nullptr;
    OwnCipher_ = std::make_unique<TPDFAESCipher>(key);
  }
  return OwnCipher_.get();
}

TPDFCryptMethod TPDFObjectCrypt::StreamMethod(const TPDFStream& stream) const {
  if (!Filters_.PerStream) return Filters_.Streams;
  const TPDFDictionary* dict = stream.Dict;
  const TPDFName* type = DirectName(dict->GetValue(pdfkey::kType));
  if (!Filters_.EncryptMetadata && type && type->Value == pdfkey::kMetadata) return TPDFCryptMethod::None;
  // A /Crypt filter must come first in /Filter (ISO 32000-1, 7.4.10); its parameters name it.
  const TPDFName* first = DirectName(FirstItem(dict->GetValue(pdfkey::kFilter)));
  if (!first || first->Value != pdfkey::kCrypt) return Filters_.Streams;
  const TPDFObject* params = FirstItem(dict->GetValue(pdfkey::kDecodeParms));
  const TPDFName* name =
      params && params->Kind() == TPDFKind::Dictionary
          ? DirectName(static_cast<const TPDFDictionary*>(params)->GetValue(pdfkey::kCryptFilterName))
          : nullptr;
  return Filters_.ByName(name ? std::string_view(name->Value) : pdfkey::kIdentity);
}

// RC4 is its own inverse, so one call serves both directions. The result is false only when
// decryption finds no AES cipher or DecryptInPlace fails.
bool TPDFObjectCrypt::Crypt(TPDFCryptMethod method, bool encrypt, TBytes& bytes) {
  if (method == TPDFCryptMethod::None) return true;
  if (method == TPDFCryptMethod::RC4) {
    RC4InPlace(KeyFor(method), bytes);
    return true;
  }
  TPDFAESCipher* cipher = AESFor(method);
  if (!cipher) {
    // Encryption without a usable key throws rather than leaving the value plain.
    if (encrypt) throw std::invalid_argument("no AES key");
    bytes.clear();  // nothing can decrypt it
    return false;
  }
  if (!encrypt) return cipher->DecryptInPlace(bytes);
  // The IV is the first kAESBlock bytes of an HMAC over number, generation and position as 4-byte
  // little-endian words, then the plain bytes. For object 12 0 and its first value, this material
  // begins 0C 00 00 00 00 00 00 00 00 00 00 00.
  TBytes material;
  AppendLE32(material, static_cast<uint32_t>(Num_));
  AppendLE32(material, static_cast<uint32_t>(Gen_));
  // Position_ advances with each encrypted value, so two equal strings in one object still get
  // different IVs.
  AppendLE32(material, Position_++);
  material += bytes;
  const TBytes iv = PDFHMACSHA256(cipher->Key(), material).substr(0, kAESBlock);
  bytes = cipher->Encrypt(iv, bytes);
  return true;
}

// depth counts nesting from the object given to Decrypt or Encrypt. References are neither strings
// nor containers, so they fall to default and are not followed.
void TPDFObjectCrypt::Walk(TPDFObject* obj, bool encrypt, int depth) {
  if (!obj || depth > kMaxCryptNesting) return;
  switch (obj->Kind()) {
    case TPDFKind::String:
      Crypt(Filters_.Strings, encrypt, static_cast<TPDFString*>(obj)->Value);
      break;
    case TPDFKind::Array:
      for (TPDFObject* item : static_cast<TPDFArray*>(obj)->Items()) Walk(item, encrypt, depth + 1);
      break;
    case TPDFKind::Dictionary: {
      const auto* dict = static_cast<TPDFDictionary*>(obj);
      for (const auto& entry : dict->Entries())
        if (!IsUnencryptedSignatureEntry(*dict, entry.first)) Walk(entry.second, encrypt, depth + 1);
      break;
    }
    case TPDFKind::Stream: {
      auto* stream = static_cast<TPDFStream*>(obj);
      const TPDFCryptMethod method = StreamMethod(*stream);
      if (IsAES(method)) {
        // AES changes the length: /Length follows the data.
        TBytes data = std::move(stream->Data);
        Crypt(method, encrypt, data);
        stream->SetRawData(std::move(data));
      } else {
        // RC4 keeps the length, so /Length stays as it is.
        Crypt(method, encrypt, stream->Data);
      }
      // The dictionary is walked after the data, so StreamMethod has already read its names; Walk
      // never changes names.
      Walk(stream->Dict, encrypt, depth + 1);
      break;
    }
    default:
      break;
  }
}
