// Arbitrary text as field values, in both codings of the library object: the input's first
// byte picks how the rest is read (UTF-8 as given, UTF-16BE turned into UTF-8, or Windows-1252
// bytes) and which fields of a small form take it (text fields on one line, multiline, fitted
// and password, a list box with UTF-16 options, a radio group with UTF-8 states, a push
// button's caption). Each value is set, drawn by the library (embedded fonts for what the /DA
// font lacks) and saved; a text value the library took must read back exactly, before and
// after saving, and every saved file must load again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/forms/FormFixture.h"
#include "TTessoran.h"

namespace {

// Fields 1..4 text (plain, multiline, auto size, password), 5 list box, 6 radio group, 7 push
// button.
const std::string& Form() {
  static const std::string pdf = [] {
    formfixture::TFormSpec recipe;
    recipe.Fields = "[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 18 0 R]";
    recipe.AcroFormExtra = "/DR << /Font << /Helv 20 0 R >> >> /DA (/Helv 0 Tf 0 g) /NeedAppearances false";
    recipe.PageAnnots = {"[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 16 0 R 17 0 R 18 0 R]"};
    const std::string widget = "/Subtype /Widget /P 3 0 R /DA (/Helv 10 Tf 0 g) ";
    recipe.Objects = {
        {10, "<< " + widget + "/T (plain) /FT /Tx /Rect [10 700 210 720] >>"},
        {11, "<< " + widget + "/T (lines) /FT /Tx /Ff 4096 /Rect [10 600 110 680] >>"},
        {12, "<< /Subtype /Widget /P 3 0 R /DA (/Helv 0 Tf 0 g) /T (fitted) /FT /Tx /Q 1 /Rect [10 560 60 580] >>"},
        {13, "<< " + widget + "/T (secret) /FT /Tx /Ff 8192 /Rect [10 520 110 540] >>"},
        {14, "<< " + widget + "/T (list) /FT /Ch /Ff 2097152 /Rect [10 400 110 500] "
                              "/Opt [<FEFF004D0061006E> [(w) <FEFF04160456043D043A0430>] (\\200)] >>"},
        {15, "<< /T (gender) /FT /Btn /Ff 49152 /Kids [16 0 R 17 0 R] >>"},
        {16, "<< /Subtype /Widget /Parent 15 0 R /Rect [0 0 9 9] /AP << /N << /#D0#B6 19 0 R /Off 19 0 R >> >> >>"},
        {17, "<< /Subtype /Widget /Parent 15 0 R /Rect [9 0 18 9] /AP << /N << /m 19 0 R /Off 19 0 R >> >> >>"},
        {18, "<< " + widget + "/T (button) /FT /Btn /Ff 65536 /Rect [10 300 110 320] /MK << /CA (Go) >> >>"},
        {19, "<< /Length 0 >>\nstream\n\nendstream"},
        {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
    };
    return formfixture::Build(recipe);
  }();
  return pdf;
}

constexpr int32_t kTextFields = 4;
constexpr int32_t kList = 5;
constexpr int32_t kRadio = 6;
constexpr int32_t kButton = 7;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
}

// UTF-16BE code units as UTF-8; a surrogate without its partner is left out.
std::string FromUtf16(const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t u = (uint32_t{data[i]} << 8) | data[i + 1];
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
      const uint32_t lo = (uint32_t{data[i + 2]} << 8) | data[i + 3];
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
      }
      continue;
    }
    if (u < 0xD800 || u > 0xDFFF) AppendUtf8(out, u);
  }
  return out;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const bool unicode = mode != 2;
  const std::string value = mode == 1 ? FromUtf16(data + 1, size - 1) : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  TTessoran lib;
  lib.SetUnicodeText(unicode ? 1 : 0);
  Check(lib.LoadFromString(Form()) == 1);
  std::vector<std::pair<int32_t, std::string>> taken;
  for (int32_t i = 1; i <= kTextFields; ++i)
    if (lib.SetFormFieldValue(i, value)) taken.emplace_back(i, value);
  lib.SetFormFieldValue(kList, value);
  lib.SetFormFieldSelection(kList, {value, lib.GetFormFieldSubName(kList, 2)});
  lib.SetFormFieldValue(kRadio, value);
  lib.SetFormFieldCaption(kButton, value);
  lib.SetFormFieldDescription(1, value);
  for (int32_t i = 1; i <= kButton; ++i) lib.UpdateAppearanceStream(i);
  // Text the library took is stored without loss: UTF-8 in either text-string form, and the
  // Windows-1252 bytes through PDFDocEncoding (bytes that begin with FE FF are stored as they
  // are and read as UTF-16).
  if (!unicode && value.rfind("\xFE\xFF", 0) == 0) taken.clear();
  for (const auto& [index, text] : taken) Check(lib.GetFormFieldValue(index) == text);
  const std::string saved = lib.SaveToString();
  Check(!saved.empty());
  TTessoran again;
  again.SetUnicodeText(unicode ? 1 : 0);
  Check(again.LoadFromString(saved) == 1);
  for (const auto& [index, text] : taken) Check(again.GetFormFieldValue(index) == text);
  return 0;
}
