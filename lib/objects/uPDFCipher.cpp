/*
 * Wraps OpenSSL's libcrypto for the security handler: SHA-2 digests, HMAC-SHA-256, AES in CBC or
 * ECB mode, and secure random bytes. The unpadded calls go through RunAES, which builds a fresh
 * context for each call and rejects partial blocks. Padded CBC goes through TPDFAESCipher, which
 * lazily makes one encrypting and one decrypting context for its key and reuses them. Encrypt
 * restarts its context with each new IV. DecryptInPlace streams the IV and cipher text through the
 * decrypting context with padding off, then checks the PKCS#5 padding itself. CheckedLength guards
 * the lengths handed to OpenSSL as int.
 */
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

// The key length picks the variant (16 bytes gives AES-128, 32 gives AES-256). The constructor
// relies on the throw to reject bad keys.
const EVP_CIPHER* CipherFor(std::string_view key, TMode mode) {
  if (key.size() == 16) return mode == TMode::CBC ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
  if (key.size() == 32) return mode == TMode::CBC ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
  throw std::invalid_argument("AES key of a length other than 16 or 32 bytes");
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Keeps two blocks of room below INT_MAX, so output counts that may run up to a block past the
// input still fit in an int.
int CheckedLength(size_t n) {
  if (n > static_cast<size_t>(INT_MAX - 2 * kAESBlock)) throw std::length_error("data too long for one AES call");
  return static_cast<int>(n);
}

// One whole-string AES run without padding.
std::string RunAES(bool encrypt, std::string_view key, std::string_view iv, TMode mode, std::string_view in) {
  const EVP_CIPHER* cipher = CipherFor(key, mode);
  // ECB takes no IV, so only CBC checks its length, and ECB passes a null IV to OpenSSL.
  if (mode == TMode::CBC && iv.size() != kAESBlock) throw std::invalid_argument("AES-CBC IV of a length other than 16");
  if (in.size() % kAESBlock != 0) throw std::invalid_argument("AES data of partial blocks without padding");
  TContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  const unsigned char* ivBytes = mode == TMode::CBC ? Bytes(iv) : nullptr;
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, Bytes(key), ivBytes, encrypt ? 1 : 0) != 1)
    throw std::runtime_error("AES set-up failed");
  // With padding off the output is exactly the input's size, so out needs no slack and Final adds
  // nothing. The whole-block check above keeps Final from failing.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(in.size(), '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, last = 0;
  if (EVP_CipherUpdate(ctx.get(), dst, &n, Bytes(in), CheckedLength(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), dst + n, &last) != 1)
    throw std::runtime_error("AES failed");
  return out;
}

std::string Digest(const EVP_MD* md, std::string_view data) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), buf, &n, md, nullptr) != 1) throw std::runtime_error("digest failed");
  return std::string(reinterpret_cast<const char*>(buf), n);
}

}  // namespace

std::string tessoran::PDFSHA256(std::string_view data) { return Digest(EVP_sha256(), data); }
std::string tessoran::PDFSHA384(std::string_view data) { return Digest(EVP_sha384(), data); }
std::string tessoran::PDFSHA512(std::string_view data) { return Digest(EVP_sha512(), data); }

std::string tessoran::PDFHMACSHA256(std::string_view key, std::string_view data) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), key.data(), CheckedLength(key.size()), Bytes(data), data.size(), buf, &n))
    throw std::runtime_error("HMAC failed");
  return std::string(reinterpret_cast<const char*>(buf), n);
}

// ---- TPDFAESCipher ----

void TPDFAESCipher::TContextFree::operator()(evp_cipher_ctx_st* ctx) const { EVP_CIPHER_CTX_free(ctx); }

// The key length is checked here only for its throw; the contexts are made on first use.
TPDFAESCipher::TPDFAESCipher(std::string_view key) : Key_(key) { CipherFor(key, TMode::CBC); }

TPDFAESCipher::~TPDFAESCipher() = default;

evp_cipher_ctx_st* TPDFAESCipher::Context(bool encrypt) {
  TContext& ctx = encrypt ? Encrypting_ : Decrypting_;
  if (!ctx) {
    TContext made(EVP_CIPHER_CTX_new());
    if (!made) throw std::bad_alloc();
    // The zero IV is only a placeholder. Encrypt sets a real IV on each call, and decryption never
    // depends on it (see DecryptInPlace).
    const std::string zero(kAESBlock, '\0');
    if (EVP_CipherInit_ex(made.get(), CipherFor(Key_, TMode::CBC), nullptr, Bytes(Key_), Bytes(zero), encrypt ? 1 : 0) != 1)
      throw std::runtime_error("AES set-up failed");
    // Decryption runs without padding on one stream of values; see Decrypt.
    if (!encrypt) EVP_CIPHER_CTX_set_padding(made.get(), 0);
    ctx = std::move(made);
  }
  return ctx.get();
}

std::string TPDFAESCipher::Encrypt(std::string_view iv, std::string_view plain) {
  if (iv.size() != kAESBlock) throw std::invalid_argument("AES-CBC IV of a length other than 16");
  evp_cipher_ctx_st* ctx = Context(true);
  // A new IV on the key set up before (no cipher and no key: both stay).
  if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, Bytes(iv), 1) != 1) throw std::runtime_error("AES failed");
  std::string out(iv);
  // Room for the IV, the plain text and up to one padding block. For example, a 20-byte plain text
  // gets 12 padding bytes, n + last = 32, and out shrinks from 52 to 48 bytes.
  out.resize(kAESBlock + plain.size() + kAESBlock);
  auto* dst = reinterpret_cast<unsigned char*>(out.data()) + kAESBlock;
  int n = 0, last = 0;
  if (EVP_CipherUpdate(ctx, dst, &n, Bytes(plain), CheckedLength(plain.size())) != 1 ||
      EVP_CipherFinal_ex(ctx, dst + n, &last) != 1)
    throw std::runtime_error("AES failed");
  out.resize(kAESBlock + static_cast<size_t>(n + last));
  return out;
}

bool TPDFAESCipher::DecryptInPlace(std::string& bytes) {
  // The IV and at least one block: padding always adds one.
  if (bytes.size() < 2 * kAESBlock || bytes.size() % kAESBlock != 0) {
    bytes.clear();
    return false;
  }
  // In CBC a block decrypts against the block before it, so running the IV through the
  // stream as a block of its own makes it the chaining value of the first real block; its
  // own output is dropped. One context then serves every value without starting again.
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  int n = 0;
  // The chaining value left by the previous value (or the zero IV) only affects the first output
  // block, which is dropped. With padding off no block is held back, so n must equal the whole
  // size.
  if (EVP_CipherUpdate(Context(false), data, &n, data, CheckedLength(bytes.size())) != 1 ||
      static_cast<size_t>(n) != bytes.size())
    throw std::runtime_error("AES failed");
  bytes.erase(0, kAESBlock);
  // PKCS#5: the last byte counts the padding bytes (1 to 16), each of which holds that count.
  const auto pad = static_cast<unsigned char>(bytes.back());
  bool padded = pad >= 1 && pad <= kAESBlock;
  // For example, a last byte of 3 requires the last three bytes to all be 3; those three are then
  // removed. A pad of 0 or above 16 fails at once.
  for (size_t i = 1; padded && i <= pad; ++i) padded = static_cast<unsigned char>(bytes[bytes.size() - i]) == pad;
  if (!padded) {
    bytes.clear();  // a wrong key or damaged data
    return false;
  }
  bytes.resize(bytes.size() - pad);
  return true;
}

// ---- whole-string calls ----

std::string tessoran::PDFAESEncryptCBC(std::string_view key, std::string_view iv, std::string_view plain) {
  // A fresh cipher per call, so the key set-up is paid each time.
  return TPDFAESCipher(key).Encrypt(iv, plain);
}

bool tessoran::PDFAESDecryptCBC(std::string_view key, std::string_view data, std::string& plain) {
  // Works on a copy so data stays intact; on failure DecryptInPlace empties plain.
  plain = std::string(data);
  return TPDFAESCipher(key).DecryptInPlace(plain);
}

std::string tessoran::PDFAESEncryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data) {
  return RunAES(true, key, iv, TMode::CBC, data);
}

std::string tessoran::PDFAESDecryptCBCRaw(std::string_view key, std::string_view iv, std::string_view data) {
  return RunAES(false, key, iv, TMode::CBC, data);
}

std::string tessoran::PDFAESEncryptECB(std::string_view key, std::string_view data) {
  return RunAES(true, key, {}, TMode::ECB, data);
}

std::string tessoran::PDFAESDecryptECB(std::string_view key, std::string_view data) {
  return RunAES(false, key, {}, TMode::ECB, data);
}

std::string tessoran::PDFSecureRandom(size_t n) {
  std::string out(n, '\0');
  // A zero count skips the source and returns an empty string.
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), CheckedLength(n)) != 1)
    throw std::runtime_error("no secure random bytes");
  return out;
}
