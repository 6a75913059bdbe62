// AES and the SHA-2 digests of the standard security handler (ISO 32000-2, 7.6.3 and 7.6.4),
// over OpenSSL's libcrypto: whole-string calls, bytes in and bytes out. Keys are 16 bytes
// (AES-128) or 32 bytes (AES-256); any other length is a programming error and throws.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

constexpr size_t kAESBlock = 16;

struct evp_cipher_ctx_st;

// AES-CBC with PKCS#5 padding under one key, for many values: the key is set up once, each
// value only starts a new IV (setting a key up costs more than decrypting a short string).
class TPDFAESCipher {
 public:
  // A key of 16 or 32 bytes; other lengths throw.
  explicit TPDFAESCipher(std::string_view key);
  ~TPDFAESCipher();
  TPDFAESCipher(const TPDFAESCipher&) = delete;
  TPDFAESCipher& operator=(const TPDFAESCipher&) = delete;

  const std::string& Key() const { return Key_; }
  // As PDFAESEncryptCBC below.
  std::string Encrypt(std::string_view iv, std::string_view plain);
  // As PDFAESDecryptCBC below, over IV + cipher text in bytes, which becomes the plain text.
  bool DecryptInPlace(std::string& bytes);

 private:
  struct TContextFree {
    void operator()(evp_cipher_ctx_st* ctx) const;
  };
  using TContext = std::unique_ptr<evp_cipher_ctx_st, TContextFree>;
  evp_cipher_ctx_st* Context(bool encrypt);

  std::string Key_;
  TContext Encrypting_;  // made on first use, each with the key's schedule
  TContext Decrypting_;
};

namespace tessoran {

// Raw digests: 32, 48 and 64 bytes.
std::string PDFSHA256(std::string_view data);
std::string PDFSHA384(std::string_view data);
std::string PDFSHA512(std::string_view data);
// HMAC-SHA-256 (RFC 2104), 32 bytes.
std::string PDFHMACSHA256(std::string_view key, std::string_view data);

// AES-CBC with PKCS#5 padding, as PDF strings and streams store it: the 16-byte IV followed by
// the cipher text (ISO 32000-1, 7.6.2).
std::string PDFAESEncryptCBC(std::string_view key, std::string_view iv, std::string_view plain);
// The inverse of PDFAESEncryptCBC over IV + cipher text. False, with plain emptied, when data is
// shorter than two blocks, is not whole blocks, or its padding is wrong (a wrong key or damaged
// data): bad input, never an exception.
bool PDFAESDecryptCBC(std::string_view key, std::string_view data, std::string& plain);

// AES-CBC without padding over whole blocks (the key algorithms of revisions 5 and 6); data
// that is not whole blocks throws.
std::string PDFAESEncryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data);
std::string PDFAESDecryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data);
// AES-ECB without padding over whole blocks (/Perms of revision 6).
std::string PDFAESEncryptECB(std::string_view key, std::string_view data);
std::string PDFAESDecryptECB(std::string_view key, std::string_view data);

// n bytes from the operating system's cryptographically secure source (file keys and salts);
// throws when the source fails.
std::string PDFSecureRandom(size_t n);

}  // namespace tessoran
