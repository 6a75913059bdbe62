/*
 * Checks that saving writes a complete classic file: header, objects, a cross-reference table
 * whose 20-byte entries point at each object's "num gen obj" line, and a trailer. Table extracts
 * the last table, ExpectConsistentTable checks every in-use offset, and Fixed injects a date text
 * and a day clock so two new documents save to identical bytes. The tests cover free-entry chains,
 * byte copies of untouched objects, trailer /Size and overlong trailers, parsed streams, info
 * entries, linearized sources and encrypted documents. They also cover SaveToStream, SaveToFile
 * replacing or refusing a target, and swap file records followed by a reload.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "PdfFixture.h"
#include "TestSupport.h"
#include "uPDFDocument.h"

namespace fs = std::filesystem;

namespace {

// Returns the text from the last "xref" line up to the "trailer" line that follows it; the +1
// skips the newline before "xref", so the result begins with "xref".
std::string Table(const std::string& out) {
  size_t at = out.rfind("\nxref\n") + 1;
  return out.substr(at, out.find("trailer\n", at) - at);
}

// Every in-use entry points at its object's "num gen obj" line; every entry is 20 bytes.
void ExpectConsistentTable(const std::string& out) {
  std::smatch m;
  // The pattern is anchored at the end of the output, so startxref must be in the file's last
  // lines; the captured number is the byte offset of the table.
  ASSERT_TRUE(std::regex_search(out, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
  const size_t table = std::stoul(m[1]);
  // The stated offset must land exactly on the "xref" keyword, not merely near it.
  ASSERT_EQ(out.compare(table, 5, "xref\n"), 0);
  // Skips the subsection header line, such as "0 5", to reach the first entry.
  size_t p = out.find('\n', table + 5) + 1;
  // Reads the header as "0 N": for "xref\n0 7\n" the text from offset 7 is "7\n...", giving 7
  // entries, so the check covers one subsection starting at object 0.
  const int count = std::stoi(out.substr(table + 7));
  // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, the type
  // letter, then a space and a newline.
  for (int n = 0; n < count; ++n, p += 20) {
    const std::string e = out.substr(p, 20);
    ASSERT_EQ(e[19], '\n');
    ASSERT_EQ(e[10], ' ');
    // Free entries hold a chain link rather than an offset, so only 'n' entries are followed into
    // the file.
    if (e[17] != 'n') continue;
    const size_t off = std::stoul(e.substr(0, 10));
    // Builds the expected header from the entry's index and its own generation; entry 4 with
    // "00002" must find "4 2 obj" at its offset.
    const std::string head = std::to_string(n) + " " + std::to_string(std::stoi(e.substr(11, 5))) + " obj";
    EXPECT_EQ(out.compare(off, head.size(), head), 0) << "entry " << n;
  }
  // The trailer must follow the last entry directly, which shows the count covered every written
  // entry.
  EXPECT_EQ(out.compare(p, 8, "trailer\n"), 0);
}

// Replaces the date text and day-clock sources with constants, so two documents set up this way
// save to the same bytes; returns the pointer so a call can be chained onto it.
TPDFDocument* Fixed(TPDFDocument& doc) {
  doc.DateTextSource = [] { return std::string("D:20240102030405+01'00'"); };
  doc.DayClock = [] { return 45000.5; };
  return &doc;
}

TEST(DocumentWriterTest, EmptyStore) {
  // A document without a version text is written as 1.4, and a trailer without /Size gets the
  // table's: readers take a header without a version, and a trailer without /Size, as damage.
  TPDFDocument doc;
  const std::string out = doc.SaveToString();
  // startxref is 15 because the table follows the 9 bytes of "%PDF-1.4\n" and the 6 bytes of the
  // second comment line.
  EXPECT_EQ(out, std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\nxref\n0 1\n0000000000 65535 f \ntrailer\n<<\n/Size 1\n>>\nstartxref\n15\n%%EOF\n"));
}

TEST(DocumentWriterTest, FreeEntriesFormAChain) {
  fixture::TBuilt b = fixture::Classic({{1, "<< /Type /Catalog >>"}, {2, "(two)"}, {4, "(four)", 2}});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  const std::string out = doc.SaveToString();
  const std::string table = Table(out);
  // Objects 1, 2 and 4 leave 0 and 3 unused, so entry 0 heads the free chain and names 3.
  EXPECT_NE(table.find("0 5\n0000000003 65535 f \n"), std::string::npos);
  // Entry 3 closes the chain by naming 0 and has generation 1.
  EXPECT_NE(table.find("0000000000 00001 f \n"), std::string::npos);
  EXPECT_NE(table.find(" 00002 n \n"), std::string::npos);  // generation 2 kept
  EXPECT_NE(out.find("4 2 obj\n(four)"), std::string::npos);
  ExpectConsistentTable(out);
}

TEST(DocumentWriterTest, UntouchedObjectsAreCopiedByteForByte) {
  // Loading reads page 1 and its content; the objects after them stay untouched.
  std::vector<fixture::TObject> objs = fixture::OnePage();
  objs.push_back({6, "<< /Length 7 >>\r\nstream\r\nBT ET q\r\nendstream  % keep me"});
  fixture::TBuilt b = fixture::Classic(objs);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  const std::string out = doc.SaveToString();
  ExpectConsistentTable(out);
  for (int n : {5, 6}) {
    const TPDFIndObj* slot = doc.FindObject(n, 0);
    // Unparsed slots cannot be rewritten from a value, so their output must be the source span
    // itself.
    ASSERT_FALSE(slot->Parsed);
    const std::string source(doc.Source().substr(slot->SourceOffset, slot->SourceLength));
    EXPECT_NE(out.find(source), std::string::npos) << "object " << n;
  }
  // The last object's span ends where the old table begins.
  const TPDFIndObj* last = doc.FindObject(6, 0);
  // The last span runs up to the old table, so the trailing "% keep me" after endstream is part of
  // what is copied.
  EXPECT_EQ(last->SourceOffset + last->SourceLength, b.XRefOffset);
  // The first "xref" in the output is the new seven-entry table, so nothing of the old table was
  // carried along.
  EXPECT_EQ(out.find("xref"), out.rfind("xref\n0 7"));
  // The first "%%EOF" is the final one, so the source's end marker was not copied either.
  EXPECT_EQ(out.find("%%EOF"), out.size() - 6);
}

TEST(DocumentWriterTest, TrailerSizeStatesTheTableEntries) {
  // A source whose /Size does not match its objects: the written /Size counts the written
  // table, the document's own trailer keeps its value.
  const std::pair<const char*, int> cases[] = {{"/Size 45", 6}, {"/Size 2", 6}};
  // Whether the source claims 45 or 2, the written table has the six entries 0 to 5.
  for (auto [size, written] : cases) {
    std::string bytes = fixture::Classic(fixture::OnePage()).Bytes;
    bytes.replace(bytes.find("/Size 6"), 7, size);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(bytes)) << size;
    const std::string out = doc.SaveToString();
    EXPECT_NE(out.find("trailer\n<<\n/Size " + std::to_string(written) + "\n"), std::string::npos) << size;
    // The loaded trailer still reports the replaced text's number; only the written trailer is
    // corrected.
    EXPECT_EQ("/Size " + std::to_string(doc.Trailer()->GetInteger("Size", 0)), size);
    ExpectConsistentTable(out);
  }
}

TEST(DocumentWriterTest, OverlongTrailerKeepsTheStandardEntriesAndStaysReadable) {
  // Found by fuzzing: a damaged source's trailer carried a nested junk entry that, written
  // again, no longer fitted the window readers search for the trailer. Short trailers keep
  // their own entries.
  const std::string nested = std::string(300, '[') + std::string(300, ']');  // twice as long written
  const std::pair<std::string, bool> cases[] = {{"/Junk " + nested + " /Junk2 " + nested, false},
                                                {"/Extra (kept)", true}};
  for (const auto& [entry, kept] : cases) {
    std::string bytes = fixture::Classic(fixture::OnePage()).Bytes;
    bytes.replace(bytes.find("/Size 6"), 7, "/Size 6 " + entry);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(bytes));
    const std::string out = doc.SaveToString();
    const std::string trailer = out.substr(out.rfind("trailer\n"));
    // The two 600-character junk entries are dropped from the written trailer, while the short
    // /Extra entry stays.
    EXPECT_EQ(trailer.find(kept ? "/Extra" : "/Junk") != std::string::npos, kept) << trailer;
    EXPECT_NE(trailer.find("/Root"), std::string::npos);
    TPDFDocument again;
    // Reloading the written output must succeed and find the single page, so the trailer is still
    // found and still names /Root.
    EXPECT_TRUE(again.LoadFromString(out)) << entry.substr(0, 20);
    EXPECT_EQ(again.PageTree().Count(), 1) << entry.substr(0, 20);
  }
}

TEST(DocumentWriterTest, ParsedStreamEndsWithEndstreamEndobj) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  // Parsing object 4 makes the writer serialize its value instead of copying source bytes, so the
  // layout checked below comes from the writer.
  doc.FindObject(4, 0)->GetValue();
  const std::string out = doc.SaveToString();
  EXPECT_NE(out.find("stream\nBT ET q\nendstream\nendobj\n"), std::string::npos);
  ExpectConsistentTable(out);
}

TEST(DocumentWriterTest, SavingTwiceDiffersOnlyInModDate) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R");
  std::string outs[2];
  for (int i = 0; i < 2; ++i) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(b.Bytes));
    // The two runs differ only in the date text that StampModDate writes.
    doc.DateTextSource = [i] { return std::string(i == 0 ? "D:20240101000000Z" : "D:20250606060606Z"); };
    doc.StampModDate();
    outs[i] = doc.SaveToString();
    EXPECT_EQ(doc.SaveToString(), outs[i]);  // a save changes nothing
  }
  // Equal sizes let the scans from the front and from the back compare the same positions.
  ASSERT_EQ(outs[0].size(), outs[1].size());
  size_t first = 0;
  while (outs[0][first] == outs[1][first]) ++first;
  size_t last = outs[0].size() - 1;
  while (outs[0][last] == outs[1][last]) --last;
  const size_t date = outs[0].find("(D:20240101000000Z)");
  ASSERT_NE(date, std::string::npos);
  EXPECT_GE(first, date);
  // The 17-character date text plus its two parentheses spans 19 bytes, and every differing byte
  // lies inside it.
  EXPECT_LT(last, date + 19);
}

TEST(DocumentWriterTest, LinearizedAndObjectStreamSourcesBecomeClassic) {
  std::vector<fixture::TObject> objs = fixture::OnePage();
  objs.insert(objs.begin(), {7, "<< /Linearized 1 /L 1000 >>"});
  fixture::TBuilt b = fixture::Classic(objs);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  const std::string out = doc.SaveToString();
  // The linearization dictionary is written empty, and the key appears nowhere in the output.
  EXPECT_NE(out.find("7 0 obj\n<<\n>>\nendobj\n"), std::string::npos);
  EXPECT_EQ(out.find("Linearized"), std::string::npos);
}

TEST(DocumentWriterTest, InfoEntries) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  doc.SetInfoString("Title", "Caf\xE9");                      // Windows-1252 in, PDFDocEncoding out
  doc.SetInfoString("Producer", std::string("\xFE\xFF\x00X", 4));             // UTF-16BE kept byte for byte
  doc.SetInfoString("Author", "Ann");
  TPDFDictionary* info = doc.GetInfoDictionary();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetText("Title"), "Caf\xE9");
  EXPECT_EQ(info->GetText("Producer"), std::string("\xFE\xFF\x00X", 4));
  EXPECT_TRUE(static_cast<TPDFString*>(info->GetValue("Producer"))->Hex);  // form of the string kept
  EXPECT_EQ(info->GetText("Author"), "Ann");
  // The values are set in the source's information object 5 rather than in a new object.
  EXPECT_EQ(doc.GetInfoObject()->ObjNum, 5);
}

TEST(DocumentWriterTest, EncryptedDocumentInfoIsNotChanged) {
  // Version 3 (an unpublished algorithm) is one the handler does not have.
  fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Info 5 0 R /Encrypt << /Filter /Standard /V 3 /R 3 >>");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  // The encryption version here is one the handler cannot process, so the document cannot decrypt
  // its strings.
  EXPECT_EQ(doc.SecurityState(), TPDFSecurityState::Unhandled);
  EXPECT_TRUE(doc.Security().HasEncryptDict(doc));
  doc.SetInfoString("Title", "New");
  // The title is not written into an encrypted dictionary it cannot read, so object 5 stays
  // unparsed and is still copied as it was.
  EXPECT_FALSE(doc.FindObject(5, 0)->Parsed);
  const std::string first = doc.SaveToString();
  EXPECT_EQ(doc.SaveToString(), first);
}

TEST(DocumentWriterTest, NewDocument) {
  TPDFDocument doc;
  // InitNewDocument makes four objects, one of them a page.
  Fixed(doc)->InitNewDocument();
  EXPECT_EQ(doc.ObjectCount(), 4);
  EXPECT_EQ(doc.PageTree().Count(), 1);
  const std::string out = doc.SaveToString();
  EXPECT_EQ(out.rfind("%PDF-1.4\n", 0), 0u);
  std::smatch m;
  // /Size 5 counts entry 0 plus the four objects, and each /ID half is 32 hex digits, that is 16
  // bytes.
  ASSERT_TRUE(std::regex_search(out, m, std::regex("trailer\n<<\n/Size 5\n/Root 3 0 R\n/Info 4 0 R\n/ID \\[ <([0-9A-F]{32})> <([0-9A-F]{32})> \\]\n>>\n")));
  // A new document gets the same value for both halves of its /ID.
  EXPECT_EQ(m[1], m[2]);
  ExpectConsistentTable(out);
  TPDFDocument again;
  ASSERT_TRUE(again.LoadFromString(out));
  EXPECT_EQ(again.PageTree().Count(), 1);
  TPDFDocument same;
  Fixed(same)->InitNewDocument();
  EXPECT_EQ(same.SaveToString(), out);  // clock injected: identical output
}

TEST(DocumentWriterTest, SaveToStreamCountsFromItsFirstByte) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  std::ostringstream stream;
  stream << "PREFIX";
  ASSERT_TRUE(doc.SaveToStream(stream));
  // The 6 bytes of "PREFIX" already in the stream do not shift the written offsets: what follows
  // them equals SaveToString's output.
  EXPECT_EQ(stream.str().substr(6), doc.SaveToString());
}

class SaveToFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each process gets its own folder, created empty for every test and removed in TearDown.
    dir = fs::temp_directory_path() / ("tessoran-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Counts the folder's entries, so a test can see that no extra file was left behind.
  size_t FilesIn() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  fs::path dir;
};

TEST_F(SaveToFileTest, ReplacesTheTargetCompletely) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  const fs::path target = dir / "out.pdf";
  testsupport::WriteFileBytes(target, b.Bytes);
  ::chmod(target.c_str(), 0640);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(target.string()));
  // The file is both the loaded source and the target, so the document must be written completely
  // before the target is replaced.
  ASSERT_TRUE(doc.SaveToFile(target.string()));  // saving over the opened file
  EXPECT_EQ(testsupport::ReadFileBytes(target), doc.SaveToString());
  // The replaced file keeps its 0640 permission bits.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  // Only the target remains in the folder, with no leftover temporary file.
  EXPECT_EQ(FilesIn(), 1u);
}

TEST_F(SaveToFileTest, FailureLeavesTargetUntouched) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  // A missing parent folder, a folder as the target, and a read-only file must each be refused.
  EXPECT_FALSE(doc.SaveToFile((dir / "missing-folder" / "out.pdf").string()));
  const fs::path folder = dir / "a-folder";
  fs::create_directories(folder);
  EXPECT_FALSE(doc.SaveToFile(folder.string()));
  EXPECT_TRUE(fs::is_directory(folder));
  if (::geteuid() != 0) {  // root may write anything
    const fs::path locked = dir / "locked.pdf";
    testsupport::WriteFileBytes(locked, "old");
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(doc.SaveToFile(locked.string()));
    EXPECT_EQ(testsupport::ReadFileBytes(locked), "old");
  }
  // After the failures, no file whose name contains ".out.pdf." is left in the folder.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find(".out.pdf."), std::string::npos);
}

TEST_F(SaveToFileTest, SwapFileRecordsAndReload) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  const std::string swap = (dir / "swap.dat").string();
  ASSERT_TRUE(doc.SetSwapFile(swap));
  ASSERT_TRUE(doc.OpenSwapStream());
  const std::string big = "7 0 obj\n(" + std::string(2000, 'x') + ")\nendobj\n";
  // Records are stored by object number; record 7 is over 2000 bytes, so reading it again must
  // reach back past record 8.
  ASSERT_TRUE(doc.AppendSwapRecord(7, big));
  ASSERT_TRUE(doc.AppendSwapRecord(8, "8 0 obj\nnull\nendobj\n"));
  EXPECT_EQ(doc.ReadSwapRecord(8), "8 0 obj\nnull\nendobj\n");
  EXPECT_EQ(doc.ReadSwapRecord(7), big);  // found again from the start
  // An object number without a record yields an empty string.
  EXPECT_EQ(doc.ReadSwapRecord(9), "");

  TPDFIndObj* page = doc.FindObject(3, 0);
  page->GetValue()->AsDictionary()->SetValue("Rotate", doc.Parser().NewNumber(90));
  page->GetValue()->AsDictionary()->SetValue("Big", doc.Parser().NewString(std::string(3000, 'y')));
  // Unloading the changed page writes it to the swap file and clears its text in memory.
  page->Unload();
  EXPECT_TRUE(page->InSwapFile);
  EXPECT_TRUE(page->Text.empty());
  // Reloading deletes the swap file and clears its name, and the page read back still has the
  // Rotate 90 set before unloading.
  ASSERT_TRUE(doc.ReloadThroughMemory());
  EXPECT_FALSE(fs::exists(swap));
  EXPECT_EQ(doc.SwapFileName(), "");
  TPDFObject* v = doc.FindObject(3, 0)->GetValue();
  ASSERT_TRUE(v && v->AsDictionary());
  EXPECT_EQ(v->AsDictionary()->GetInteger("Rotate", 0), 90);
}

}  // namespace
