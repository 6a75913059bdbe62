/*
 * Loading of hand-built PDF files checked against what the document exposes afterwards: header
 * detection, offsets beyond 32 bits, deferred parsing, where stream data ends, merging of
 * incremental updates, members of object streams, repairs of a missing root and linearization
 * data, and numbering of added objects. Most tests build their bytes with the fixture helpers; the
 * rest write them byte by byte so offsets and cross-reference rows can be controlled. Each test
 * loads from memory except the large-offset one, which writes a sparse temporary file.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PdfFixture.h"
#include "uPDFDocument.h"
#include "uPDFFilters.h"

using namespace tessoran;

namespace {

// Returns the value of the object with exactly this number and generation, or nullptr when there
// is no such slot.
TPDFObject* Value(TPDFDocument& doc, int num, int gen = 0) {
  TPDFIndObj* slot = doc.FindObject(num, gen);
  return slot ? slot->GetValue() : nullptr;
}

// The header may follow other bytes but must start within the first 1024 bytes; "%PDF-x" loads
// with an empty version and "1.2.3" is refused. A failed load leaves no objects.
TEST(DocumentLoadTest, HeaderCases) {
  struct TCase {
    std::string header;
    bool loads;
    std::string version;
    const char* label;
  };
  const std::vector<TCase> cases = {
      {"%PDF-1.7\n", true, "1.7", "plain"},
      {"junk before the header\n%PDF-1.3\n", true, "1.3", "leading bytes"},
      {"%PDF-x\n", true, "", "no version number"},
      {"%PDF-1.2.3\n", false, "", "two points"},
      {"%!PS-Adobe-3.0 PDF-1.5\n", true, "1.5", "PostScript marker"},
      {std::string(1100, ' ') + "%PDF-1.4\n", false, "", "header after byte 1024"},
  };
  for (const auto& c : cases) {
    fixture::TBuilt b = fixture::Classic(fixture::OnePage(), "/Root 1 0 R", c.header);
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(b.Bytes), c.loads) << c.label;
    if (c.loads) {
      EXPECT_EQ(doc.Version, c.version) << c.label;
    } else {
      EXPECT_EQ(doc.ObjectCount(), 0) << c.label;
    }
  }
}

// Objects past 4 GiB, behind a hole of NUL bytes (PDF white space; the file is sparse and takes
// no disk): a classic table with ten-digit offsets and a cross-reference stream with five-byte
// fields. Only the tail is touched, so loading is quick.
TEST(DocumentLoadTest, OffsetsBeyondFourGigabytes) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("tessoran-huge-" + std::to_string(::getpid()) + ".pdf");
  // 2^32 + 17, so every offset in the tail needs more than 32 bits.
  constexpr long kBase = (1L << 32) + 17;
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "cross-reference stream" : "classic table");
    std::string tail;
    std::vector<long> offsets;
    for (const fixture::TObject& o : fixture::OnePage()) {
      offsets.push_back(kBase + static_cast<long>(tail.size()));
      tail += std::to_string(o.Num) + " 0 obj\n" + o.Body + "\nendobj\n";
    }
    const long xrefAt = kBase + static_cast<long>(tail.size());
    if (!stream) {
      // Subsection "0 6": a free entry 0 followed by the five objects of OnePage in order.
      tail += "xref\n0 6\n" + fixture::Entry(0, 65535, 'f');
      for (long off : offsets) tail += fixture::Entry(off, 0, 'n');
      tail += "trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R >>\n";
    } else {
      // The cross-reference stream lists itself as object 6, so /Size is 7.
      offsets.push_back(xrefAt);
      std::string data(7, '\0');  // entry 0: free
      for (long off : offsets) {
        data += '\1';
        // With /W [1 5 1] each row is the type 1, a five-byte big-endian offset from shift 32 down
        // to 0, and a generation byte; the free entry 0 is seven zero bytes.
        for (int shift = 32; shift >= 0; shift -= 8) data += static_cast<char>((off >> shift) & 0xFF);
        data += '\0';
      }
      tail += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 5 1] /Root 1 0 R /Info 5 0 R /Length " +
              std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    tail += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f << "%PDF-1.5\n";
      // Seeking past the header leaves a hole that reads as NUL bytes, which the parser treats as
      // white space.
      f.seekp(kBase);
      f << tail;
      ASSERT_TRUE(f.good());
    }
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(path.string())) << doc.FailureReason();
    // No repair is needed, so the large offsets were read as written.
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(doc.PageTree().Count(), 1);
    TPDFDictionary* info = Value(doc, 5) ? Value(doc, 5)->AsDictionary() : nullptr;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetText("Title"), "Old title");
  }
  fs::remove(path);
}

// Only the catalog, the root of the page tree and the first page are parsed at load; object 5
// waits until it is used.
TEST(DocumentLoadTest, ObjectsStayUnparsedUntilUsed) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  EXPECT_EQ(doc.ObjectCount(), 5);
  EXPECT_TRUE(doc.FindObject(1, 0)->Parsed);   // catalog
  EXPECT_TRUE(doc.FindObject(2, 0)->Parsed);   // page tree root
  EXPECT_TRUE(doc.FindObject(3, 0)->Parsed);   // page 1, selected at load
  EXPECT_FALSE(doc.FindObject(5, 0)->Parsed);
  EXPECT_EQ(doc.PageTree().Count(), 1);
  EXPECT_EQ(doc.FindObject(3, 1), nullptr);  // both numbers must match
  TPDFObject* page = Value(doc, 3);
  ASSERT_TRUE(page && page->AsDictionary());
  EXPECT_TRUE(page->IsIndirect);
  EXPECT_EQ(page->ObjNum, 3);
  // The page's /Parent resolves to the same object as the pages root.
  EXPECT_EQ(page->AsDictionary()->GetDictionary("Parent"), doc.GetPagesRoot());
}

// With "endstream" where /Length says, the length is used; otherwise data runs to "endstream".
// With no stream keyword outside the dictionary, the object stays a dictionary. Every stream ends
// up with /Length equal to the size of the data read, the indirect one included.
TEST(DocumentLoadTest, StreamExtentRules) {
  struct TCase {
    std::string body;
    std::string data;  // empty: read as a plain dictionary
    const char* label;
  };
  const std::vector<TCase> cases = {
      {"<< /Length 5 >>\nstream\nHello\nendstream", "Hello", "LF"},
      {"<< /Length 5 >>\nstream\r\nHello\nendstream", "Hello", "CR LF"},
      {"<< /Length 3 >>\nstream\nHello\nendstream", "Hello", "declared length shorter than the data"},
      {"<< /Length 3 >>\nstream\nHel\nenxstream\nendobj", "Hel", "damaged endstream"},
      {"<< /Filter /X >>\nstream\nHello\nendstream", "Hello", "no length"},
      {"<< /Length 5 /Note (stream\n) >>", "", "keyword inside the dictionary"},
      {"<< /Length 9 0 R >>\nstream\nHello\nendstream", "Hello", "indirect length to a later object"},
      {"<< /Length 5 >>\nstream \nHello\nendstream", "Hello", "blank before the line end"},
  };
  for (const auto& c : cases) {
    fixture::TBuilt b = fixture::Classic({{1, "<< /Type /Catalog >>"}, {2, c.body}, {9, "5"}});
    TPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromString(b.Bytes)) << c.label;
    TPDFObject* v = Value(doc, 2);
    ASSERT_TRUE(v) << c.label;
    if (c.data.empty()) {
      EXPECT_EQ(v->Kind(), TPDFKind::Dictionary) << c.label;
      continue;
    }
    ASSERT_EQ(v->Kind(), TPDFKind::Stream) << c.label;
    auto* s = static_cast<TPDFStream*>(v);
    EXPECT_EQ(s->Data, c.data) << c.label;
    EXPECT_EQ(s->Dict->GetInteger("Length", -1), static_cast<int>(c.data.size())) << c.label;
  }
}

TEST(DocumentLoadTest, NewestInUseEntryWins) {
  // Object 3 is listed in use in the old section and free in the update; object 2 changes.
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  std::string bytes = b.Bytes;
  const long newPages = static_cast<long>(bytes.size());
  bytes += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 /Marker true >>\nendobj\n";
  const long table = static_cast<long>(bytes.size());
  // Subsection "2 2" moves object 2 to the new copy and marks object 3 free with generation 1;
  // object 3 must still load as the in-use dictionary of the older section.
  bytes += "xref\n2 2\n" + fixture::Entry(newPages, 0, 'n') + fixture::Entry(0, 1, 'f') +
           "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(b.XRefOffset) + " >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  EXPECT_TRUE(doc.GetPagesRoot()->Contains("Marker"));
  ASSERT_TRUE(Value(doc, 3));
  EXPECT_EQ(Value(doc, 3)->Kind(), TPDFKind::Dictionary);
  // /Prev is dropped from the trailer once the sections are merged.
  EXPECT_FALSE(doc.Trailer()->Contains("Prev"));
}

TEST(DocumentLoadTest, ObjectStreamMembers) {
  // Members 3 and 4 in object stream 2; the last member runs to the end of the data.
  const std::string header = "3 0 4 11 ";
  const std::string members = "<< /A 1 >> (last member)";
  const std::string decoded = header + members;
  const std::string packed = Deflate(decoded);
  std::string bytes = "%PDF-1.5\n";
  const long o1 = static_cast<long>(bytes.size());
  bytes += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const long o2 = static_cast<long>(bytes.size());
  bytes += "2 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
           " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
           "\nendstream\nendobj\n";
  const long o9 = static_cast<long>(bytes.size());
  std::string data;
  // One row of /W [1 2 1]: type, a two-byte big-endian field and a one-byte field, so offsets must
  // stay below 65536.
  auto row = [&](int type, long a, int b) {
    data.push_back(static_cast<char>(type));
    data.push_back(static_cast<char>(a >> 8));
    data.push_back(static_cast<char>(a & 255));
    data.push_back(static_cast<char>(b));
  };
  row(0, 0, 255);
  row(1, o1, 0);
  row(1, o2, 0);
  // Type 2 rows give the object stream number 2 and the member's index within it.
  row(2, 2, 0);
  row(2, 2, 1);
  bytes += "9 0 obj\n<< /Type /XRef /Size 5 /W [1 2 1] /Root 1 0 R /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(o9) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(bytes));
  // Store order puts the members of object streams before the objects read from the file.
  EXPECT_TRUE(doc.ObjectAt(0)->Compressed);  // members come first in store order
  TPDFObject* a = Value(doc, 3);
  ASSERT_TRUE(a && a->AsDictionary());
  EXPECT_EQ(a->AsDictionary()->GetInteger("A", 0), 1);
  // Members of an object stream count as decrypted, even in a file that is not encrypted.
  EXPECT_TRUE(doc.FindObject(3, 0)->Decrypted);
  TPDFObject* last = Value(doc, 4);
  ASSERT_TRUE(last);
  ASSERT_EQ(last->Kind(), TPDFKind::String);
  EXPECT_EQ(static_cast<TPDFString*>(last)->Value, "last member");
  EXPECT_EQ(doc.Trailer()->GetValue("W"), nullptr);  // cross-reference stream entries dropped
}

TEST(DocumentLoadTest, MissingRootGetsNewCatalog) {
  // An empty trailer text leaves the file without /Root; the loader adds a catalog as object 2,
  // the next free number, and points /Root at it.
  fixture::TBuilt b = fixture::Classic({{1, "<< /Type /Pages /Kids [] /Count 0 >>"}}, "");
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  EXPECT_EQ(doc.PageTree().Count(), 0);
  EXPECT_EQ(doc.ObjectCount(), 2);
  TPDFObject* root = doc.Trailer()->GetValue("Root");
  ASSERT_TRUE(root && root->AsIndRef());
  EXPECT_EQ(root->AsIndRef()->RefNum, 2);
}

TEST(DocumentLoadTest, LinearizedDictionaryIsEmptied) {
  std::vector<fixture::TObject> objs = fixture::OnePage();
  // Object 7 holds the linearization entries; the loader sets Linearized and empties this
  // dictionary.
  objs.insert(objs.begin(), {7, "<< /Linearized 1 /L 1000 /O 3 /E 500 /N 1 /T 900 >>"});
  fixture::TBuilt b = fixture::Classic(objs);
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  EXPECT_TRUE(doc.Linearized);
  EXPECT_EQ(Value(doc, 7)->AsDictionary()->Count(), 0);
}

TEST(DocumentLoadTest, AddFindRemove) {
  fixture::TBuilt b = fixture::Classic({{1, "<< /Type /Catalog >>"}, {41, "(x)"}});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  // An added object takes the number after the highest in use, 41 giving 42, is appended at the
  // end of store order, and raises /Size to 43.
  TPDFIndObj* added = doc.AddObject(doc.Parser().NewNumber(5));
  EXPECT_EQ(added->ObjNum, 42);
  EXPECT_EQ(added->GenNum, 0);
  EXPECT_EQ(doc.Trailer()->GetInteger("Size", 0), 43);
  EXPECT_EQ(doc.FindObject(42, 0), added);
  EXPECT_EQ(doc.ObjectAt(doc.ObjectCount() - 1), added);
  doc.RemoveObject(42, 0);
  EXPECT_EQ(doc.FindObject(42, 0), nullptr);
  // Once 42 is removed, the next added object takes 42 again.
  EXPECT_EQ(doc.AddObject(doc.Parser().NewNull())->ObjNum, 42);
  doc.RemoveObject(5, 5);  // nothing there: nothing happens
  // Objects 1, 41 and the second added 42.
  EXPECT_EQ(doc.ObjectCount(), 3);
}

// Each broken input fails and leaves no objects and an empty, non-null trailer.
TEST(DocumentLoadTest, BrokenInputFailsAndLeavesDocumentEmpty) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"", "empty"},
      {"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", "no cross-reference data"},
      {"%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n(not a dictionary)\nstartxref\n9\n%%EOF\n", "bad trailer"},
      {"not a pdf at all", "no header"},
  };
  for (const auto& [bytes, label] : cases) {
    TPDFDocument doc;
    EXPECT_FALSE(doc.LoadFromString(bytes)) << label;
    EXPECT_EQ(doc.ObjectCount(), 0) << label;
    EXPECT_EQ(doc.Trailer()->Count(), 0) << label;
  }
}

TEST(DocumentLoadTest, SelfReferencingLengthDoesNotRecurse) {
  // The /Length of object 2 refers to object 2 itself, so it cannot give a length; the data is
  // measured to "endstream" instead.
  fixture::TBuilt b = fixture::Classic({{1, "<< /Type /Catalog >>"}, {2, "<< /Length 2 0 R >>\nstream\nabc\nendstream"}});
  TPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromString(b.Bytes));
  TPDFObject* v = Value(doc, 2);
  ASSERT_TRUE(v && v->AsStream());
  EXPECT_EQ(v->AsStream()->Data, "abc");  // measured to "endstream" instead
}

}  // namespace
