// A stream's filter chain: the filter list and parameters of its dictionary, and the decoders
// run over its data.
#include <string>
#include <vector>

#include "uPDFFilters.h"
#include "uPDFNames.h"
#include "uPDFStructure.h"

using namespace tessoran;

namespace {

// Filter names of ISO 32000-1, Table 6, and the abbreviations of Table 94.
enum class TFilter { Flate, Lzw, Ascii85, AsciiHex, RunLength, Crypt, Other };

// Abbreviation marks the short forms of Table 94. FilterOf accepts those only when asked to.
struct TFilterName {
  std::string_view Name;
  TFilter Filter;
  bool Abbreviation;
};

// Searched from the front by FilterOf. Any name not listed here maps to TFilter::Other, and /Crypt
// has no short form.
constexpr TFilterName kFilterNames[] = {
    {pdfkey::kFlateDecode, TFilter::Flate, false},
    {pdfkey::kFl, TFilter::Flate, true},
    {pdfkey::kLZWDecode, TFilter::Lzw, false},
    {pdfkey::kLZW, TFilter::Lzw, true},
    {pdfkey::kASCII85Decode, TFilter::Ascii85, false},
    {pdfkey::kA85, TFilter::Ascii85, true},
    {pdfkey::kASCIIHexDecode, TFilter::AsciiHex, false},
    {pdfkey::kAHx, TFilter::AsciiHex, true},
    {pdfkey::kRunLengthDecode, TFilter::RunLength, false},
    {pdfkey::kRL, TFilter::RunLength, true},
    {pdfkey::kCrypt, TFilter::Crypt, false},
};

// With abbreviations false, a short form falls through to Other. For example, FilterOf("AHx",
// false) gives Other, so DecodedData passes those bytes on, while DecodeData decodes them as hex.
TFilter FilterOf(std::string_view name, bool abbreviations) {
  for (const TFilterName& f : kFilterNames)
    if (name == f.Name && (abbreviations || !f.Abbreviation)) return f.Filter;
  return TFilter::Other;
}

struct TChainStep {
  std::string Name;
  const TPDFDictionary* Params = nullptr;
};

// The filter list (/Filter: a name, or an array of direct names) with each filter's parameter
// dictionary (/DecodeParms, or /DP when it is absent).
std::vector<TChainStep> FilterChain(const TPDFStream& stream) {
  std::vector<TChainStep> steps;
  TPDFObject* f = stream.Dict->GetValue(pdfkey::kFilter, true);
  if (f && f->Kind() == TPDFKind::Name) {
    steps.push_back({static_cast<TPDFName*>(f)->Value});
  } else if (f && f->Kind() == TPDFKind::Array) {
    for (TPDFObject* item : static_cast<TPDFArray*>(f)->Items())
      if (item && item->Kind() == TPDFKind::Name) steps.push_back({static_cast<TPDFName*>(item)->Value});
  }
  // With no filter there is nothing to pair parameters with, so /DecodeParms and /DP are not read.
  if (steps.empty()) return steps;
  // A present /DecodeParms wins even when its value is neither a dictionary nor an array; /DP is
  // then not looked at.
  TPDFObject* dp = stream.Dict->Contains(pdfkey::kDecodeParms) ? stream.Dict->GetValue(pdfkey::kDecodeParms, true)
                                                               : stream.Dict->GetValue(pdfkey::kDP, true);
  if (dp && dp->Kind() == TPDFKind::Dictionary) {
    // A single dictionary belongs to the first filter only.
    steps[0].Params = static_cast<TPDFDictionary*>(dp);
  } else if (dp && dp->Kind() == TPDFKind::Array) {
    auto* a = static_cast<TPDFArray*>(dp);
    // Array item i goes to filter i. Surplus items are ignored, and missing or non-dictionary
    // items leave that step's Params null.
    for (size_t i = 0; i < steps.size() && static_cast<int>(i) < a->Count(); ++i) {
      TPDFObject* item = a->ItemAt(static_cast<int>(i));
      if (item && item->Kind() == TPDFKind::Dictionary) steps[i].Params = static_cast<TPDFDictionary*>(item);
    }
  }
  return steps;
}

TPredictorParams ReadPredictorParams(const TPDFDictionary* d) {
  TPredictorParams p;
  // A null dictionary or missing entries give 1, 1, 8 and 1, so no prediction is applied.
  if (!d) return p;
  p.Predictor = d->GetInteger(pdfkey::kPredictor, 1);
  p.Colors = d->GetInteger(pdfkey::kColors, 1);
  p.BitsPerComponent = d->GetInteger(pdfkey::kBitsPerComponent, 8);
  p.Columns = d->GetInteger(pdfkey::kColumns, 1);
  return p;
}

// One filter over bytes for DecodeData: false when the filter cannot give the right bytes.
bool DecodeStep(TFilter filter, const TPDFDictionary* params, size_t limit, TBytes& bytes) {
  TDecodeStatus status = TDecodeStatus::Complete;
  const TPredictorParams predictor = ReadPredictorParams(params);
  switch (filter) {
    case TFilter::Flate:
    case TFilter::Lzw:
      // An unsupported predictor fails the step rather than returning bytes whose prediction was
      // never undone.
      if (!PredictorSupported(predictor)) return false;
      // LZW without early change (/EarlyChange 0) codes its widths differently.
      if (filter == TFilter::Lzw && params && params->GetInteger(pdfkey::kEarlyChange, 1) != 1) return false;
      bytes = filter == TFilter::Flate ? Inflate(bytes, status, limit) : LzwDecode(bytes, status, limit);
      // The predictor is undone only for Predictor 2 and above, and not on data already cut off at
      // the limit.
      if (status != TDecodeStatus::TooLarge && predictor.Predictor >= 2) bytes = ApplyPredictor(std::move(bytes), predictor);
      break;
    case TFilter::Ascii85: bytes = Ascii85Decode(bytes, limit); break;
    case TFilter::AsciiHex: bytes = AsciiHexDecode(bytes, status); break;
    case TFilter::RunLength: bytes = RunLengthDecode(bytes, status, limit); break;
    case TFilter::Crypt: {
      // Only the identity crypt filter leaves the data as they are (ISO 32000-1, 7.6.5).
      TPDFObject* name = params ? params->GetValue(pdfkey::kCryptFilterName, true) : nullptr;
      // A /Crypt step with no parameters or no /Name counts as the identity filter. The bytes stay
      // as they are and the step succeeds.
      return !name || (name->Kind() == TPDFKind::Name && static_cast<TPDFName*>(name)->Value == pdfkey::kIdentity);
    }
    // Unknown filters fail the step, so DecodeData never returns bytes still in an unknown
    // encoding.
    case TFilter::Other: return false;
  }
  return status != TDecodeStatus::TooLarge;
}

}  // namespace

// The lenient decode: only full filter names are recognised, unknown filters are skipped with
// their data passed on, and no decoder status is checked. The result may therefore be only partly
// decoded.
TBytes TPDFStream::DecodedData() const {
  const std::vector<TChainStep> steps = FilterChain(*this);
  TBytes bytes = Data;
  TDecodeStatus status;
  const size_t limit = Owner->DecodeLimit;
  for (const TChainStep& step : steps) {
    switch (FilterOf(step.Name, false)) {
      case TFilter::Flate:
        bytes =
            step.Params ? InflateWithPredictor(bytes, ReadPredictorParams(step.Params), limit) : Inflate(bytes, limit);
        break;
      case TFilter::Lzw: bytes = LzwDecode(bytes, limit); break;
      case TFilter::Ascii85: bytes = Ascii85Decode(bytes, limit); break;
      case TFilter::AsciiHex: bytes = AsciiHexDecode(bytes, status); break;
      case TFilter::RunLength: bytes = RunLengthDecode(bytes, status, limit); break;
      default: break;  // passed on as they are
    }
  }
  return bytes;
}

// The strict decode: on the first failing step, out is emptied and false is returned. For example,
// /Filter [/AHx /Fl] first turns the hex text into bytes, then inflates them.
bool TPDFStream::DecodeData(TBytes& out) const {
  out = Data;
  for (const TChainStep& step : FilterChain(*this)) {
    if (!DecodeStep(FilterOf(step.Name, true), step.Params, Owner->DecodeLimit, out)) {
      out.clear();
      return false;
    }
  }
  return true;
}
