// Drawing a field's normal appearance: the inputs are read from the field's dictionaries, the
// content comes from FieldAppearanceContent, and this is the one place that writes /AP /N.
#include <algorithm>
#include <cmath>

#include "uPDFAppearance.h"
#include "uPDFDocument.h"
#include "uPDFField.h"
#include "uPDFForm.h"
#include "uPDFTextUtils.h"

using namespace tessoran;

using namespace pdfkey;

namespace {

// The font that draws a field whose /DA font the form's resources lack: standard font 4,
// Helvetica, under the name "Helv" when /DA names none.
constexpr int kStandInFont = 4;
constexpr std::string_view kStandInFontName = "Helv";

bool HasAppearanceDrawn(uint8_t type) {
  return type == kFieldText || type == kFieldPushButton || type == kFieldChoice || type == kFieldSignature;
}

// The items of a colour array given directly; a non-number counts 0.
std::optional<std::vector<double>> DirectColor(const TPDFDictionary* mk, std::string_view key) {
  const TPDFObject* v = mk->GetValue(key, false);
  if (!v || v->Kind() != TPDFKind::Array) return std::nullopt;
  std::vector<double> items;
  for (const TPDFObject* item : static_cast<const TPDFArray*>(v)->Items())
    items.push_back(item && item->Kind() == TPDFKind::Numeric ? static_cast<const TPDFNumeric*>(item)->Value : 0);
  return items;
}

TBytes DirectName(const TPDFDictionary* dict, std::string_view key) {
  const TPDFObject* v = dict->GetValue(key, false);
  return v && v->Kind() == TPDFKind::Name ? static_cast<const TPDFName*>(v)->Value : TBytes();
}

TPDFFrameStyle ReadFrameStyle(const TPDFDictionary* mk, const TPDFDictionary* bs) {
  TPDFFrameStyle frame;
  if (mk) {
    frame.BorderColor = DirectColor(mk, kMKBorderColor);
    frame.Background = DirectColor(mk, kMKBackground);
    frame.BorderColorSpace = DirectName(mk, kMKBorderColorSpace);
    frame.BackgroundColorSpace = DirectName(mk, kMKBackgroundColorSpace);
  }
  if (bs) {
    frame.HasBorderStyle = true;
    const TPDFObject* w = bs->GetValue(kBSWidth, false);
    if (w && w->Kind() == TPDFKind::Numeric) frame.BorderWidth = static_cast<const TPDFNumeric*>(w)->Value;
    frame.BorderStyle = DirectName(bs, kBSStyle);
    const TPDFObject* d = bs->GetValue(kBSDash, false);
    if (d && d->Kind() == TPDFKind::Array && static_cast<const TPDFArray*>(d)->Count() == 2) {
      const auto* dash = static_cast<const TPDFArray*>(d);
      frame.Dash = std::make_pair(dash->NumberAt(0, 0), dash->NumberAt(1, 0));
    }
  }
  return frame;
}

int32_t DirectRotation(const TPDFDictionary* mk) {
  const TPDFObject* r = mk ? mk->GetValue(kMKRotation, false) : nullptr;
  return r && r->Kind() == TPDFKind::Numeric ? static_cast<const TPDFNumeric*>(r)->AsInteger() : 0;
}

const TPDFString* AsString(TPDFObject* obj) {
  obj = ResolveObject(obj);
  return obj && obj->Kind() == TPDFKind::String ? static_cast<const TPDFString*>(obj) : nullptr;
}

// A list box's options (display texts as UTF-8), the positions of the selected ones (/I, else
// the options whose export value /V holds) and the first one shown (/TI).
void ReadListOptions(const TPDFField& field, TPDFAppearanceSpec& look) {
  const TPDFArray* options = field.Dict->GetArray(kOpt);
  if (!options) return;
  std::vector<const TPDFString*> exports;
  for (int32_t i = 0; i < options->Count(); ++i) {
    TPDFObject* option = options->ItemResolved(i);
    const TPDFString* value = AsString(option);
    const TPDFString* shown = value;
    if (TPDFArray* pair = option ? option->AsArray() : nullptr) {
      value = AsString(pair->ItemAt(0));
      shown = AsString(pair->ItemAt(1));
      if (!shown) shown = value;
    }
    exports.push_back(value);
    look.Options.push_back(shown ? TextFromPDF(shown->Value, TTextCoding::Utf8) : TBytes());
  }
  if (const TPDFArray* indexes = field.Dict->GetArray(kI)) {
    for (int32_t i = 0; i < indexes->Count(); ++i) {
      const double n = indexes->NumberAt(i, -1);
      if (n >= 0 && n < options->Count()) look.Selected.push_back(static_cast<int32_t>(n));
    }
  } else {
    TPDFObject* v = ResolveObject(field.Inherited(kV));
    std::vector<const TPDFString*> values;
    if (const TPDFString* one = AsString(v)) values.push_back(one);
    if (const TPDFArray* many = v ? v->AsArray() : nullptr)
      for (int32_t i = 0; i < many->Count(); ++i)
        if (const TPDFString* one = AsString(many->ItemAt(i))) values.push_back(one);
    for (size_t k = 0; k < exports.size(); ++k)
      for (const TPDFString* one : values)
        if (exports[k] && exports[k]->Value == one->Value) look.Selected.push_back(static_cast<int32_t>(k));
  }
  const TPDFObject* top = ResolveObject(field.Dict->GetValue(kTI, false));
  if (top && top->Kind() == TPDFKind::Numeric) look.TopIndex = static_cast<const TPDFNumeric*>(top)->AsInteger();
}

// The fonts a document embeds for text its own fonts cannot show; none for a form made outside
// a document.
TPDFFontFallback* FallbackOf(const TPDFForm* form) { return form && form->Document ? &form->Document->FontFallback() : nullptr; }

// Icon placements of /MK /TP (ISO 32000-1, Table 189).
constexpr int32_t kCaptionOnly = 0;
constexpr int32_t kIconOnly = 1;
// Prefix of the resource name under which a push button's icon joins the form's resources.
constexpr std::string_view kIconResourcePrefix = "KavoXOIcon";

// The content that draws a push button's normal icon (/MK /I, a form XObject) scaled to fit the
// field, proportions kept and centred, with its name entered in the form's resources; empty
// without an icon.
TBytes IconContent(TPDFStructure& pool, const TPDFDictionary* mk, TPDFDictionary* resources, double width,
                   double height, int precision) {
  TPDFObject* entry = mk ? mk->GetValue(kMKIcon, false) : nullptr;
  TPDFIndRef* ref = entry ? entry->AsIndRef() : nullptr;
  TPDFObject* value = ResolveObject(entry);
  TPDFStream* icon = value ? value->AsStream() : nullptr;
  TPDFArray* box = icon ? icon->Dict->GetArray(kBBox) : nullptr;
  if (!ref || !box || box->Count() != 4) return {};
  const double x0 = std::min(box->NumberAt(0), box->NumberAt(2)), y0 = std::min(box->NumberAt(1), box->NumberAt(3));
  const double w = std::fabs(box->NumberAt(2) - box->NumberAt(0)), h = std::fabs(box->NumberAt(3) - box->NumberAt(1));
  if (!(w > 0) || !(h > 0) || !std::isfinite(w + h + x0 + y0)) return {};
  const double scale = std::min(width / w, height / h);
  const double tx = (width - w * scale) / 2 - x0 * scale, ty = (height - h * scale) / 2 - y0 * scale;
  TPDFDictionary* xobjects = resources->GetDictionary(kXObject);
  if (!xobjects) {
    xobjects = pool.NewDictionary();
    resources->SetValue(kXObject, xobjects);
  }
  const std::string name = std::string(kIconResourcePrefix) + std::to_string(ref->RefNum);
  xobjects->SetValue(name, pool.NewReference(ref->RefNum, ref->RefGen));
  auto num = [precision](double v) { return PDFNumberText(v, precision) + " "; };
  return "q " + num(scale) + "0 0 " + num(scale) + num(tx) + num(ty) + "cm /" + name + " Do Q\n";
}
}  // namespace

void TPDFField::AppearanceFontMetrics(TPDFFont& font) const {
  TPDFObject* entry = Form ? Form->FontEntry(font.ResourceName) : nullptr;
  if (entry && font.LoadFromDictionary(entry)) return;
  font.InitStandardMetrics(kStandInFont);
}

std::u32string TPDFField::UnshownCharacters(std::string_view text) {
  const uint8_t type = FieldType();
  if (type != kFieldText && type != kFieldChoice && type != kFieldPushButton) return {};
  if (type == kFieldText && (Flags() & pdfflag::kPassword) != 0) return {};
  std::u32string chars;
  if (!DecodeUtf8(text, chars)) return {};
  TPDFFont font(nullptr, DAFontResource());
  AppearanceFontMetrics(font);
  TBytes codes;
  if (font.EncodeUnicode(chars, codes)) return {};
  TPDFFontFallback* fallback = FallbackOf(Form);
  if (!fallback) {
    std::u32string unshown;
    for (char32_t cp : chars)
      if (!font.EncodeUnicode(std::u32string(1, cp), codes)) unshown.push_back(cp);
    return unshown;
  }
  return fallback->Unshowable(chars);
}

bool TPDFField::LoadAppearanceFont(TPDFFont& font) {
  TPDFObject* entry = Form->FontEntry(font.ResourceName);
  // A font dictionary given directly in /DR /Font draws as well as one given by reference.
  if (entry && font.LoadFromDictionary(entry)) return true;
  // A field whose font is missing would show nothing of a value the user has just entered:
  // Helvetica stands in, entered in the form's resources under the name /DA gives.
  if (font.ResourceName.empty()) font.ResourceName = kStandInFontName;
  if (!font.InitStandard(kStandInFont) || Form->EnterFont(font) == 0) return false;
  return true;
}

bool TPDFField::BuildAppearance() {
  const uint8_t type = FieldType();
  // A rectangle may name its corners in any order (ISO 32000-1, 7.9.5): the size counts.
  const double width = std::fabs(Width);
  const double height = std::fabs(Height);
  if (!(width > 0 && height > 0) || !HasAppearanceDrawn(type) || !Form || !Form->AcroForm || !Form->NewIndirect) return true;
  TPDFFont font(Structure, DAFontResource());
  const bool hasFont = LoadAppearanceFont(font);
  // The appearance draws with the form's resources; without them there is nothing to draw with,
  // and no appearance stream is made.
  TPDFObject* resourcesEntry = Form->AcroForm->GetValue(kDR, false);
  TPDFObject* resolved = ResolveObject(resourcesEntry);
  if (!resolved || resolved->Kind() != TPDFKind::Dictionary) return true;

  const TPDFDictionary* mk = Dict->GetDictionary(kMK);
  TPDFAppearanceSpec look;
  look.Width = width;
  look.Height = height;
  look.Rotation = DirectRotation(mk);
  look.FieldType = type;
  look.Alignment = Alignment();
  look.Flags = Flags();
  if (type == kFieldText || type == kFieldChoice) look.Text = DisplayValue();
  // /TP 1 shows the icon alone; 0 (the default) the caption alone.
  const int32_t placement = mk ? mk->GetInteger(kMKTextPosition, 0) : 0;
  if (type == kFieldPushButton && placement != kIconOnly) look.Text = Caption(TTextCoding::Utf8);
  if (type == kFieldText) look.MaxLen = MaxLength();
  if (type == kFieldChoice && (look.Flags & pdfflag::kCombo) == 0) ReadListOptions(*this, look);
  // A negative size is a sign error of the writer: its magnitude is meant.
  look.FontSize = std::fabs(DAFontSize());
  look.ColorSpace = DAColorSpace();
  for (int32_t n = 1; n <= 4; ++n) look.Color[n - 1] = DAColorComponent(n);
  if (DisplayInRed()) {
    look.ColorSpace = pdfkey::kDeviceRGB;
    look.Color[0] = 1;
    look.Color[1] = look.Color[2] = look.Color[3] = 0;
  }
  look.Frame = ReadFrameStyle(mk, Dict->GetDictionary(kBS));
  look.Precision = Structure->Precision;
  look.Fallback = FallbackOf(Form);
  if (hasFont) look.Font = &font;

  TPDFDictionary* ap = Dict->GetDictionary(kAP);
  TPDFObject* normal = ap ? ap->GetValue(kAPNormal, true) : nullptr;
  TPDFStream* target = normal ? normal->AsStream() : nullptr;
  // Without its font the field cannot be drawn; a stored appearance is better than none and
  // stays as it is, since its content may need resources of its own.
  if (!look.Font && target) return true;
  TPDFUnicodeFont* embedded = nullptr;
  const std::optional<TBytes> content = FieldAppearanceContent(look, TBytes(), &embedded);
  // A character no font can show leaves the appearance as it was.
  if (!content) return false;
  if (!ap) {
    ap = Structure->NewDictionary();
    Dict->SetValue(kAP, ap);
  }
  if (!target) {
    target = Structure->NewStream(TBytes());
    int32_t num = 0, gen = 0;
    Form->NewIndirect(this, target, num, gen);
    ap->DeleteKey(kAPNormal);
    ap->SetValue(kAPNormal, Structure->NewReference(num, gen));
  }

  // A push button's icon, when its placement shows one, is drawn on top.
  const TBytes icon = type == kFieldPushButton && placement != kCaptionOnly
                          ? IconContent(*Structure, mk, resolved->AsDictionary(), width, height, Structure->Precision)
                          : TBytes();

  // The embedded fonts join the form's resources, which are the appearance's too.
  if (embedded)
    for (TPDFEmbeddedFont* face : embedded->Faces()) Form->EnterFont(face->Resource());
  TPDFDictionary* stream = target->Dict;
  stream->DeleteKey(kBBox);
  stream->SetValue(kBBox, Structure->NewRealArray({0, 0, width, height}));
  stream->DeleteKey(kSubtype);
  stream->SetValue(kSubtype, Structure->NewName(kSubtypeForm));
  // The same resources object as the form's: a reference stays a reference.
  TPDFIndRef* resourcesRef = resourcesEntry->AsIndRef();
  stream->RemoveKey(kResources);
  stream->SetValue(kResources, resourcesRef ? Structure->NewReference(resourcesRef->RefNum, resourcesRef->RefGen)
                                            : resolved);
  // The rotation is drawn in the content, and the data is written without predictors.
  stream->DeleteKey(kMatrix);
  stream->DeleteKey(kDecodeParms);
  target->SetData(icon.empty() ? *content : *content + "\n" + icon, true);
  return true;
}
