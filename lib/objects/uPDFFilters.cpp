#include "uPDFFilters.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "uPDFStructure.h"

namespace {
size_t gDecodeLimit = kDefaultDecodeLimit;

class EZLibError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class EZCompressionError : public EZLibError {
  using EZLibError::EZLibError;
};
}  // namespace

size_t DecodeLimit() { return gDecodeLimit; }
void SetDecodeLimit(size_t bytes) { gDecodeLimit = bytes ? bytes : kDefaultDecodeLimit; }

TBytes Inflate(std::string_view data) {
  TBytes out;
  if (data.empty()) return out;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
  // Start at the input size rounded up to 256 bytes; grow geometrically after that.
  size_t cap = (data.size() + 255) / 256 * 256;
  const size_t limit = gDecodeLimit;
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= limit) break;
      size_t next = out.empty() ? cap : out.size() * 2;
      out.resize(std::min(next, limit));
    }
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT32_MAX));
    uInt before = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    produced += before - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) break;  // data error, need dict, or no progress possible
    if (zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated input
  }
  inflateEnd(&zs);
  out.resize(produced);
  return out;
}

TBytes ApplyPredictor(TBytes data, const TPredictorParams& p) {
  if (p.BitsPerComponent != 8) return data;
  if (p.Predictor == 2) {
    if (p.Colors != 1 && p.Colors != 3 && p.Colors != 4) return data;
    if (p.Columns <= 0) return {};
    size_t bpp = static_cast<size_t>(p.Colors);
    size_t row = static_cast<size_t>(p.Columns) * bpp;
    for (size_t start = 0; start + row <= data.size(); start += row)
      for (size_t i = bpp; i < row; ++i) data[start + i] = static_cast<char>(data[start + i] + data[start + i - bpp]);
    return data;
  }
  if (p.Predictor < 10) return data;
  if (p.Columns <= 0 || p.Colors <= 0) return {};
  const size_t bpp = static_cast<size_t>(p.Colors);
  const size_t rowLen = static_cast<size_t>(p.Columns) * bpp;
  const size_t rows = data.size() / (rowLen + 1);
  TBytes out(rows * rowLen, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  for (size_t r = 0; r < rows; ++r) {
    const unsigned char type = in[r * (rowLen + 1)];
    const unsigned char* x = in + r * (rowLen + 1) + 1;
    unsigned char* cur = o + r * rowLen;
    const unsigned char* up = r > 0 ? cur - rowLen : nullptr;
    for (size_t i = 0; i < rowLen; ++i) {
      int a = i >= bpp ? cur[i - bpp] : 0;
      int b = up ? up[i] : 0;
      int c = (up && i >= bpp) ? up[i - bpp] : 0;
      int v = x[i];
      switch (type) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          int pp = a + b - c, pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
          v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: break;
      }
      cur[i] = static_cast<unsigned char>(v);
    }
  }
  return out;
}

TBytes InflateWithPredictor(std::string_view data, const TPredictorParams& params) {
  try {
    return ApplyPredictor(Inflate(data), params);
  } catch (...) {
    return {};
  }
}

TBytes Deflate(std::string_view data) {
  if (data.empty()) return {};
  try {
    z_stream zs{};
    int rc = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (rc < 0) throw EZCompressionError(zError(rc));
    size_t n = data.size();
    TBytes out((n + n / 10 + 12 + 255) / 256 * 256, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(n);
    size_t produced = 0;
    for (;;) {
      if (produced == out.size()) out.resize(out.size() + std::max<size_t>(256, out.size() / 2));
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = static_cast<uInt>(out.size() - produced);
      uInt before = zs.avail_out;
      rc = deflate(&zs, Z_FINISH);
      produced += before - zs.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc < 0 && rc != Z_BUF_ERROR) {
        deflateEnd(&zs);
        throw EZCompressionError(zError(rc));
      }
    }
    deflateEnd(&zs);
    out.resize(produced);
    return out;
  } catch (const EZLibError&) {
    return {};
  }
}

TBytes Ascii85Decode(std::string_view data) {
  std::string chars;
  chars.reserve(data.size());
  for (char ch : data) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= '!' && c <= 'u') || c == '~')
      chars.push_back(static_cast<char>(c));
    else if (c == 'z')
      chars.append(5, '!');
    if (chars.size() > gDecodeLimit) break;
  }
  if (chars.size() < 2 || chars.compare(chars.size() - 2, 2, "~>") != 0) return {};
  chars.resize(chars.size() - 2);
  TBytes out;
  out.reserve(chars.size() / 5 * 4 + 4);
  auto groupValue = [](const char* g) {
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i) v = v * 85 + static_cast<uint64_t>(static_cast<unsigned char>(g[i]) - 33);
    return v;
  };
  size_t full = chars.size() / 5;
  for (size_t k = 0; k < full; ++k) {
    uint64_t v = groupValue(chars.data() + 5 * k);
    if (v > 0xFFFFFFFFull) v = 0;
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
  }
  size_t rest = chars.size() % 5;
  if (rest >= 2) {
    char g[5] = {'u', 'u', 'u', 'u', 'u'};
    std::copy(chars.end() - static_cast<long>(rest), chars.end(), g);
    uint64_t v = groupValue(g);
    if (v >= 0xFFFFFFFFull) v = 0;
    for (size_t i = 0; i + 1 < rest; ++i) out.push_back(static_cast<char>((v >> (24 - 8 * i)) & 0xFF));
  }
  return out;
}

TBytes Ascii85Encode(std::string_view data) {
  TBytes out, line;
  for (size_t i = 0; i < data.size(); i += 4) {
    size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
    if (n == 4 && v == 0) {
      line.push_back('z');
    } else {
      char g[5];
      for (int k = 4; k >= 0; --k) {
        g[k] = static_cast<char>(v % 85 + 33);
        v /= 85;
      }
      line.append(g, n + 1);
    }
    if (line.size() > 70) {
      out += line;
      out += "\r\n";
      line.clear();
    }
  }
  out += line;
  out += "~>";
  return out;
}

TBytes LzwDecode(std::string_view data) {
  TBytes out;
  struct TEntry {
    int32_t Prefix;  // previous code, -1 for single bytes
    uint8_t Last;
    uint8_t First;
    uint32_t Length;
  };
  std::vector<TEntry> table(4096);
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = {-1, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
  int width = 9, next = 258, prev = -1;
  uint32_t bitBuf = 0;
  int bits = 0;
  size_t pos = 0;
  auto emit = [&](int code) {
    const TEntry& e = table[static_cast<size_t>(code)];
    size_t start = out.size();
    out.resize(start + e.Length);
    int c = code;
    for (size_t k = e.Length; k-- > 0;) {
      out[start + k] = static_cast<char>(table[static_cast<size_t>(c)].Last);
      c = table[static_cast<size_t>(c)].Prefix;
    }
  };
  const size_t limit = gDecodeLimit;
  while (out.size() < limit) {
    while (bits < width && pos < data.size()) {
      bitBuf = (bitBuf << 8) | static_cast<unsigned char>(data[pos++]);
      bits += 8;
    }
    if (bits < width) break;
    int code = static_cast<int>((bitBuf >> (bits - width)) & ((1u << width) - 1));
    bits -= width;
    if (code == 256) {
      width = 9;
      next = 258;
      prev = -1;
      continue;
    }
    if (code == 257) break;
    if (prev < 0) {
      if (code > 255) continue;  // nothing to build on yet
      out.push_back(static_cast<char>(code));
      prev = code;
      continue;
    }
    if (code > next) continue;
    uint8_t first;
    if (code < next) {
      emit(code);
      first = table[static_cast<size_t>(code)].First;
    } else {
      first = table[static_cast<size_t>(prev)].First;
      emit(prev);
      out.push_back(static_cast<char>(first));
    }
    if (next < 4096) {
      const TEntry& p = table[static_cast<size_t>(prev)];
      table[static_cast<size_t>(next)] = {prev, first, p.First, p.Length + 1};
      ++next;
      if (next == 511) width = 10;
      else if (next == 1023) width = 11;
      else if (next == 2047) width = 12;
    }
    prev = code;
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

// ---- stream decoding ----

namespace {
TPredictorParams ReadPredictorParams(const TPDFDictionary* d) {
  TPredictorParams p;
  p.Predictor = d->GetInteger("Predictor", 1);
  p.Colors = d->GetInteger("Colors", 1);
  p.BitsPerComponent = d->GetInteger("BitsPerComponent", 8);
  p.Columns = d->GetInteger("Columns", 1);
  return p;
}
}  // namespace

TBytes TPDFStream::DecodedData() const {
  std::vector<std::string> filters;
  TPDFObject* f = Dict->GetValue("Filter", true);
  if (f && f->Kind() == TPDFKind::Name) {
    filters.push_back(static_cast<TPDFName*>(f)->Value);
  } else if (f && f->Kind() == TPDFKind::Array) {
    for (TPDFObject* item : static_cast<TPDFArray*>(f)->Items())
      if (item && item->Kind() == TPDFKind::Name) filters.push_back(static_cast<TPDFName*>(item)->Value);
  }
  if (filters.empty()) return Data;
  std::vector<const TPDFDictionary*> params(filters.size(), nullptr);
  TPDFObject* dp = Dict->Contains("DecodeParms") ? Dict->GetValue("DecodeParms", true) : Dict->GetValue("DP", true);
  if (dp && dp->Kind() == TPDFKind::Dictionary) {
    params[0] = static_cast<TPDFDictionary*>(dp);
  } else if (dp && dp->Kind() == TPDFKind::Array) {
    auto* a = static_cast<TPDFArray*>(dp);
    for (size_t i = 0; i < filters.size() && static_cast<int>(i) < a->Count(); ++i) {
      TPDFObject* item = a->ItemAt(static_cast<int>(i));
      if (item && item->Kind() == TPDFKind::Dictionary) params[i] = static_cast<TPDFDictionary*>(item);
    }
  }
  TBytes bytes = Data;
  for (size_t i = 0; i < filters.size(); ++i) {
    const std::string& name = filters[i];
    if (name == "FlateDecode")
      bytes = params[i] ? InflateWithPredictor(bytes, ReadPredictorParams(params[i])) : Inflate(bytes);
    else if (name == "ASCII85Decode")
      bytes = Ascii85Decode(bytes);
    else if (name == "LZWDecode")
      bytes = LzwDecode(bytes);
  }
  return bytes;
}
