// Encrypted documents from arbitrary bytes: open with a password, answer every security query,
// decrypt what every object reaches, take a fingerprint and give it to a blank document,
// remove the encryption, or set encryption up on an unencrypted document and read it back.
// Nothing may crash, hang or read out of bounds, and a save may fail only when it is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uPDFDocument.h"
#include "uPDFFilters.h"

using namespace tessoran;

constexpr int32_t kFuzzMaxObjectNumber = 100000;
constexpr int kQueries = 12;

namespace {

void MustSave(TPDFDocument& doc) {
  if (doc.SaveToString().empty() && doc.SaveRefusal() == TPDFSaveRefusal::None) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPDFDocument doc;
  doc.SetDecodeLimit(size_t(16) << 20);
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  doc.DayClock = [] { return 45000.5; };
  if (!doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size), "user")) return 0;
  if (doc.HighestObjectNumber() > kFuzzMaxObjectNumber) return 0;
  TPDFSecurityHandler& security = doc.Security();
  for (int q = 0; q < kQueries; ++q) security.SecurityInfo(doc, q);
  doc.SetPassword("owner");
  MustSave(doc);
  switch (doc.SecurityState()) {
    case TPDFSecurityState::Handled: {
      for (int i = 0; i < doc.ObjectCount(); ++i) doc.DecryptReachable(doc.ObjectAt(i)->ObjNum, doc.ObjectAt(i)->GenNum);
      const std::string fingerprint = security.GetFingerprint(doc);
      if (!fingerprint.empty()) {
        TPDFDocument blank;
        blank.SetDecodeLimit(size_t(16) << 20);
        blank.DayClock = doc.DayClock;
        blank.InitNewDocument();
        if (!blank.Security().ApplyFingerprint(blank, fingerprint)) std::abort();
        MustSave(blank);
      }
      if (security.RemoveEncryption(doc) && doc.SecurityState() != TPDFSecurityState::None) std::abort();
      MustSave(doc);
      break;
    }
    case TPDFSecurityState::None:
      if (!security.SetupEncryption(doc, "owner", "user", 15, 15, static_cast<TPDFEncryptionKind>(size % 4))) std::abort();
      MustSave(doc);
      if (doc.ReloadThroughMemory(true) && doc.SetPassword("user") == TPDFPasswordResult::Wrong) std::abort();
      MustSave(doc);
      break;
    default:
      doc.ParseAll();
      MustSave(doc);
      break;
  }
  return 0;
}
