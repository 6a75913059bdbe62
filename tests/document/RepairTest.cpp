// Damaged files: lenient reading of what is plain, the rebuilding of the object index from a
// scan when the cross-reference data cannot be trusted, and the saves that must not happen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PdfFixture.h"
#include "uPDFDocument.h"
#include "uPDFFilters.h"

using namespace tessoran;

namespace {

using TDamage = std::function<std::string(const fixture::TBuilt&)>;

// Only the first occurrence is replaced, and text that is not found leaves s unchanged, so a
// damage whose pattern is missing silently yields the sound file.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Classic writes exactly this text before its %%EOF, so replacing it rewrites the file's pointer
// to its table.
std::string Startxref(const fixture::TBuilt& b) { return "startxref\n" + std::to_string(b.XRefOffset); }

// Yields "(none)" when the page or its Contents stream cannot be found, so a failed lookup shows
// up as a plain string mismatch rather than a crash.
TBytes PageContent(TPDFDocument& doc) {
  TPDFDictionary* page = doc.PageTree().FindPage(1);
  TPDFStream* content = page ? page->GetStream("Contents") : nullptr;
  return content ? content->Data : "(none)";
}

// A one-page file whose catalog and page tree root sit in object stream 10, named by a
// cross-reference stream; containerOf is the object stream its entries name for them.
std::string ObjectStreamFile(int containerOf) {
  // Object number and offset pairs counted from /First: object 1 at 0 and object 2 at 38, since
  // the 33-byte catalog is padded with five spaces.
  const std::string header = "1 0 2 38 ";
  const std::string members = "<< /Type /Catalog /Pages 2 0 R >>     << /Type /Pages /Kids [3 0 R] /Count 1 >>";
  std::string bytes = "%PDF-1.5\n";
  const long o3 = static_cast<long>(bytes.size());
  bytes += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>\nendobj\n";
  const long o4 = static_cast<long>(bytes.size());
  bytes += "4 0 obj\n<< /Length 7 >>\nstream\nBT ET q\nendstream\nendobj\n";
  const long o10 = static_cast<long>(bytes.size());
  // /First is the 9-byte header, so the first member starts right after it.
  bytes += "10 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
           std::to_string(header.size() + members.size()) + " >>\nstream\n" + header + members + "\nendstream\nendobj\n";
  const long o11 = static_cast<long>(bytes.size());
  std::string data;
  // Each row has the 4 bytes named by /W [1 2 1]: type, a big-endian 16-bit field, then one byte.
  // Offsets above 65535 would lose their high bits, so the file must stay shorter than that.
  auto row = [&](int type, long a, int b) {
    data += {static_cast<char>(type), static_cast<char>(a >> 8), static_cast<char>(a & 255), static_cast<char>(b)};
  };
  // Rows follow /Index [1 4 10 1], covering objects 1 to 4 and then 10. Objects 1 and 2 are
  // entries 0 and 1 of containerOf; 12 lies outside /Size 12, whose numbers run 0 to 11, so
  // passing it breaks both references.
  row(2, containerOf, 0);
  row(2, containerOf, 1);
  row(1, o3, 0);
  row(1, o4, 0);
  row(1, o10, 0);
  // Object 11, the cross-reference stream itself, has no row; startxref points at it.
  bytes += "11 0 obj\n<< /Type /XRef /Size 12 /Index [1 4 10 1] /W [1 2 1] /Root 1 0 R /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(o11) +
           "\n%%EOF\n";
  return bytes;
}

// Repaired is the value doc.Repaired() must report after loading the damaged bytes.
struct TCase {
  const char* Label;
  TDamage Damage;
  bool Repaired;
};

// Every damage here leaves the one-page document readable: it loads with its page and its
// content, and saving it gives a clean file (one that loads without repair).
TEST(RepairTest, DamagedFilesOpenWithTheirPage) {
  // Each damage takes the same sound one-page file and returns new bytes.
  const std::vector<TCase> cases = {
      {"sound file", [](const fixture::TBuilt& b) { return b.Bytes; }, false},
      {"bytes before the header, offsets counted from it",
       [](const fixture::TBuilt& b) { return "14 bytes junk " + b.Bytes; }, false},
      {"header marker lost its %", [](const fixture::TBuilt& b) { return Replace(b.Bytes, "%PDF-1.4", "xPDF-1.4"); }, false},
      {"table missing",
       [](const fixture::TBuilt& b) {
         // Cuts from the table up to the trailer, so the trailer survives while startxref points
         // to whatever bytes now sit at the old offset.
         const size_t xref = b.Bytes.find("xref\n0 6"), trailer = b.Bytes.find("trailer");
         return b.Bytes.substr(0, xref) + b.Bytes.substr(trailer);
       },
       true},
      {"table and trailer missing",
       [](const fixture::TBuilt& b) { return b.Bytes.substr(0, b.Bytes.find("xref\n0 6")) + "%%EOF\n"; }, true},
      {"table offsets shifted",
       [](const fixture::TBuilt& b) { return Replace(b.Bytes, "1 0 obj", "%shifted by a comment\n1 0 obj"); }, true},
      {"entry points into another object",
       [](const fixture::TBuilt& b) {
         // Entries are fixed-width, so swapping one keeps every other offset valid; the new one
         // lands inside the header of object 2.
         return Replace(b.Bytes, fixture::Entry(b.OffsetOf(3), 0, 'n'), fixture::Entry(b.OffsetOf(2) + 5, 0, 'n'));
       },
       true},
      {"startxref without a number", [](const fixture::TBuilt& b) { return Replace(b.Bytes, Startxref(b), "startxref\n"); },
       true},
      {"startxref beyond the file",
       [](const fixture::TBuilt& b) { return Replace(b.Bytes, Startxref(b), "startxref\n999999"); }, true},
      {"trailer missing, table kept",
       [](const fixture::TBuilt& b) { return Replace(b.Bytes, "trailer\n<< /Size 6 /Root 1 0 R >>", "%no trailer"); },
       true},
      {"loop in /Prev",
       [](const fixture::TBuilt& b) {
         // Appends a table holding only entry 0 whose /Prev and startxref both name that table
         // itself; the original table is never reached.
         std::string bytes = b.Bytes;
         const long table = static_cast<long>(bytes.size());
         bytes += "xref\n0 1\n" + fixture::Entry(0, 65535, 'f') + "trailer\n<< /Size 6 /Root 1 0 R /Prev " +
                  std::to_string(table) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
         return bytes;
       },
       true},
      {"/Length longer than the data, table missing",
       [](const fixture::TBuilt& b) {
         // The entry lines stay behind as stray text after the comment, and startxref now points
         // at "%gone", so the objects are found only by scanning.
         return Replace(Replace(b.Bytes, "/Length 7", "/Length 70"), "xref\n0 6", "%gone\n");
       },
       true},
      {"/Length shorter than the data, table missing",
       [](const fixture::TBuilt& b) { return Replace(Replace(b.Bytes, "/Length 7", "/Length 3"), "xref\n0 6", "%gone\n"); },
       true},
      {"/Length missing, table missing",
       [](const fixture::TBuilt& b) { return Replace(Replace(b.Bytes, "/Length 7", ""), "xref\n0 6", "%gone\n"); }, true},
      {"object stream references broken", [](const fixture::TBuilt&) { return ObjectStreamFile(12); }, true},
      {"object stream references sound", [](const fixture::TBuilt&) { return ObjectStreamFile(10); }, false},
  };
  // Built once and only read by each damage.
  const fixture::TBuilt built = fixture::Classic(fixture::OnePage());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPDFDocument doc;
    // Every case must load, keep its page and content, and save without refusal.
    ASSERT_TRUE(doc.LoadFromString(c.Damage(built)));
    EXPECT_EQ(doc.Repaired(), c.Repaired);
    ASSERT_EQ(doc.PageTree().Count(), 1);
    EXPECT_EQ(PageContent(doc), "BT ET q");
    EXPECT_EQ(doc.SaveRefusal(), TPDFSaveRefusal::None);
    // A repaired document must save as a file whose own table is sound, so the reload below
    // reports no repair.
    const std::string saved = doc.SaveToString();
    TPDFDocument again;
    ASSERT_TRUE(again.LoadFromString(saved));
    EXPECT_FALSE(again.Repaired()) << "the saved file is clean";
    ASSERT_EQ(again.PageTree().Count(), 1);
    EXPECT_EQ(PageContent(again), "BT ET q");
  }
}

TEST(RepairTest, LastDefinitionWinsAndOldTrailersAreLeft) {
  // An update redefines the page tree root; the table of the update is lost.
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  // Appends newer objects 2 and 1 after the old %%EOF with a trailer that has no /Size, and the
  // scan must prefer these later definitions.
  std::string bytes = Replace(b.Bytes, "xref\n0 6", "%gone\n") +
                      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 /Marker true >>\nendobj\n" +
                      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Newer true >>\nendobj\ntrailer\n<< /Root 1 0 R /Info 5 0 R >>\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  EXPECT_TRUE(doc.Repaired());
  EXPECT_TRUE(doc.GetCatalog()->Contains("Newer"));
  EXPECT_TRUE(doc.GetPagesRoot()->Contains("Marker"));
  EXPECT_TRUE(doc.Trailer()->Contains("Info"));
  // The highest object number is 5, so 6 is one past it.
  EXPECT_EQ(doc.Trailer()->GetInteger("Size", 0), 6);
}

TEST(RepairTest, DirectCatalogOfADamagedTrailerBecomesAnObject) {
  // No table or startxref, and /Root holds a dictionary directly instead of a reference.
  const std::string bytes = "%PDF-1.4\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                            "trailer\n<< /Root << /Type /Catalog /Pages 2 0 R >> >>\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  EXPECT_TRUE(doc.Repaired());
  // After repair the trailer's /Root must be an indirect reference to the catalog.
  TPDFObject* root = doc.Trailer()->GetValue("Root", false);
  ASSERT_TRUE(root && root->AsIndRef());
  EXPECT_EQ(doc.GetCatalog()->GetType(), "Catalog");
}

TEST(RepairTest, HeadersInsideStreamDataAreData) {
  // A stream whose data hold object text, and a /Length that does not say where it ends.
  const std::string data = "BT ET q\n7 0 obj\n<< /Type /Catalog /Fake true >>\nendobj\ntrailer\n<< /Root 7 0 R >>";
  std::vector<fixture::TObject> objs = fixture::OnePage();
  objs[3].Body = "<< /Length 99999 >>\nstream\n" + data + "\nendstream";
  std::string bytes = fixture::Classic(objs).Bytes;
  // Cuts off the table, trailer and startxref. /Length 99999 runs past the end of the file, so
  // only endstream can end the data.
  bytes = bytes.substr(0, bytes.find("xref\n0 6")) + "%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  EXPECT_TRUE(doc.Repaired());
  // Object 7 exists only inside the stream data, so it must not be found.
  EXPECT_EQ(doc.FindObject(7, 0), nullptr);
  EXPECT_FALSE(doc.GetCatalog()->Contains("Fake"));
  EXPECT_EQ(PageContent(doc), data);
}

TEST(RepairTest, UnreadableCatalogRefusesTheSave) {
  // Expected is the save refusal the loaded document reports.
  struct TRefusal {
    const char* Label;
    std::vector<fixture::TObject> Objects;
    std::string Trailer;
    TPDFSaveRefusal Expected;
  };
  // A missing /Root or /Pages target refuses the save; a catalog without a page tree, or with an
  // empty one, still saves.
  const std::vector<TRefusal> cases = {
      {"/Root names no object, pages exist",
       {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Type /Page /Parent 2 0 R >>"}}, "/Root 9 0 R",
       TPDFSaveRefusal::Unreadable},
      {"/Pages names no object",
       {{1, "<< /Type /Catalog /Pages 7 0 R >>"}, {3, "<< /Type /Page >>"}}, "/Root 1 0 R", TPDFSaveRefusal::Unreadable},
      {"no page tree at all", {{1, "<< /Type /Catalog >>"}}, "/Root 1 0 R", TPDFSaveRefusal::None},
      {"an empty page tree", {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}},
       "/Root 1 0 R", TPDFSaveRefusal::None},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.Label);
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(fixture::Classic(c.Objects, c.Trailer).Bytes));
    EXPECT_EQ(doc.PageTree().Count(), 0);
    EXPECT_EQ(doc.SaveRefusal(), c.Expected);
    // A refused save yields an empty string, and only then does the reason mention the catalog or
    // page tree.
    EXPECT_EQ(doc.SaveToString().empty(), c.Expected != TPDFSaveRefusal::None);
    EXPECT_EQ(doc.FailureReason().find("catalog or page tree") != std::string::npos, c.Expected != TPDFSaveRefusal::None);
  }
}

TEST(RepairTest, ObjectNumbersBeyondTheLimitRefuseTheSave) {
  // The object is added after the sound objects, with a second subsection and a fresh trailer; the
  // trailer built here, with /Big, is cut off.
  const fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R /Big 9000000 0 R");
  std::string bytes = b.Bytes.substr(0, b.XRefOffset);
  const long big = static_cast<long>(bytes.size());
  bytes += "9000000 0 obj\n(far)\nendobj\n";
  const long table = static_cast<long>(bytes.size());
  // The original table text from "xref" up to the trailer; its offsets still hold because every
  // byte before XRefOffset is kept.
  const std::string oldTable = b.Bytes.substr(b.XRefOffset, b.Bytes.find("trailer") - b.XRefOffset);
  bytes += oldTable + "9000000 1\n" + fixture::Entry(big, 0, 'n') + "trailer\n<< /Size 9000001 /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  EXPECT_EQ(doc.PageTree().Count(), 1);
  EXPECT_EQ(doc.FindObject(9000000, 0), nullptr);
  EXPECT_EQ(doc.SaveRefusal(), TPDFSaveRefusal::ObjectNumbers);
  EXPECT_EQ(doc.SaveToString(), "");
  // 8388607 is 2^23 - 1, and 9000000 exceeds it.
  EXPECT_NE(doc.FailureReason().find("8388607"), std::string::npos);
}

TEST(RepairTest, FilesWithoutCatalogStillFail) {
  // Every file here must fail to load and give a reason. In the third, "1 0 obj" sits inside 2000
  // unclosed parentheses, so it is string text.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"%PDF-1.4\n1 0 obj\n<< /Type /Page >>\nendobj\n", "objects but no catalog"},
      {"%PDF-1.4\n" + std::string(5000, 'x'), "nothing at all"},
      {"%PDF-1.4\n" + std::string(2000, '(') + "1 0 obj", "a header in an unterminated string"},
  };
  for (const auto& [bytes, label] : cases) {
    TPDFDocument doc;
    EXPECT_FALSE(doc.LoadFromString(bytes)) << label;
    EXPECT_NE(doc.FailureReason(), "") << label;
  }
}

// A decompression bomb in a cross-reference stream or an object stream is damage: the file
// loads from what else it holds, and nothing of the bomb is kept.
TEST(RepairTest, BombedStreamsAreTreatedAsDamaged) {
  // 8 MiB of spaces deflate to a small stream that expands past the 1 MiB decode limit set below.
  const std::string bomb = Deflate(std::string(8 << 20, ' '));
  const fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  const std::string objects = b.Bytes.substr(0, b.XRefOffset);
  // Builds cross-reference stream num, followed by a startxref giving at, which must be that
  // object's own offset.
  auto xrefStream = [&](int num, long at, const std::string& dict, const std::string& data) {
    return std::to_string(num) + " 0 obj\n<< /Type /XRef " + dict + " /Root 1 0 R /Info 5 0 R /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) +
           "\n%%EOF\n";
  };
  // The information dictionary in a bombed object stream.
  std::string objStm = objects;
  // Object stream 9 is meant to hold the information dictionary, but its data is the bomb.
  const long o9 = static_cast<long>(objStm.size());
  objStm += "9 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(bomb.size()) +
            " >>\nstream\n" + bomb + "\nendstream\nendobj\n";
  std::string rows;
  auto row = [&](int type, long a, int c) {
    rows += {static_cast<char>(type), static_cast<char>(a >> 8), static_cast<char>(a & 255), static_cast<char>(c)};
  };
  // Rows for /Index [1 5 9 1]: objects 1 to 4 at their classic offsets, object 5 as entry 0 of
  // stream 9, then stream 9 itself. The plain object 5 text is still in the file.
  for (int n = 1; n <= 4; ++n) row(1, b.OffsetOf(n), 0);
  row(2, 9, 0);
  row(1, o9, 0);
  const long o10 = static_cast<long>(objStm.size());
  objStm += xrefStream(10, o10, "/Size 11 /Index [1 5 9 1] /W [1 2 1]", rows);
  // The whole index in a bombed cross-reference stream.
  const std::string xrefStm = objects + xrefStream(8, b.XRefOffset, "/Size 9 /W [1 2 1] /Filter /FlateDecode", bomb);
  for (const std::string& bytes : {objStm, xrefStm}) {
    TPDFDocument doc;
    // 1 << 20 is 1048576 decoded bytes, an eighth of the bomb's 8 MiB.
    doc.SetDecodeLimit(1 << 20);
    ASSERT_TRUE(doc.LoadFromString(bytes));
    EXPECT_EQ(doc.PageTree().Count(), 1);
    doc.ParseAll();
    const std::string saved = doc.SaveToString();
    EXPECT_FALSE(saved.empty());
    // Even after ParseAll, the save must stay below the decode limit, so no decoded bomb data
    // reaches it.
    EXPECT_LT(saved.size(), size_t(1) << 20);
  }
}

}  // namespace
