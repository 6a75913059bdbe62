// Incremental updates: the source bytes stay a prefix of the output, only what changed is
// appended, and the section written is of the source's newest kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorpusTruth.h"
#include "PdfFixture.h"
#include "TestSupport.h"
#include "uPDFDocument.h"

namespace {

// A file whose only cross-reference data is a cross-reference stream (W [1 2 1], no filter).
std::string XRefStreamFile(const std::vector<fixture::TObject>& objects) {
  std::string bytes = "%PDF-1.5\n";
  std::vector<long> offsets(objects.size() + 2, -1);
  for (const auto& o : objects) {
    offsets[static_cast<size_t>(o.Num)] = static_cast<long>(bytes.size());
    bytes += std::to_string(o.Num) + " 0 obj\n" + o.Body + "\nendobj\n";
  }
  const int self = static_cast<int>(objects.size()) + 1;
  const long at = static_cast<long>(bytes.size());
  offsets[static_cast<size_t>(self)] = at;
  std::string data;
  for (int n = 0; n <= self; ++n) {
    const long off = offsets[static_cast<size_t>(n)];
    data += off < 0 ? std::string("\0\0\0\xFF", 4) : std::string{'\1', static_cast<char>(off >> 8), static_cast<char>(off & 0xFF), '\0'};
  }
  bytes += std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(self + 1) +
           " /W [1 2 1] /Root 1 0 R /Info 5 0 R /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return bytes;
}

// Loads bytes, sets the title, writes an incremental update.
std::string RetitledUpdate(const std::string& source, const std::string& title, std::string_view password = {}) {
  TPDFDocument doc;
  EXPECT_TRUE(doc.LoadFromString(source, password));
  doc.SetInfoString("Title", title);
  return doc.SaveIncrementalToString();
}

std::string Title(const std::string& bytes, std::string_view password = {}) {
  TPDFDocument doc;
  if (!doc.LoadFromString(bytes, password) || doc.Repaired()) return "(unreadable)";
  TPDFIndObj* info = doc.GetInfoObject();
  if (!info) return "";
  info->EnsureDecrypted();
  return info->GetValue()->AsDictionary()->GetText("Title");
}

TEST(IncrementalTest, ClassicSourceGetsATableUpdate) {
  const fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R /ID [<AA> <BB>]");
  const std::string out = RetitledUpdate(b.Bytes, "New title");
  ASSERT_GT(out.size(), b.Bytes.size());
  EXPECT_EQ(out.substr(0, b.Bytes.size()), b.Bytes);
  const std::string update = out.substr(b.Bytes.size());
  // Only the information dictionary: the page tree was read but not changed.
  EXPECT_EQ(update.rfind("5 0 obj", 0), 0u) << update;
  EXPECT_EQ(update.find(" 0 obj", 8), std::string::npos) << update;
  EXPECT_NE(update.find("xref\n0 1\n0000000000 65535 f \n5 1\n"), std::string::npos) << update;
  EXPECT_NE(update.find("/Prev " + std::to_string(b.XRefOffset)), std::string::npos) << update;
  EXPECT_NE(update.find("<BB>", update.find("trailer")), std::string::npos) << "the /ID stays";
  EXPECT_EQ(Title(out), "New title");
}

TEST(IncrementalTest, CrossReferenceStreamSourceGetsAStreamUpdate) {
  const std::string source = XRefStreamFile(fixture::OnePage());
  ASSERT_EQ(Title(source), "Old title");
  const std::string out = RetitledUpdate(source, "Streamed");
  EXPECT_EQ(out.substr(0, source.size()), source);
  const std::string update = out.substr(source.size());
  EXPECT_NE(update.find("/Type /XRef"), std::string::npos) << update;
  EXPECT_EQ(update.find("trailer"), std::string::npos) << update;
  EXPECT_NE(update.find("/Prev " + std::to_string(source.find("6 0 obj"))), std::string::npos) << update;
  EXPECT_EQ(Title(out), "Streamed");
  // A second update on top of the first.
  const std::string twice = RetitledUpdate(out, "Again");
  EXPECT_EQ(twice.substr(0, out.size()), out);
  EXPECT_EQ(Title(twice), "Again");
}

TEST(IncrementalTest, WhatIsWritten) {
  std::vector<fixture::TObject> objects = fixture::OnePage();
  objects.push_back({6, "(kept at generation 3)", 3});
  objects.push_back({7, "(to be removed)"});
  const fixture::TBuilt b = fixture::Classic(objects, "/Root 1 0 R /Info 5 0 R");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  doc.ParseAll();
  EXPECT_TRUE(doc.ChangedObjectNumbers().empty()) << "parsing alone changes nothing";
  static_cast<TPDFString*>(doc.FindObject(6, 3)->GetValue())->Value = "changed";
  doc.RemoveObject(7, 0);
  TPDFIndObj* added = doc.AddObject(doc.Parser().NewString("new"));
  EXPECT_EQ(doc.ChangedObjectNumbers(), (std::vector<int32_t>{6, added->ObjNum}));
  const std::string out = doc.SaveIncrementalToString();
  const std::string update = out.substr(b.Bytes.size());
  EXPECT_NE(update.find("6 3 obj\n(changed)"), std::string::npos) << update;
  // Generation 3 kept in the table; 7 freed with its generation raised, unless reused.
  EXPECT_NE(update.find(" 00003 n \n"), std::string::npos) << update;
  if (added->ObjNum != 7) {
    EXPECT_NE(update.find(" 00001 f \n"), std::string::npos) << update;
  }
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromString(out));
  EXPECT_FALSE(again.Repaired());
  EXPECT_EQ(again.FindObject(6, 3)->GetValue()->ToText(), "(changed)");
}

TEST(IncrementalTest, LineBreakBeforeTheUpdate) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R");
  b.Bytes.pop_back();  // "%%EOF" without its line end
  const std::string out = RetitledUpdate(b.Bytes, "T");
  EXPECT_EQ(out.substr(b.Bytes.size(), 8), "\n5 0 obj");
  EXPECT_EQ(Title(out), "T");
}

TEST(IncrementalTest, Refusals) {
  struct TCase {
    const char* name;
    std::string bytes;  // empty: a new document
  };
  fixture::TBuilt damaged = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R");
  // startxref names no section: the index is rebuilt from a scan.
  damaged.Bytes.replace(damaged.Bytes.rfind(std::to_string(damaged.XRefOffset)), std::to_string(damaged.XRefOffset).size(), "12");
  const TCase cases[] = {{"new document", ""}, {"repaired", damaged.Bytes}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    if (c.bytes.empty())
      doc.InitNewDocument();
    else
      ASSERT_TRUE(doc.LoadFromString(c.bytes));
    EXPECT_FALSE(doc.IncrementalRefusal().empty());
    EXPECT_TRUE(doc.SaveIncrementalToString().empty());
    EXPECT_FALSE(doc.FailureReason().empty());
  }
}

// Encrypted corpus files: what is appended is encrypted with the file's key, and the file
// reads back with its password.
TEST(IncrementalTest, EncryptedSourcesAppendEncryptedObjects) {
  REQUIRE_CORPUS();
  int tried = 0;
  for (const auto& row : testsupport::CorpusManifest()) {
    if (!row.Has("encrypted") || !row.Has("derived")) continue;
    const std::string source = testsupport::ReadFileBytes(testsupport::CorpusDir() / row.File);
    TPDFDocument doc;
    if (!doc.LoadFromString(source, row.UserPassword()) || !doc.PasswordAccepted() || doc.Repaired()) continue;
    SCOPED_TRACE(row.File);
    const std::string title = "Plain title marker";
    const std::string out = RetitledUpdate(source, title, row.UserPassword());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.substr(0, source.size()), source);
    EXPECT_EQ(out.find(title, source.size()), std::string::npos) << "written in plain text";
    EXPECT_EQ(Title(out, row.UserPassword()), title);
    ++tried;
  }
  EXPECT_GT(tried, 0);
}

// A file large enough to be mapped rather than read: the update written to another file and
// onto the file itself begins with the file's bytes, and the document still reads its own
// objects after the file was replaced under it.
TEST(IncrementalTest, UpdatesOfAMappedFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tessoran-mapped-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<fixture::TObject> objects = fixture::OnePage();
  const std::string filler(6 << 20, 'x');
  objects.push_back({6, "<< /Length " + std::to_string(filler.size()) + " >>\nstream\n" + filler + "\nendstream"});
  const std::string source = fixture::Classic(objects, "/Root 1 0 R /Info 5 0 R").Bytes;
  const fs::path in = dir / "in.pdf", out = dir / "out.pdf";
  testsupport::WriteFileBytes(in, source);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(in.string()));
  doc.SetInfoString("Title", "Mapped");
  ASSERT_TRUE(doc.SaveIncrementalToFile(out.string())) << doc.FailureReason();
  const std::string copied = testsupport::ReadFileBytes(out);
  ASSERT_GT(copied.size(), source.size());
  EXPECT_EQ(copied.compare(0, source.size(), source), 0);
  EXPECT_EQ(Title(copied), "Mapped");
  // Onto the file it was loaded from: replaced by rename, so the mapping keeps the old bytes.
  ASSERT_TRUE(doc.SaveIncrementalToFile(in.string())) << doc.FailureReason();
  EXPECT_EQ(testsupport::ReadFileBytes(in), copied);
  TPDFIndObj* stream = doc.FindObject(6, 0);
  ASSERT_NE(stream, nullptr);
  TPDFStream* value = stream->GetValue() ? stream->GetValue()->AsStream() : nullptr;
  ASSERT_NE(value, nullptr);
  TBytes data;
  ASSERT_TRUE(value->DecodeData(data));
  EXPECT_EQ(data, filler);
  fs::remove_all(dir);
}

}  // namespace
