// The AES decryption path under hostile /Encrypt dictionaries and hostile encrypted data. The
// input does not spell a whole PDF file: it picks a record (AES-128 of revision 4 or AES-256 of
// revision 6, both with passwords that open them, or none), the /V and /R written, how short
// /O, /U, /OE, /UE and /Perms are cut, extra dictionary entries, and the encrypted bytes of a
// string and of two streams; a small one-page document is built around them. So the key
// algorithms see short and contradictory entries, and AES sees truncated blocks and wrong
// padding behind keys that are right. Nothing may crash, hang or read out of bounds, and a
// save may fail only when it is refused.
//
// Input: byte 0 the record (bits 0-1: 0 AES-128, 1 AES-256, 2 AES-256 written as revision 5,
// 3 AES-256 under /V 4), bit 2 /EncryptMetadata false; bytes 1 to 5 the lengths /O, /U, /OE,
// /UE and /Perms are cut to (255: kept whole); then, separated by zero bytes, extra /Encrypt
// entries, the string's bytes, the content stream's and the metadata stream's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/document/PdfFixture.h"
#include "uPDFDocument.h"
#include "uPDFFilters.h"
#include "uPDFStandardCrypt.h"

using namespace tessoran;

namespace {

constexpr char kUser[] = "user";
constexpr char kOwner[] = "owner";
constexpr int kQueries = 12;
constexpr size_t kHeaderBytes = 6;
constexpr uint8_t kKeepWhole = 255;

const std::string kID(16, '\x11');

// Records whose passwords open them, made once.
const TPDFEncryption& Record(bool aes256) {
  static const TPDFEncryption r4 = [] {
    TPDFStandardKeys keys;
    keys.SetKind(TPDFEncryptionKind::AES128);
    keys.OwnerPassword = kOwner;
    keys.UserPassword = kUser;
    keys.PermBasic = keys.PermExtended = 15;
    keys.PermissionsFromFlags();
    keys.ComputeKeys(kID);
    TPDFEncryption r;
    r.O = keys.WorkO;
    r.U = keys.WorkU;
    r.P = keys.PermValue;
    return r;
  }();
  static const TPDFEncryption r6 = [] {
    TPDFEncryption r;
    MakeRecordR6(std::string(32, '\x42'), kUser, kOwner, -4, true, r);
    return r;
  }();
  return aes256 ? r6 : r4;
}

std::string Cut(const std::string& value, uint8_t length) {
  return length == kKeepWhole ? value : value.substr(0, length);
}

std::string Stream(std::string_view dict, std::string_view data) {
  return "<< " + std::string(dict) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) +
         "\nendstream";
}

void MustSave(TPDFDocument& doc) {
  if (doc.SaveToString().empty() && doc.SaveRefusal() == TPDFSaveRefusal::None) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int kind = data[0] & 3;
  const bool plainMetadata = data[0] & 4;
  const bool aes256 = kind != 0;
  const TPDFEncryption& record = Record(aes256);

  std::vector<std::string_view> parts;
  std::string_view rest = input.substr(kHeaderBytes);
  for (int i = 0; i < 3; ++i) {
    const size_t zero = rest.find('\0');
    parts.push_back(rest.substr(0, zero));
    rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  }
  parts.push_back(rest);

  const char* version = kind == 3 ? "4" : aes256 ? "5" : "4";
  const char* revision = kind == 2 ? "5" : aes256 ? "6" : "4";
  const char* method = aes256 ? "AESV3" : "AESV2";
  std::string dict = std::string("<< /Filter /Standard /V ") + version + " /R " + revision + " /Length " +
                     (aes256 ? "256" : "128") + " /CF << /StdCF << /CFM /" + method +
                     " /AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF /O " + fixture::HexString(Cut(record.O, data[1])) +
                     " /U " + fixture::HexString(Cut(record.U, data[2])) + " /P " + std::to_string(record.P);
  if (aes256) {
    dict += " /OE " + fixture::HexString(Cut(record.OE, data[3])) + " /UE " + fixture::HexString(Cut(record.UE, data[4])) +
            " /Perms " + fixture::HexString(Cut(record.Perms, data[5]));
  }
  if (plainMetadata) dict += " /EncryptMetadata false";
  dict += " " + std::string(parts[0]) + " >>";

  const std::string file =
      fixture::Classic({{1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>"},
                        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [7 0 R] >>"},
                        {4, Stream("/Filter /FlateDecode", parts[2])},
                        {5, "<< /Title " + fixture::HexString(parts[1]) + " >>"},
                        {6, Stream("/Type /Metadata /Subtype /XML", parts[3])},
                        {7, "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Contents " + fixture::HexString(parts[1]) + " >>"},
                        {8, dict}},
                       "/Root 1 0 R /Info 5 0 R /Encrypt 8 0 R /ID [" + fixture::HexString(kID) + " " + fixture::HexString(kID) + "]")
          .Bytes;

  TPDFDocument doc;
  doc.SetDecodeLimit(size_t(16) << 20);
  doc.DateTextSource = [] { return std::string("D:20240101000000Z"); };
  doc.DayClock = [] { return 45000.5; };
  if (!doc.LoadFromString(file, kUser)) std::abort();  // the file itself is always well formed
  TPDFSecurityHandler& security = doc.Security();
  for (int q = 0; q < kQueries; ++q) security.SecurityInfo(doc, q);
  security.KeyBits(doc);
  doc.SetPassword(kOwner);
  if (TPDFDictionary* info = doc.GetInfoDictionary()) info->GetText("Title");
  for (int n : {4, 6})
    if (TPDFObject* v = doc.LookupIndirect(n, 0); v && v->AsStream()) v->AsStream()->DecodedData();
  for (int i = 0; i < doc.ObjectCount(); ++i) doc.DecryptReachable(doc.ObjectAt(i)->ObjNum, doc.ObjectAt(i)->GenNum);
  MustSave(doc);
  if (doc.SecurityState() == TPDFSecurityState::Handled && doc.PasswordAccepted()) {
    if (doc.BeginChange()) {
      doc.GetInfoDictionary()->SetValue("Subject", doc.Parser().NewString(std::string(parts[1])));
      const std::string saved = doc.SaveToString();
      TPDFDocument again;
      again.SetDecodeLimit(size_t(16) << 20);
      // What was saved with a key that opened it opens again with one of the passwords.
      if (saved.empty() || !again.LoadFromString(saved, kUser)) std::abort();
      if (!again.PasswordAccepted() && again.SetPassword(kOwner) == TPDFPasswordResult::Wrong) std::abort();
    }
    security.GetFingerprint(doc);
    if (security.RemoveEncryption(doc) && doc.SecurityState() != TPDFSecurityState::None) std::abort();
    MustSave(doc);
  }
  return 0;
}
