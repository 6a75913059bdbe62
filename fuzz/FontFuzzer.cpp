// A font dictionary from arbitrary text (objects "N 0 obj ... endobj" resolve by number, the
// first one is the font; a "stream" object's data follows its dictionary up to "endstream"),
// then measuring, encoding and laying out text with it. Nothing may crash or hang.
#include <cstdint>
#include <map>
#include <string>

#include "uPDFFont.h"
#include "uPDFPainter.h"
#include "uPDFStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TPDFStructure pool;
  std::map<int32_t, TPDFObject*> objects;
  pool.OnLookupIndirect = [&](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    auto it = objects.find(num);
    return it == objects.end() ? nullptr : it->second;
  };
  int32_t first = 0;
  size_t p = 0;
  for (int32_t num = 1; p < text.size() && num < 64; ++num) {
    size_t end = 0;
    TPDFObject* obj = pool.Parse(text.substr(p), &end);
    if (!obj || end == 0) break;
    p += end;
    std::string_view rest = text.substr(p);
    if (auto* dict = obj->AsDictionary(); dict && rest.substr(0, 7) == "stream\n") {
      size_t stop = rest.find("endstream");
      std::string bytes(rest.substr(7, stop == std::string_view::npos ? rest.size() - 7 : stop - 7));
      TPDFStream* stream = pool.NewStream(bytes);
      stream->SetDictionary(dict);
      stream->SetRawData(bytes);
      obj = stream;
      p += stop == std::string_view::npos ? rest.size() : stop + 9;
    }
    objects[num] = obj;
    TPDFStructure::Hold(obj);
    if (!first) first = num;
  }
  if (!first) return 0;

  TPDFFont font(&pool, "F1");
  font.LoadFromDictionary(pool.NewReference(first, 0));
  std::string all;
  for (int b = 0; b < 256; ++b) {
    font.CharWidth(static_cast<unsigned char>(b));
    all.push_back(static_cast<char>(b));
  }
  font.EncodeText(all);

  TPDFPainter painter;
  painter.SetFont(&font, 11);
  std::string sample(text.substr(0, 300));
  painter.SetTextAlign(static_cast<int32_t>(size % 6));
  painter.GetTextWidth(sample);
  painter.DrawWrappedText(sample, "\r", 2, 100, 80);
  painter.FitTextBox(sample, static_cast<int32_t>(size % 6), 0, 100, 90, 40, "\r\n");
  painter.DrawText(sample, 0, 0);
  return 0;
}
