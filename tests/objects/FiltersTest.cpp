/*
 * Tests the stream decoders: Flate with and without an output ceiling, PNG and TIFF predictors,
 * ASCII85, LZW, and ASCIIHex and RunLength with their end status. It also tests the stream level,
 * where /Filter and /DecodeParms in a stream's dictionary choose the chain. DecodedData returns
 * bytes directly, while DecodeData reports with a bool whether every filter was undone and sets
 * its output either way. The ceiling on decoded size belongs to each pool through DecodeLimit.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "uPDFFilters.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

std::string Compress(const std::string& s) { return Deflate(s); }

TEST(Flate, RoundTripAndDamage) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string z = Compress(text);
  ASSERT_FALSE(z.empty());
  EXPECT_EQ(Inflate(z), text);
  // Input that is not zlib and empty input both give an empty string, and deflating nothing gives
  // nothing rather than a zlib stream with an empty body.
  EXPECT_EQ(Inflate("not a zlib stream"), "");
  EXPECT_EQ(Inflate(""), "");
  EXPECT_EQ(Deflate(""), "");
  // A stream cut in half still inflates as far as it goes, and the result is a non-empty prefix of
  // the text.
  std::string half = Inflate(z.substr(0, z.size() / 2));
  EXPECT_GT(half.size(), 0u);
  EXPECT_LT(half.size(), text.size());
  EXPECT_EQ(text.compare(0, half.size(), half), 0);
}

TEST(Flate, OutputCeilingStopsBombs) {
  std::string zeros(8 << 20, '\0');
  std::string z = Compress(zeros);
  // With a plain size cap, Inflate returns the first 1 MiB of the 8 MiB of zeros, cut at exactly
  // the cap. The status form tested further down returns nothing instead.
  std::string out = Inflate(z, 1 << 20);
  EXPECT_EQ(out.size(), size_t(1) << 20);
  EXPECT_EQ(Inflate(z).size(), zeros.size());
}

TEST(Predictor, PngRowsAllTypes) {
  // Columns 2, Colors 1: rows of a type byte and two data bytes.
  const struct {
    const char* label;
    std::string rows;
    std::string out;
  } cases[] = {
      {"none", std::string("\x00\x01\x02", 3), std::string("\x01\x02", 2)},
      {"sub", std::string("\x01\x01\x02", 3), std::string("\x01\x03", 2)},
      {"up", std::string("\x00\x01\x02\x02\x01\x01", 6), std::string("\x01\x02\x02\x03", 4)},
      {"average", std::string("\x00\x04\x06\x03\x01\x01", 6), std::string("\x04\x06\x03\x05", 4)},
      {"paeth", std::string("\x00\x04\x06\x04\x01\x01", 6), std::string("\x04\x06\x05\x07", 4)},
      {"unknown type", std::string("\x07\x09\x09", 3), std::string("\x09\x09", 2)},
      {"partial row dropped", std::string("\x00\x01\x02\x00\x05", 5), std::string("\x01\x02", 2)},
      {"wraps modulo 256", std::string("\x01\xFF\x02", 3), std::string("\xFF\x01", 2)},
  };
  // Predictor 12 selects the PNG row filters, where each row starts with its own type byte. In the
  // average row the first byte is (0 + 4) / 2 + 1 = 3 and the second is (3 + 6) / 2 + 1 = 5. Paeth
  // picks whichever neighbour is nearest to left + up - upper-left, which gives 4 + 1 = 5 and then
  // 6 + 1 = 7. An unknown type byte leaves its row as it is, and a trailing part row is dropped.
  TPredictorParams p;
  p.Predictor = 12;
  p.Columns = 2;
  for (const auto& c : cases) EXPECT_EQ(InflateWithPredictor(Compress(c.rows), p), c.out) << c.label;
}

TEST(Predictor, XRefStreamStyleUpRows) {
  std::string rows;
  rows += std::string("\x02\x01\x00\x10\x00\x00", 6);
  rows += std::string("\x02\x00\x00\x05\x00\x00", 6);
  TPredictorParams p;
  p.Predictor = 12;
  p.Columns = 5;
  // These are up rows over a zero first row. The first row comes out as stored, and the second
  // adds it byte by byte, so 0x05 + 0x10 gives 0x15.
  EXPECT_EQ(InflateWithPredictor(Compress(rows), p), std::string("\x01\x00\x10\x00\x00\x01\x00\x15\x00\x00", 10));
}

TEST(Predictor, TiffAndUnsupported) {
  TPredictorParams p;
  p.Predictor = 2;
  p.Colors = 3;
  p.Columns = 2;
  // TIFF predictor 2 with three colours adds each pixel's samples to those of the pixel before it,
  // so 01 01 01 plus 01 02 03 gives 02 03 04. The seventh byte is less than a row and passes
  // through.
  EXPECT_EQ(InflateWithPredictor(Compress(std::string("\x01\x02\x03\x01\x01\x01\x09", 7)), p),
            std::string("\x01\x02\x03\x02\x03\x04\x09", 7));
  p.Colors = 2;
  // With these settings the inflated bytes come back with no predictor undone.
  EXPECT_EQ(InflateWithPredictor(Compress("abcd"), p), "abcd");
  p.Predictor = 12;
  p.BitsPerComponent = 4;
  EXPECT_EQ(InflateWithPredictor(Compress("abcd"), p), "abcd");
}

TEST(Ascii85, DecodeTable) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"9jqo^~>", "Man "},
      {"9jq o^ ~>", "Man "},
      {"z~>", std::string(4, '\0')},
      {"9jqo^", ""},
      {"9jqo^BlbD-BleB1DJ+*+F(f,q/0JhKF<GL>Cj@.4Gp$d7F!,L7@<6@)/0JDEF<G%<+EV:2F!,O<DJ+*.@<*K0@<6L(Df-\\0Ec5e;DffZ(EZee.Bl.9pF\"AGXBPCsi+DGm>@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=@3BB/F*&OCAfu2/AKYi(DIb:@FD,*)+C]U=~>",
       ""},
      {"/c~>", "."},
      {"s8W-!~>", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"uuuuu~>", std::string(4, '\0')},
      {"!~>", ""},
  };
  // Without the ~> end marker nothing is decoded. A group whose value passes 2^32, such as uuuuu,
  // gives four zero bytes, and a lone last character gives no byte. Case 4, a long text, is
  // checked only at its start.
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (i == 4) continue;  // length-only check below
    EXPECT_EQ(Ascii85Decode(cases[i].in), cases[i].out) << cases[i].in;
  }
  EXPECT_EQ(Ascii85Decode(cases[4].in).substr(0, 9), "Man is di");
}

TEST(Ascii85, EncodeDecodeRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>((i * 37) & 0xFF));
  bytes += std::string(8, '\0') + "tail";
  std::string enc = Ascii85Encode(bytes);
  // Runs of four zero bytes are written as z, and the output is broken into lines with CR LF.
  // Decoding must undo both.
  EXPECT_NE(enc.find('z'), std::string::npos);
  EXPECT_NE(enc.find("\r\n"), std::string::npos);
  EXPECT_EQ(Ascii85Decode(enc), bytes);
}

// Packs 9-bit codes most significant bit first.
std::string PackCodes(const std::vector<int>& codes, int width = 9) {
  // Bits collect in buf and whole bytes leave from the top. With 9-bit codes at most 15 bits wait
  // at a time, so 32 bits are enough. The last part byte is padded with zero bits.
  std::string out;
  uint32_t buf = 0;
  int bits = 0;
  for (int c : codes) {
    buf = (buf << width) | static_cast<uint32_t>(c);
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<char>((buf >> (bits - 8)) & 0xFF));
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<char>((buf << (8 - bits)) & 0xFF));
  return out;
}

TEST(Lzw, DecodeTable) {
  const struct {
    const char* label;
    std::vector<int> codes;
    std::string out;
  } cases[] = {
      {"with clear and end", {256, 'A', 'B', 258, 257}, "ABAB"},
      {"without clear", {'A', 'B', 258, 257}, "ABAB"},
      {"without end", {256, 'A', 'B', 258}, "ABAB"},
      {"code equal to next", {256, 'A', 258, 257}, "AAA"},
      {"code beyond next skipped", {256, 'A', 300, 'B', 257}, "AB"},
      {"clear restarts", {256, 'A', 256, 'B', 257}, "AB"},
  };
  // Code 256 clears the table and 257 ends the data, so new entries start at 258. A code equal to
  // the next entry is the previous string plus its own first byte, so A followed by 258 gives AAA.
  // A code past the next entry is skipped, and a clear in mid-stream drops the table.
  for (const auto& c : cases) EXPECT_EQ(LzwDecode(PackCodes(c.codes)), c.out) << c.label;
}

TEST(Lzw, WidthGrowsWithEarlyChange) {
  // 300 distinct pairs push the table past 511 entries, so the decoder must switch widths.
  std::string text;
  // 2000 letters made from a mix of two counters repeat enough pairs for the table to pass 511
  // entries.
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
  // The encoder adds each entry one code ahead of the decoder, so its widths change when its
  // next code reaches 512, 1024 and 2048.
  std::map<std::string, int> dict;
  for (int i = 0; i < 256; ++i) dict[std::string(1, static_cast<char>(i))] = i;
  int next = 258, width = 9;
  std::string out;
  uint64_t buf = 0;
  int bits = 0;
  // put packs codes most significant bit first, like PackCodes. It reads width by reference, so a
  // width change takes effect from the next code written.
  auto put = [&](int code) {
    buf = (buf << width) | static_cast<uint64_t>(code);
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<char>((buf >> (bits - 8)) & 0xFF));
      bits -= 8;
    }
  };
  // A leading clear code starts the stream at 9 bits.
  put(256);
  std::string w;
  for (char ch : text) {
    std::string wc = w + ch;
    if (dict.count(wc)) {
      w = wc;
      continue;
    }
    // The longest known prefix w is written once w plus the next letter is new, and that pair
    // becomes the next entry.
    put(dict[w]);
    dict[wc] = next++;
    if (next == 512) width = 10;
    if (next == 1024) width = 11;
    if (next == 2048) width = 12;
    w = std::string(1, ch);
  }
  put(dict[w]);
  put(257);
  // The last part byte is padded with zero bits.
  if (bits > 0) out.push_back(static_cast<char>((buf << (8 - bits)) & 0xFF));
  EXPECT_EQ(LzwDecode(out), text);
}

TEST(DecodedData, FilterChains) {
  TPDFStructure pool;
  // Every reference resolves to a fresh /FlateDecode name, whichever number it has.
  pool.OnLookupIndirect = [&](TPDFIndRef*, int32_t, int32_t) -> TPDFObject* { return pool.NewName("FlateDecode"); };
  const std::string payload = "hello filters";
  std::string a85z = Ascii85Encode(Compress(payload));

  TPDFStream* chain = pool.NewStream(a85z);
  chain->Dict->SetValue("Filter", pool.Parse("[/ASCII85Decode /FlateDecode]"));
  // Filters apply in array order: ASCII85 first, then Flate.
  EXPECT_EQ(chain->DecodedData(), payload);

  TPDFStream* refItem = pool.NewStream(Compress(payload));
  refItem->Dict->SetValue("Filter", pool.Parse("[1 0 R]"));
  // A reference inside the filter array is not resolved, so the data stay compressed. A reference
  // that is the whole /Filter value is resolved and inflated.
  EXPECT_EQ(refItem->DecodedData(), Compress(payload));

  TPDFStream* refFilter = pool.NewStream(Compress(payload));
  refFilter->Dict->SetValue("Filter", pool.NewReference(1, 0));
  EXPECT_EQ(refFilter->DecodedData(), payload);

  TPDFStream* notZlib = pool.NewStream("garbage");
  notZlib->Dict->SetValue("Filter", pool.NewName("FlateDecode"));
  // Data that are not zlib decode to an empty string.
  EXPECT_EQ(notZlib->DecodedData(), "");

  TPDFStream* dct = pool.NewStream("\xFF\xD8jpeg");
  dct->Dict->SetValue("Filter", pool.NewName("DCTDecode"));
  // DCT image data are returned as stored.
  EXPECT_EQ(dct->DecodedData(), "\xFF\xD8jpeg");

  TPDFStream* abbreviated = pool.NewStream(Compress(payload));
  abbreviated->Dict->SetValue("Filter", pool.NewName("Fl"));
  // DecodedData does not take the abbreviation Fl, unlike DecodeData below, so the data stay
  // compressed.
  EXPECT_EQ(abbreviated->DecodedData(), Compress(payload));

  std::string rows = std::string("\x02\x01\x02", 3) + std::string("\x02\x01\x01", 3);
  TPDFStream* dp = pool.NewStream(Compress(rows));
  dp->Dict->SetValue("Filter", pool.NewName("FlateDecode"));
  // The abbreviated DP key is read as decode parameters. Rows 02 01 02 and 02 01 01 are up rows,
  // giving 01 02 and then 02 03.
  dp->Dict->SetValue("DP", pool.Parse("<</Predictor 12 /Columns 2>>"));
  EXPECT_EQ(dp->DecodedData(), std::string("\x01\x02\x02\x03", 4));
}

// The decoders that report how their data ended, one row per case.
TEST(ByteFilters, DecodeTable) {
  using TDecoder = TBytes (*)(std::string_view, TDecodeStatus&);
  // RunLength at the default ceiling.
  const TDecoder runs = [](std::string_view in, TDecodeStatus& status) { return RunLengthDecode(in, status); };
  // A lambda without captures converts to the plain function pointer type, and inside it
  // RunLengthDecode's ceiling takes its default.
  struct TCase {
    TDecoder decode;
    std::string in;
    std::string out;
    TDecodeStatus status;
    const char* label;
  };
  // For RunLength, length bytes 0 to 127 copy the next n + 1 bytes and 129 to 255 repeat the next
  // byte 257 - n times, so 0x81 gives 128 copies. The byte 128 ends the data.
  const std::vector<TCase> cases = {
      {AsciiHexDecode, "48656C6C6F>", "Hello", TDecodeStatus::Complete, "hex: plain"},
      {AsciiHexDecode, "48 65\n6c 6C\t6f >", "Hello", TDecodeStatus::Complete, "hex: blanks and either case"},
      {AsciiHexDecode, "414>", "A@", TDecodeStatus::Complete, "hex: a last lone digit counts as followed by 0"},
      {AsciiHexDecode, ">", "", TDecodeStatus::Complete, "hex: empty"},
      {AsciiHexDecode, "4142", "AB", TDecodeStatus::Damaged, "hex: no end marker"},
      {AsciiHexDecode, "41G42>", "A", TDecodeStatus::Damaged, "hex: a byte that is no digit ends the data"},
      {runs,
       std::string("\x02"
                   "abc\x80",
                   5),
       "abc", TDecodeStatus::Complete, "runs: literal"},
      {runs,
       std::string("\xFE"
                   "x\x80",
                   3),
       "xxx", TDecodeStatus::Complete, "runs: repeat of 257 - 254"},
      {runs,
       std::string("\x81"
                   "y\x80",
                   3),
       std::string(128, 'y'), TDecodeStatus::Complete, "runs: longest repeat"},
      {runs,
       std::string("\x00"
                   "a\xFF"
                   "b\x80"
                   "ignored",
                   12),
       "abb", TDecodeStatus::Complete, "runs: data after the end marker"},
      {runs,
       std::string("\x04"
                   "ab",
                   3),
       "ab", TDecodeStatus::Damaged, "runs: literal cut off"},
      {runs, std::string("\xFE", 1), "", TDecodeStatus::Damaged, "runs: repeat without its byte"},
  };
  for (const auto& c : cases) {
    TDecodeStatus status;
    EXPECT_EQ(c.decode(c.in, status), c.out) << c.label;
    EXPECT_EQ(status, c.status) << c.label;
  }
}

// Outputs beyond the ceiling are measured, never built: the checked decoders give nothing.
TEST(DecodeCeiling, BombsGiveTooLargeAndNothing) {
  constexpr size_t kLimit = 1 << 20;
  TDecodeStatus status;
  // 8 MiB of z meet a 1 MiB ceiling. The status form returns an empty string with TooLarge rather
  // than a cut prefix.
  EXPECT_EQ(Inflate(Compress(std::string(8 << 20, 'z')), status, kLimit), "");
  EXPECT_EQ(status, TDecodeStatus::TooLarge);
  EXPECT_EQ(Inflate(Compress(std::string(1 << 20, 'z')), status, kLimit).size(), size_t(1) << 20);
  EXPECT_EQ(status, TDecodeStatus::Complete) << "exactly the ceiling still fits";
  std::string runs;
  for (int i = 0; i < 10000; ++i) runs += "\x81q";
  // 10000 runs of 128 bytes make 1,280,000 bytes, past the ceiling of 1,048,576.
  EXPECT_EQ(RunLengthDecode(runs + "\x80", status, kLimit), "");
  EXPECT_EQ(status, TDecodeStatus::TooLarge);
  // Larger outputs than one pass holds are counted first, then inflated at their size.
  const std::string big(40 << 20, 'b');
  // Without a ceiling argument, the 40 MiB inflate whole.
  EXPECT_EQ(Inflate(Compress(big), status), big);
  EXPECT_EQ(status, TDecodeStatus::Complete);
  const std::string z = Compress(big);
  // Half the compressed data inflate to a correct prefix with status Damaged.
  EXPECT_EQ(Inflate(z.substr(0, z.size() / 2), status).substr(0, 100), big.substr(0, 100));
  EXPECT_EQ(status, TDecodeStatus::Damaged);
}

TEST(DecodeData, DecodesOrRefusesVisibly) {
  TPDFStructure pool;
  const std::string payload = "q 1 0 0 1 0 0 cm Q";
  struct TCase {
    std::string data;
    std::string filter;  // the /Filter value as PDF text
    std::string parms;   // the /DecodeParms value, or empty
    bool decodes;
    std::string decoded;
    const char* label;
  };
  // In the RunLength row, 0x01 copies the next two bytes, q and a space, then 0xFE repeats 0 three
  // times and 0x80 ends the data, giving "q 000".
  const std::vector<TCase> cases = {
      {payload, "", "", true, payload, "no filter"},
      {Compress(payload), "/Fl", "", true, payload, "abbreviated Flate"},
      {"7120312030203020312030203020636D2051>", "/AHx", "", true, "q 1 0 0 1 0 0 cm Q", "abbreviated ASCIIHex"},
      {std::string("\x01" "q \xFE" "0\x80", 6), "/RL", "", true, "q 000", "abbreviated RunLength"},
      {Ascii85Encode(Compress(payload)), "[/A85 /Fl]", "", true, payload, "abbreviated chain"},
      {payload, "/Crypt", "", true, payload, "identity crypt filter"},
      {payload, "/Crypt", "<< /Name /StdCF >>", false, "", "a crypt filter that encrypts"},
      {"\xFF\xD8jpeg", "/DCTDecode", "", false, "", "image data stay encoded"},
      {"data", "/JBIG2Decode", "", false, "", "JBIG2"},
      {"data", "/CCF", "", false, "", "abbreviated CCITT fax"},
      {Compress(payload), "[/FlateDecode /Frobnicate]", "", false, "", "an unknown filter in a chain"},
      {Compress(payload), "/FlateDecode", "<< /Predictor 12 /BitsPerComponent 4 >>", false, "", "predictor not undone"},
      {payload, "/LZWDecode", "<< /EarlyChange 0 >>", false, "", "LZW without early change"},
  };
  for (const auto& c : cases) {
    TPDFStream* s = pool.NewStream(c.data);
    if (!c.filter.empty()) s->Dict->SetValue("Filter", pool.Parse(c.filter));
    if (!c.parms.empty()) s->Dict->SetValue("DecodeParms", pool.Parse(c.parms));
    // out starts as "old", so each row also shows that DecodeData overwrites it even when it
    // returns false, leaving an empty string.
    TBytes out = "old";
    EXPECT_EQ(s->DecodeData(out), c.decodes) << c.label;
    EXPECT_EQ(out, c.decoded) << c.label;
  }
  // DecodedData decodes ASCIIHex and RunLength under their full names.
  TPDFStream* hex = pool.NewStream("48 69>");
  // The full names are decoded by DecodedData as well as by DecodeData.
  hex->Dict->SetValue("Filter", pool.NewName("ASCIIHexDecode"));
  EXPECT_EQ(hex->DecodedData(), "Hi");
  TPDFStream* rl = pool.NewStream(std::string("\xFDz\x80", 3));
  rl->Dict->SetValue("Filter", pool.Parse("[/RunLengthDecode]"));
  EXPECT_EQ(rl->DecodedData(), "zzzz");
}

}  // namespace

// The ceiling is the pool's: one pool's setting leaves another's streams alone.
TEST(DecodeCeiling, BelongsToThePool) {
  // 2 MiB of data, with a 1 MiB DecodeLimit on one pool only.
  const std::string big(2 << 20, 'b');
  TPDFStructure limited, plain;
  limited.DecodeLimit = 1 << 20;
  for (TPDFStructure* pool : {&limited, &plain}) {
    TPDFStream* s = pool->NewStream(Compress(big));
    s->Dict->SetValue("Filter", pool->NewName("FlateDecode"));
    TBytes out;
    // Only the pool without a limit decodes; the limited one returns false and leaves out empty.
    const bool decodes = pool == &plain;
    EXPECT_EQ(s->DecodeData(out), decodes);
    EXPECT_EQ(out.size(), decodes ? big.size() : 0);
  }
}
