// Encryption and decryption of the strings and stream data of one indirect object, with the
// methods a record's crypt filters give (ISO 32000-1, 7.6.2 and 7.6.5): RC4 as for versions 1
// and 2, AES-128 with per-object keys, AES-256 with the file key itself, or nothing.
//
// AES data is the 16-byte IV followed by the cipher text with PKCS#5 padding. Data that does
// not decrypt (truncated blocks, wrong padding: a wrong key or damage) is bad input and reads
// as empty. Encryption takes its IV from an HMAC of the key, the object, the position of the
// value in it and the plain bytes: unpredictable without the key, and the same plain object
// gives the same bytes, so saving a document twice gives the same file. The /Contents of a
// signature dictionary is never encrypted (ISO 32000-1, 7.6.1) and stays as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "uPDFCipher.h"
#include "uPDFStandardCrypt.h"
#include "uPDFStructure.h"

class TPDFObjectCrypt {
 public:
  // fileCipher, when given, is an AES-256 cipher set up with the file key, which every object
  // of revision 5 and 6 shares (kept by the caller, it spares a key set-up per object).
  TPDFObjectCrypt(const TPDFCryptFilters& filters, std::string_view fileKey, int32_t num, int32_t gen,
                  TPDFAESCipher* fileCipher = nullptr);
  // RC4 for strings and streams alike with a ready object key (versions 1 and 2).
  explicit TPDFObjectCrypt(std::string_view rc4ObjectKey);

  // In place: every string and all stream data of obj and of the direct objects it holds
  // (references name objects with keys of their own).
  void Decrypt(TPDFObject* obj) { Walk(obj, false, 0); }
  void Encrypt(TPDFObject* obj) { Walk(obj, true, 0); }

  // The method the stream's data is crypted with: the stream method, unless (versions 4 and
  // 5) the stream names its own crypt filter first in /Filter or is metadata the record keeps
  // unencrypted.
  TPDFCryptMethod StreamMethod(const TPDFStream& stream) const;

 private:
  void Walk(TPDFObject* obj, bool encrypt, int depth);
  // Crypts bytes in place; false when AES data does not decrypt (bytes is then empty).
  bool Crypt(TPDFCryptMethod method, bool encrypt, TBytes& bytes);
  const TBytes& KeyFor(TPDFCryptMethod method);
  // The cipher of the method's key; nothing when that key cannot be an AES key.
  TPDFAESCipher* AESFor(TPDFCryptMethod method);

  const TPDFCryptFilters& Filters_;
  std::string_view FileKey_;
  int32_t Num_;
  int32_t Gen_;
  uint32_t Position_ = 0;  // values encrypted so far, for the IV
  TBytes RC4Key_;
  TBytes AESKey_;  // one object never mixes AES-128 and AES-256
  bool RC4Ready_ = false;
  bool AESReady_ = false;
  TPDFAESCipher* FileCipher_;
  std::unique_ptr<TPDFAESCipher> OwnCipher_;
};
