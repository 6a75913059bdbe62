#include "uPDFCipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace {

struct TContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TContext = std::unique_ptr<EVP_CIPHER_CTX, TContextFree>;

enum class TMode { CBC, ECB };

const EVP_CIPHER* CipherFor(std::string_view key, TMode mode) {
  if (key.size() == 16) return mode == TMode::CBC ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
  if (key.size() == 32) return mode == TMode::CBC ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
  throw std::invalid_argument("AES key of a length other than 16 or 32 bytes");
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

int CheckedLength(size_t n) {
  if (n > static_cast<size_t>(INT_MAX - 2 * kAESBlock)) throw std::length_error("data too long for one AES call");
  return static_cast<int>(n);
}

// One whole-string AES run. False only when decrypting with padding finds the padding wrong.
bool RunAES(bool encrypt, std::string_view key, std::string_view iv, TMode mode, bool padding, std::string_view in,
            std::string& out) {
  const EVP_CIPHER* cipher = CipherFor(key, mode);
  if (mode == TMode::CBC && iv.size() != kAESBlock) throw std::invalid_argument("AES-CBC IV of a length other than 16");
  if (!padding && in.size() % kAESBlock != 0) throw std::invalid_argument("AES data of partial blocks without padding");
  TContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  const unsigned char* ivBytes = mode == TMode::CBC ? Bytes(iv) : nullptr;
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Bytes(key), ivBytes, encrypt ? 1 : 0) != 1)
    throw std::runtime_error("AES set-up failed");
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
  out.resize(in.size() + kAESBlock);
  int n = 0;
  int total = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &n, Bytes(in), CheckedLength(in.size())) != 1) throw std::runtime_error("AES failed");
  total = n;
  if (EVP_CipherFinal_ex(ctx.get(), dst + total, &n) != 1) {
    if (!encrypt && padding) {
      out.clear();
      return false;
    }
    throw std::runtime_error("AES failed");
  }
  out.resize(static_cast<size_t>(total + n));
  return true;
}

std::string Digest(const EVP_MD* md, std::string_view data) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), buf, &n, md, nullptr) != 1) throw std::runtime_error("digest failed");
  return std::string(reinterpret_cast<const char*>(buf), n);
}

}  // namespace

std::string PDFSHA256(std::string_view data) { return Digest(EVP_sha256(), data); }
std::string PDFSHA384(std::string_view data) { return Digest(EVP_sha384(), data); }
std::string PDFSHA512(std::string_view data) { return Digest(EVP_sha512(), data); }

std::string PDFHMACSHA256(std::string_view key, std::string_view data) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), key.data(), CheckedLength(key.size()), Bytes(data), data.size(), buf, &n))
    throw std::runtime_error("HMAC failed");
  return std::string(reinterpret_cast<const char*>(buf), n);
}

std::string PDFAESEncryptCBC(std::string_view key, std::string_view iv, std::string_view plain) {
  std::string cipher;
  RunAES(true, key, iv, TMode::CBC, true, plain, cipher);
  return std::string(iv) + cipher;
}

bool PDFAESDecryptCBC(std::string_view key, std::string_view data, std::string& plain) {
  plain.clear();
  // The IV and at least one block: padding always adds one.
  if (data.size() < 2 * kAESBlock || data.size() % kAESBlock != 0) return false;
  return RunAES(false, key, data.substr(0, kAESBlock), TMode::CBC, true, data.substr(kAESBlock), plain);
}

std::string PDFAESEncryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data) {
  std::string out;
  RunAES(true, key, iv, TMode::CBC, false, data, out);
  return out;
}

std::string PDFAESDecryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data) {
  std::string out;
  RunAES(false, key, iv, TMode::CBC, false, data, out);
  return out;
}

std::string PDFAESEncryptECB(std::string_view key, std::string_view data) {
  std::string out;
  RunAES(true, key, {}, TMode::ECB, false, data, out);
  return out;
}

std::string PDFAESDecryptECB(std::string_view key, std::string_view data) {
  std::string out;
  RunAES(false, key, {}, TMode::ECB, false, data, out);
  return out;
}

std::string PDFSecureRandom(size_t n) {
  std::string out(n, '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), CheckedLength(n)) != 1)
    throw std::runtime_error("no secure random bytes");
  return out;
}
