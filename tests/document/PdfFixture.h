// Small hand-written PDF files for the document tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixture {

struct TObject {
  int Num;
  std::string Body;  // what stands between "N G obj\n" and "\nendobj\n"
  int Gen = 0;
};

struct TBuilt {
  std::string Bytes;
  std::vector<std::pair<int, long>> Offsets;  // object number -> offset
  long XRefOffset = 0;
  long OffsetOf(int num) const {
    for (auto& [n, o] : Offsets)
      if (n == num) return o;
    return -1;
  }
};

// A PDF hexadecimal string of any bytes.
inline std::string HexString(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out + ">";
}

inline std::string Entry(long offset, int gen, char kind) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010ld %05d %c \n", offset, gen, kind);
  return buf;
}

// A classic file: header, the objects in the given order, one table covering 0..highest
// (missing numbers free), trailer with Size and the extra entries, startxref.
inline TBuilt Classic(const std::vector<TObject>& objects, const std::string& trailerExtra = "/Root 1 0 R",
                      const std::string& header = "%PDF-1.4\n") {
  TBuilt b;
  b.Bytes = header;
  int highest = 0;
  for (const auto& o : objects) {
    b.Offsets.emplace_back(o.Num, static_cast<long>(b.Bytes.size()));
    b.Bytes += std::to_string(o.Num) + " " + std::to_string(o.Gen) + " obj\n" + o.Body + "\nendobj\n";
    if (o.Num > highest) highest = o.Num;
  }
  b.XRefOffset = static_cast<long>(b.Bytes.size());
  b.Bytes += "xref\n0 " + std::to_string(highest + 1) + "\n";
  // By number: the offset of its first definition and the generation of its last.
  std::vector<std::pair<long, int>> byNumber(static_cast<size_t>(highest) + 1, {-1, 0});
  for (size_t i = 0; i < objects.size(); ++i) {
    auto& slot = byNumber[static_cast<size_t>(objects[i].Num)];
    if (slot.first < 0) slot.first = b.Offsets[i].second;
    slot.second = objects[i].Gen;
  }
  for (int n = 0; n <= highest; ++n) {
    const auto [off, gen] = byNumber[static_cast<size_t>(n)];
    b.Bytes += off < 0 ? Entry(0, n == 0 ? 65535 : 1, 'f') : Entry(off, gen, 'n');
  }
  b.Bytes += "trailer\n<< /Size " + std::to_string(highest + 1) + " " + trailerExtra + " >>\nstartxref\n" +
             std::to_string(b.XRefOffset) + "\n%%EOF\n";
  return b;
}

// The usual one-page document with a catalog, a page tree and an information dictionary.
inline std::vector<TObject> OnePage() {
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
          {4, "<< /Length 7 >>\nstream\nBT ET q\nendstream"},
          {5, "<< /Title (Old title) /Producer <48656C6C6F> >>"}};
}

}  // namespace fixture
