/*
 * Exercises the cross-reference reader on PDF bytes built in memory: each test locates the section
 * with FindStartXRef, reads it with ReadSection, and records what the reader hands to its OnEntry
 * and OnTrailer callbacks. An entry is recorded as object number, first field, kind and second
 * field, so an in-use entry holds offset and generation, and a compressed one holds its stream's
 * number and index. The cases cover classic tables, streams, hybrid files, /Prev chains including
 * loops, layouts the reader tolerates, damage it must report, and offsets counted from a header
 * that is not at byte 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PdfFixture.h"
#include "uPDFXRefReader.h"

namespace {

struct TRecorded {
  std::vector<std::tuple<int, long, char, int>> Entries;
  std::vector<std::string> Trailers;
  bool Ok = false;
  int64_t Start = 0;
};

// The callbacks capture r by reference, which holds because the reader ends inside this function;
// entries keep the order in which the reader reports them.
TRecorded ReadAll(const std::string& bytes) {
  TRecorded r;
  TPDFXRefReader reader(bytes);
  reader.OnEntry = [&](int32_t n, int64_t a, char k, int32_t b) { r.Entries.emplace_back(n, a, k, b); };
  reader.OnTrailer = [&](const TBytes& t) { r.Trailers.push_back(t); };
  r.Start = reader.FindStartXRef();
  r.Ok = reader.ReadSection(r.Start);
  return r;
}

// A cross-reference stream object numbered num with the given dictionary entries and raw data.
std::string XRefStreamObject(int num, const std::string& dict, const std::string& data, const std::string& eol = "\n") {
  return std::to_string(num) + " 0 obj\n<< /Type /XRef " + dict + " /Length " + std::to_string(data.size()) +
         " >>\nstream" + eol + data + "\nendstream\nendobj\n";
}

// Raw bytes from values 0 to 255; stream data holds zeros, which would end a string literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(XRefReaderTest, FindStartXRefCases) {
  struct TCase {
    std::string tail;
    int expected;
    const char* label;
  };
  // The last startxref counts and text after %%EOF is ignored, but junk between the number and
  // %%EOF, or no %%EOF at all, gives 0.
  const std::vector<TCase> cases = {
      {"startxref\n123\n%%EOF\n", 123, "plain"},
      {"startxref\n100\n%%EOF\nstartxref\n200\n%%EOF\n", 200, "two markers: the last counts"},
      {"startxref\n77\n%%EOF\n\n\n  garbage after", 77, "trailing garbage ignored"},
      {"startxref\n77 junk\n%%EOF\n", 0, "garbage between number and marker"},
      {"startxref\n77\n", 0, "no marker"},
  };
  for (const auto& c : cases) {
    std::string bytes = "%PDF-1.4\n" + c.tail;
    TPDFXRefReader reader(bytes);
    EXPECT_EQ(reader.FindStartXRef(), c.expected) << c.label;
  }
}

TEST(XRefReaderTest, ClassicTableWithTwoSubsectionsAndPrev) {
  std::string older = "%PDF-1.4\n";
  const long olderXref = static_cast<long>(older.size());
  older += "xref\n0 3\n" + fixture::Entry(0, 65535, 'f') + fixture::Entry(100, 0, 'n') + fixture::Entry(200, 0, 'n') +
           "trailer\n<< /Size 3 >>\n";
  const long newerXref = static_cast<long>(older.size());
  // The newer section has the subsections "0 1" and "2 1" and points back to the older one through
  // /Prev.
  std::string bytes = older + "xref\n0 1\n" + fixture::Entry(0, 65535, 'f') + "2 1\n" + fixture::Entry(300, 4, 'n') +
                      "trailer\n<< /Size 3 /Prev " + std::to_string(olderXref) + " >>\nstartxref\n" +
                      std::to_string(newerXref) + "\n%%EOF\n";
  TRecorded r = ReadAll(bytes);
  ASSERT_TRUE(r.Ok);
  // Two entries from the newer section, then three from the older: index 1 is object 2 from the
  // newer section, index 3 is object 1 from the older, and object 2 is reported by both.
  ASSERT_EQ(r.Entries.size(), 5u);
  EXPECT_EQ(r.Entries[1], std::make_tuple(2, 300, 'n', 4));  // newest section first
  EXPECT_EQ(r.Entries[3], std::make_tuple(1, 100, 'n', 0));
  ASSERT_EQ(r.Trailers.size(), 2u);
  // The trailers come in the same order, so the first is the newer one, carrying /Prev.
  EXPECT_NE(r.Trailers[0].find("/Prev"), std::string::npos);
}

TEST(XRefReaderTest, SectionKeywordNearTheOffset) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  // The offset may miss the xref keyword by a few bytes either way, from 10 before it to 4 after
  // it.
  for (int shift : {-10, -3, 0, 4}) {
    std::string bytes = b.Bytes;
    const std::string marker = "startxref\n" + std::to_string(b.XRefOffset);
    bytes.replace(bytes.rfind(marker), marker.size(), "startxref\n" + std::to_string(b.XRefOffset + shift));
    EXPECT_TRUE(ReadAll(bytes).Ok) << "shift " << shift;
  }
}

// Offset 9 points at "startxref" itself; the "xref" inside that word must not be taken for a
// section keyword.
TEST(XRefReaderTest, WindowWithOnlyStartxrefFails) {
  std::string bytes = "%PDF-1.4\nstartxref\n9\n%%EOF\n";
  EXPECT_FALSE(ReadAll(bytes).Ok);
}

TEST(XRefReaderTest, TrailerKeywordDirectlyFollowedByDictionary) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  std::string bytes = b.Bytes;
  bytes.replace(bytes.find("trailer\n"), 8, "trailer");
  EXPECT_TRUE(ReadAll(bytes).Ok);
}

TEST(XRefReaderTest, StreamRangesWidthsAndDataStart) {
  struct TCase {
    std::string dict;
    std::string data;
    std::string eol;
    std::vector<std::tuple<int, long, char, int>> expected;
    const char* label;
  };
  // Traced: W [1 2 1] gives 4-byte rows, so 1 0x01 0x02 7 is type 1, offset 0x0102 = 258,
  // generation 7. With Index [5 2] the rows are objects 5 and 6; type 2 becomes 'c', and the
  // unknown type 9 becomes ' ' with zero fields. A zero-width type field means type 1, and W [1 4
  // 2] reads 0 1 0 0 0 as offset 65536.
  const std::vector<TCase> cases = {
      {"/Size 2 /W [1 2 1]", Bytes({0, 0, 0, 255, 1, 0x01, 0x02, 7}), "\n",
       {{0, 0, 'f', 255}, {1, 258, 'n', 7}}, "no Index: one range from 0"},
      {"/Size 9 /Index [5 2] /W [1 2 1]", Bytes({2, 0, 9, 3, 9, 0, 0, 0}), "\r\n",
       {{5, 9, 'c', 3}, {6, 0, ' ', 0}}, "Index range, member and unknown type, CR LF"},
      {"/Size 2 /W [0 2 0]", Bytes({0, 10, 0, 20}), "\n", {{0, 10, 'n', 0}, {1, 20, 'n', 0}}, "no type field"},
      {"/Size 1 /W [1 4 2]", Bytes({1, 0, 1, 0, 0, 0, 3}), "\n", {{0, 65536, 'n', 3}}, "four-byte offsets"},
      {"/Size 1 /W [1 2 1]", Bytes({0, 1, 0, 5, 0}), "\r", {{0, 5, 'n', 0}}, "lone CR taken as CR LF"},
  };
  // In the lone CR case the byte after CR is skipped as if it were LF, so the data starts at 1 0 5
  // 0: type 1, offset 5, generation 0.
  for (const auto& c : cases) {
    std::string bytes = "%PDF-1.5\n";
    const long at = static_cast<long>(bytes.size());
    bytes += XRefStreamObject(9, c.dict, c.data, c.eol);
    bytes += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
    TRecorded r = ReadAll(bytes);
    EXPECT_TRUE(r.Ok) << c.label;
    EXPECT_EQ(r.Entries, c.expected) << c.label;
    // Each stream dictionary is reported once, as the trailer.
    EXPECT_EQ(r.Trailers.size(), 1u) << c.label;
  }
}

TEST(XRefReaderTest, StreamWithIndirectLengthGivesNoEntries) {
  std::string bytes = "%PDF-1.5\n";
  const long at = static_cast<long>(bytes.size());
  // The stream's /Length is a reference the reader does not follow, so no entries come, yet the
  // section still counts as read.
  bytes += "9 0 obj\n<< /Type /XRef /Size 1 /W [1 2 1] /Length 8 0 R >>\nstream\n" + Bytes({1, 0, 9, 0}) +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  TRecorded r = ReadAll(bytes);
  EXPECT_TRUE(r.Ok);
  EXPECT_TRUE(r.Entries.empty());
}

TEST(XRefReaderTest, HybridGivesTableEntriesThenStreamEntries) {
  std::string bytes = "%PDF-1.5\n";
  const long stm = static_cast<long>(bytes.size());
  // Stream rows: object 0 is type 0, object 1 is type 2 in stream 9 at index 0, and object 2 is
  // type 1 at offset 50.
  bytes += XRefStreamObject(9, "/Size 3 /W [1 2 1]", Bytes({0, 0, 0, 0, 2, 0, 9, 0, 1, 0, 50, 0}));
  const long table = static_cast<long>(bytes.size());
  bytes += "xref\n0 2\n" + fixture::Entry(0, 65535, 'f') + fixture::Entry(1, 0, 'f') + "trailer\n<< /Size 3 /XRefStm " +
           std::to_string(stm) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  TRecorded r = ReadAll(bytes);
  ASSERT_TRUE(r.Ok);
  // The table's two free entries come first, then the three stream entries; object 1 appears free
  // in the table and compressed in the stream.
  ASSERT_EQ(r.Entries.size(), 5u);
  EXPECT_EQ(std::get<2>(r.Entries[1]), 'f');
  EXPECT_EQ(r.Entries[3], std::make_tuple(1, 9, 'c', 0));
  EXPECT_EQ(r.Entries[4], std::make_tuple(2, 50, 'n', 0));
}

TEST(XRefReaderTest, LoopingPrevChainIsReadOnce) {
  std::string bytes = "%PDF-1.4\n";
  const long at = static_cast<long>(bytes.size());
  // /Prev names the section's own offset.
  bytes += "xref\n0 1\n" + fixture::Entry(0, 65535, 'f') + "trailer\n<< /Size 1 /Prev " + std::to_string(at) +
           " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  TRecorded r = ReadAll(bytes);
  EXPECT_TRUE(r.Ok);
  // The loop ends after the first read: one entry and one trailer.
  EXPECT_EQ(r.Entries.size(), 1u);
  EXPECT_EQ(r.Trailers.size(), 1u);
}

// Tables whose intent is plain although they break the fixed layout: each reads the same
// entries as the well-formed table, without damage.
TEST(XRefReaderTest, LenientTableLayouts) {
  const std::string head = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n";  // object 1 at 9
  const std::string trailer = "trailer\n<< /Size 3 >>\n";
  struct TCase {
    std::string table;
    const char* label;
  };
  const std::vector<TCase> cases = {
      {"xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000009 00001 f \n", "standard 20-byte entries"},
      {"xref\n0 3\n0000000000 65535 f\n0000000009 00000 n\n0000000009 00001 f\n", "19-byte entries (one LF)"},
      {"xref\n0 3\n0000000000 65535 f\r\n0000000009 00000 n\r\n0000000009 00001 f\r\n", "21-byte entries (blank, CR LF)"},
      {"xref\n0 3\r\n0000000000 65535 f \r\n0000000009 00000 n \r\n0000000009 00001 f \r\n", "CR LF after the header"},
      {"xref 0 3 0000000000 65535 f 0000000009 00000 n 0000000009 00001 f ", "no line breaks at all"},
      {"xref\n1 3\n0000000000 65535 f \n0000000009 00000 n \n0000000009 00001 f \n", "subsection header off by one"},
      {"xref\n0 3\n0000000000 65535 f \n 9     0 n \n0000000009     1 f \n", "numbers padded with blanks"},
      {"xref\n0 3\n0000000000 65535 f \n0000000009  00000   n \n000000009 0001 f \n", "fields apart by several blanks"},
  };
  // Every layout gives these entries: object 0 heads the free list, and objects 1 and 2 both point
  // at 9, one in use and one free.
  const std::vector<std::tuple<int, long, char, int>> expected = {{0, 0, 'f', 65535}, {1, 9, 'n', 0}, {2, 9, 'f', 1}};
  // In the off-by-one case the header says 1, yet the entries still number from 0.
  for (const auto& c : cases) {
    const std::string bytes = head + c.table + trailer + "startxref\n" + std::to_string(head.size()) + "\n%%EOF\n";
    TPDFXRefReader reader(bytes);
    std::vector<std::tuple<int, long, char, int>> entries;
    reader.OnEntry = [&](int32_t n, int64_t a, char k, int32_t b) { entries.emplace_back(n, a, k, b); };
    EXPECT_TRUE(reader.ReadSection(reader.FindStartXRef())) << c.label;
    EXPECT_EQ(entries, expected) << c.label;
    // None of these layouts counts as damage.
    EXPECT_FALSE(reader.Damaged()) << c.label;
  }
}

// What the reader cannot take as it stands is reported, so the document checks and repairs.
TEST(XRefReaderTest, DamageIsReported) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  struct TCase {
    std::string from, to;
    bool read;
    const char* label;
  };
  // The first two still read despite the damage; a startxref 100 bytes past the section, or one
  // with no number, fails the read; a /Prev back to the same section still reads. All five set
  // Damaged.
  const std::vector<TCase> cases = {
      {"0000000009 00000 n", "000x000009 00000 n", true, "an unreadable entry"},
      {"xref\n0 6", "xref\n0 9", true, "fewer entries than counted"},
      {"startxref\n" + std::to_string(b.XRefOffset), "startxref\n" + std::to_string(b.XRefOffset + 100), false,
       "startxref names no section"},
      {"startxref\n" + std::to_string(b.XRefOffset), "startxref\nnothing", false, "startxref without a number"},
      {"/Size 6", "/Size 6 /Prev " + std::to_string(b.XRefOffset), true, "Prev loops back to the same section"},
  };
  for (const auto& c : cases) {
    std::string bytes = b.Bytes;
    bytes.replace(bytes.find(c.from), c.from.size(), c.to);
    TPDFXRefReader reader(bytes);
    EXPECT_EQ(reader.ReadSection(reader.FindStartXRef()), c.read) << c.label;
    EXPECT_TRUE(reader.Damaged()) << c.label;
  }
}

// Bytes in front of "%PDF-" that every offset leaves out: the section is found from the header.
TEST(XRefReaderTest, SectionCountedFromTheHeader) {
  fixture::TBuilt b = fixture::Classic(fixture::OnePage());
  // 61 bytes before "%PDF-", which the fixture's offsets do not include.
  const std::string prefix = std::string(60, '-') + "\n";
  const std::string bytes = prefix + b.Bytes;
  TPDFXRefReader plain(bytes);
  // Counting from byte 0, startxref lands 61 bytes short of the section, farther off than the
  // reader searches.
  EXPECT_FALSE(plain.ReadSection(plain.FindStartXRef()));
  // The second argument gives where the header starts, so offsets are counted from there.
  TPDFXRefReader shifted(bytes, static_cast<int32_t>(prefix.size()));
  EXPECT_TRUE(shifted.ReadSection(shifted.FindStartXRef()));
}

}  // namespace
