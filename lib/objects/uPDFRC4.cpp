/*
 * Keeps the RC4 permutation in S_ and the keystream position in I_ and J_, so data split over
 * several Apply calls is processed as one run would be; RC4 and RC4InPlace build a fresh cipher,
 * so each of their calls starts the keystream over.
 */
#include "uPDFRC4.h"

#include <utility>

using namespace tessoran;

TPDFRC4::TPDFRC4(std::string_view key) {
  for (int i = 0; i < 256; ++i) S_[i] = static_cast<uint8_t>(i);
  if (key.empty()) {
    Identity_ = true;
    return;
  }
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    // Key bytes repeat cyclically over the 256 steps.
    j = static_cast<uint8_t>(j + S_[i] + static_cast<uint8_t>(key[i % key.size()]));
    std::swap(S_[i], S_[j]);
  }
}

void TPDFRC4::Apply(char* data, size_t n) {
  if (Identity_) return;
  uint8_t i = I_, j = J_;
  for (size_t k = 0; k < n; ++k) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + S_[i]);
    std::swap(S_[i], S_[j]);
    data[k] = static_cast<char>(static_cast<uint8_t>(data[k]) ^ S_[static_cast<uint8_t>(S_[i] + S_[j])]);
  }
  I_ = i;
  J_ = j;
}

std::string tessoran::RC4(std::string_view key, std::string_view data) {
  std::string out(data);
  RC4InPlace(key, out);
  return out;
}

void tessoran::RC4InPlace(std::string_view key, std::string& data) {
  if (data.empty()) return;
  TPDFRC4 cipher(key);
  cipher.Apply(data.data(), data.size());
}
