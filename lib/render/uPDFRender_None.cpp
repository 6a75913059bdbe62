// The renderer and printing when the library is built without them (TESSORAN_RENDER off):
// every call fails and says why.
#include "uPDFRender.h"
#include "uPDFPrint.h"

namespace {

// The reason both factory calls report when rendering is absent.
constexpr char kNotBuilt[] = "rendering is not built in";

}  // namespace

struct TPDFRenderSource::TState {};

TPDFRenderSource::TPDFRenderSource(std::unique_ptr<TState> state) : State_(std::move(state)) {}
TPDFRenderSource::~TPDFRenderSource() = default;

// FromBytes and FromFile both route through here, so each returns nullptr with the same reason in
// why.
std::shared_ptr<TPDFRenderSource> TPDFRenderSource::Open(std::unique_ptr<TState>, std::string& why) {
  why = kNotBuilt;
  return nullptr;
}

std::shared_ptr<TPDFRenderSource> TPDFRenderSource::FromBytes(std::string, const std::string&, std::string& why) {
  return Open(nullptr, why);
}

std::shared_ptr<TPDFRenderSource> TPDFRenderSource::FromFile(const std::string&, const std::string&, std::string& why) {
  return Open(nullptr, why);
}

// No source is ever created in this build, so these only match the header's contract: false and
// empty text, as for a page outside the range.
bool TPDFRenderSource::Render(int32_t, double, TPDFRaster&) const { return false; }
std::string TPDFRenderSource::Text(int32_t, TPDFTextLayout) const { return {}; }

bool tessoran::RenderingBuiltIn() { return false; }

// Printing fails with its own reason and returns 0.
int32_t tessoran::PrintPdf(const std::string&, const TPDFPrintJob&, std::string& why) {
  why = "printing is not built in";
  return 0;
}
