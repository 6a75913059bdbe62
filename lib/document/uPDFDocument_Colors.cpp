// The document's separation colours (Separation colour spaces over DeviceCMYK, ISO 32000-1,
// 8.6.6.4) and transparency states: each made once and entered in resources by name wherever
// it is used.
#include <string>

#include "uPDFDocument.h"
#include "uPDFNames.h"

namespace {

constexpr std::string_view kSeparationPrefix = "KavoCS";
constexpr std::string_view kGraphicsStatePrefix = "KavoGS";
constexpr int32_t kMaxAlpha = 100;

}  // namespace

bool TPDFDocument::AddSeparationColor(std::string_view name, double c, double m, double y, double k) {
  // An empty name cannot be written as a name object that reads back.
  if (name.empty() || FindSeparationColor(name)) return false;
  TPDFStructure& pool = *Parser_;
  // The tint transform: a type 2 (exponential, N 1) function from no ink to the full
  // CMYK equivalent (7.10.3).
  TPDFDictionary* function = pool.NewDictionary();
  function->SetValue(pdfkey::kFunctionType, pool.NewNumber(2));
  function->SetValue(pdfkey::kDomain, pool.NewIntegerArray({0, 1}));
  function->SetValue(pdfkey::kRange, pool.NewIntegerArray({0, 1, 0, 1, 0, 1, 0, 1}));
  function->SetValue(pdfkey::kFunctionExponent, pool.NewNumber(1));
  function->SetValue(pdfkey::kC0, pool.NewIntegerArray({0, 0, 0, 0}));
  function->SetValue(pdfkey::kC1, pool.NewRealArray({c, m, y, k}));
  TPDFIndRef* functionRef = AddObjectRef(function);
  TPDFArray* space = pool.NewArrayOf(
      {pool.NewName(pdfkey::kSeparation), pool.NewName(name), pool.NewName(pdfkey::kDeviceCMYK), functionRef});
  TPDFIndObj* slot = AddObject(space);
  TSeparationColor color;
  color.Name = std::string(name);
  color.ResourceName = NewResourceName(kSeparationPrefix);
  color.ObjNum = slot->ObjNum;
  color.GenNum = slot->GenNum;
  SeparationColors_.push_back(std::move(color));
  return true;
}

const TPDFDocument::TSeparationColor* TPDFDocument::FindSeparationColor(std::string_view name) const {
  for (const TSeparationColor& color : SeparationColors_)
    if (color.Name == name) return &color;
  return nullptr;
}

const TPDFDocument::TTransparencyState* TPDFDocument::TransparencyState(int32_t alpha) {
  if (alpha < 0 || alpha > kMaxAlpha) return nullptr;
  for (const TTransparencyState& state : TransparencyStates_)
    if (state.Alpha == alpha) return &state;
  TPDFStructure& pool = *Parser_;
  TPDFDictionary* dict = pool.NewDictionary();
  dict->SetValue(pdfkey::kType, pool.NewName(pdfkey::kExtGState));
  dict->SetValue(pdfkey::kSMask, pool.NewName(pdfkey::kNone));
  dict->SetValue(pdfkey::kFillAlpha, pool.NewNumber(alpha / 100.0));
  dict->SetValue(pdfkey::kStrokeAlpha, pool.NewNumber(alpha / 100.0));
  TPDFIndObj* slot = AddObject(dict);
  TTransparencyState state;
  state.Alpha = alpha;
  state.ResourceName = NewResourceName(kGraphicsStatePrefix);
  state.ObjNum = slot->ObjNum;
  state.GenNum = slot->GenNum;
  TransparencyStates_.push_back(std::move(state));
  return &TransparencyStates_.back();
}
