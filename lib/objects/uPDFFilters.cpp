#include "uPDFFilters.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "uPDFStructure.h"

using namespace tessoran;

namespace {
class EZLibError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class EZCompressionError : public EZLibError {
  using EZLibError::EZLibError;
};
}  // namespace

namespace {

// Outputs up to this size are inflated in one pass; larger ones are measured first, so that
// the buffer is allocated once at its final size (doubling would hold 1.5 times the output,
// and a bomb would fill the ceiling before it is known to be one).
constexpr size_t kSinglePassBytes = size_t(16) << 20;
constexpr size_t kScratchBytes = size_t(256) << 10;

enum class TRunEnd { End, Broken, Full };

// One zlib inflate run over data from its start.
class TInflateRun {
 public:
  explicit TInflateRun(std::string_view data) {
    Ok_ = !data.empty() && inflateInit(&Zs_) == Z_OK;
    Zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    Zs_.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
  }
  ~TInflateRun() {
    if (Ok_) inflateEnd(&Zs_);
  }
  TInflateRun(const TInflateRun&) = delete;
  TInflateRun& operator=(const TInflateRun&) = delete;

  // Inflates into [out, out + room); produced receives the bytes written. Full when the room
  // was filled before the stream ended.
  TRunEnd Step(char* out, size_t room, size_t& produced) {
    produced = 0;
    if (!Ok_) return TRunEnd::Broken;
    while (produced < room) {
      Zs_.next_out = reinterpret_cast<Bytef*>(out + produced);
      Zs_.avail_out = static_cast<uInt>(std::min<size_t>(room - produced, UINT32_MAX));
      const uInt before = Zs_.avail_out;
      const int rc = inflate(&Zs_, Z_NO_FLUSH);
      produced += before - Zs_.avail_out;
      if (rc == Z_STREAM_END) return TRunEnd::End;
      // Data errors, a preset dictionary, no progress, or input that ends early.
      if (rc != Z_OK || (Zs_.avail_in == 0 && Zs_.avail_out != 0)) return TRunEnd::Broken;
    }
    return TRunEnd::Full;
  }

 private:
  z_stream Zs_{};
  bool Ok_ = false;
};

// Inflates at most cap bytes into out, growing it from first by doubling; out is trimmed.
TRunEnd InflateUpTo(std::string_view data, size_t first, size_t cap, TBytes& out) {
  TInflateRun run(data);
  out.clear();
  size_t size = 0;
  for (;;) {
    if (size == out.size()) {
      if (size >= cap) {
        // An output of exactly cap bytes ends here without a byte more.
        char probe = 0;
        size_t extra = 0;
        return run.Step(&probe, 1, extra) == TRunEnd::End && extra == 0 ? TRunEnd::End : TRunEnd::Full;
      }
      const size_t next = out.empty() ? std::max<size_t>(first, 1) : out.size() * 2;
      out.reserve(std::min(next, cap));
      out.resize(std::min(next, cap));
    }
    size_t produced = 0;
    const TRunEnd end = run.Step(out.data() + size, out.size() - size, produced);
    size += produced;
    if (end != TRunEnd::Full) {
      out.resize(size);
      return end;
    }
  }
}

// The number of bytes data inflate to, counting no further than cap + 1.
TRunEnd CountInflated(std::string_view data, size_t cap, size_t& total) {
  TInflateRun run(data);
  std::unique_ptr<char[]> scratch(new char[kScratchBytes]);
  total = 0;
  for (;;) {
    size_t produced = 0;
    const TRunEnd end = run.Step(scratch.get(), kScratchBytes, produced);
    total += produced;
    if (end != TRunEnd::Full) return end;
    if (total > cap) return TRunEnd::Full;
  }
}

TDecodeStatus StatusOf(TRunEnd end) { return end == TRunEnd::End ? TDecodeStatus::Complete : TDecodeStatus::Damaged; }

// Inflates up to limit bytes; an output beyond it gives TooLarge and, when keepPrefix is set,
// its first limit bytes (else nothing).
TBytes InflateLimited(std::string_view data, size_t limit, bool keepPrefix, TDecodeStatus& status) {
  TBytes out;
  status = TDecodeStatus::Complete;
  if (data.empty()) return out;
  // Start at the input size rounded up to 256 bytes.
  const size_t first = (data.size() + 255) / 256 * 256;
  TRunEnd end = InflateUpTo(data, first, std::min(limit, kSinglePassBytes), out);
  if (end != TRunEnd::Full) {
    status = StatusOf(end);
    return out;
  }
  size_t total = out.size();
  if (limit > kSinglePassBytes) {
    TBytes().swap(out);
    end = CountInflated(data, limit, total);
  }
  if (end == TRunEnd::Full) {
    status = TDecodeStatus::TooLarge;
    if (!keepPrefix) return {};
    total = limit;
  } else {
    status = StatusOf(end);
  }
  if (out.size() != total) InflateUpTo(data, total, total, out);
  return out;
}

}  // namespace

TBytes tessoran::Inflate(std::string_view data, size_t limit) {
  TDecodeStatus status;
  return InflateLimited(data, limit, true, status);
}

TBytes tessoran::Inflate(std::string_view data, TDecodeStatus& status, size_t limit) {
  return InflateLimited(data, limit, false, status);
}

bool tessoran::PredictorSupported(const TPredictorParams& p) {
  if (p.Predictor < 2) return true;
  if (p.BitsPerComponent != 8 || p.Columns <= 0 || p.Colors <= 0) return false;
  return p.Predictor >= 10 || p.Colors == 1 || p.Colors == 3 || p.Colors == 4;
}

TBytes tessoran::ApplyPredictor(TBytes data, const TPredictorParams& p) {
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

TBytes tessoran::InflateWithPredictor(std::string_view data, const TPredictorParams& params, size_t limit) {
  try {
    return ApplyPredictor(Inflate(data, limit), params);
  } catch (...) {
    return {};
  }
}

TBytes tessoran::Deflate(std::string_view data) {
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

TBytes tessoran::Ascii85Decode(std::string_view data, size_t limit) {
  std::string chars;
  chars.reserve(data.size());
  for (char ch : data) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= '!' && c <= 'u') || c == '~')
      chars.push_back(static_cast<char>(c));
    else if (c == 'z')
      chars.append(5, '!');
    if (chars.size() > limit) break;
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

TBytes tessoran::Ascii85Encode(std::string_view data) {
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

namespace {

// The PDF LZW variant (ISO 32000-1, 7.4.4): codes most significant bit first, 9 to 12 bits wide
// with early change, 256 clears the table and 257 ends the data. With no output given, the run
// only counts the bytes it would write, so a bomb is recognised before anything is allocated.
class TLzwRun {
 public:
  explicit TLzwRun(std::string_view data) : Data_(data), Table_(kTableSize) {
    for (int i = 0; i < 256; ++i) Table_[static_cast<size_t>(i)] = {-1, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
  }

  // Decodes into out (or only counts, when out is null) until the end code, the end of the
  // data, or until more than limit bytes would be written; returns the byte count.
  size_t Run(TBytes* out, size_t limit, bool& ended) {
    size_t total = 0;
    ended = false;
    int width = 9, next = kFirstCode, prev = -1;
    uint32_t bitBuf = 0;
    int bits = 0;
    size_t pos = 0;
    auto emit = [&](int code) {
      const TEntry& e = Table_[static_cast<size_t>(code)];
      total += e.Length;
      if (!out || out->size() >= limit) return;  // the caller trims the last entry
      const size_t start = out->size();
      out->resize(start + e.Length);
      int c = code;
      for (size_t k = e.Length; k-- > 0;) {
        (*out)[start + k] = static_cast<char>(Table_[static_cast<size_t>(c)].Last);
        c = Table_[static_cast<size_t>(c)].Prefix;
      }
    };
    while (total <= limit) {
      while (bits < width && pos < Data_.size()) {
        bitBuf = (bitBuf << 8) | static_cast<unsigned char>(Data_[pos++]);
        bits += 8;
      }
      if (bits < width) break;
      const int code = static_cast<int>((bitBuf >> (bits - width)) & ((1u << width) - 1));
      bits -= width;
      if (code == kClearCode) {
        width = 9;
        next = kFirstCode;
        prev = -1;
        continue;
      }
      if (code == kEndCode) {
        ended = true;
        break;
      }
      if (prev < 0) {
        if (code > 255) continue;  // nothing to build on yet
        emit(code);
        prev = code;
        continue;
      }
      if (code > next) continue;
      uint8_t first;
      if (code < next) {
        emit(code);
        first = Table_[static_cast<size_t>(code)].First;
      } else {
        first = Table_[static_cast<size_t>(prev)].First;
        emit(prev);
        emit(first);
      }
      if (next < kTableSize) {
        const TEntry& p = Table_[static_cast<size_t>(prev)];
        Table_[static_cast<size_t>(next)] = {prev, first, p.First, p.Length + 1};
        ++next;
        if (next == 511) width = 10;
        else if (next == 1023) width = 11;
        else if (next == 2047) width = 12;
      }
      prev = code;
    }
    return total;
  }

 private:
  static constexpr int kTableSize = 4096;
  static constexpr int kClearCode = 256;
  static constexpr int kEndCode = 257;
  static constexpr int kFirstCode = 258;
  struct TEntry {
    int32_t Prefix;  // previous code, -1 for single bytes
    uint8_t Last;
    uint8_t First;
    uint32_t Length;
  };
  std::string_view Data_;
  std::vector<TEntry> Table_;
};

// Decodes up to limit bytes; an output beyond it gives TooLarge and, when keepPrefix is set,
// its first limit bytes (else nothing).
TBytes LzwLimited(std::string_view data, size_t limit, bool keepPrefix, TDecodeStatus& status) {
  bool ended = false;
  const size_t total = TLzwRun(data).Run(nullptr, limit, ended);
  status = total > limit ? TDecodeStatus::TooLarge : ended ? TDecodeStatus::Complete : TDecodeStatus::Damaged;
  if (total > limit && !keepPrefix) return {};
  TBytes out;
  out.reserve(std::min(total, limit));
  TLzwRun(data).Run(&out, limit, ended);
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace

TBytes tessoran::LzwDecode(std::string_view data, size_t limit) {
  TDecodeStatus status;
  return LzwLimited(data, limit, true, status);
}

TBytes tessoran::LzwDecode(std::string_view data, TDecodeStatus& status, size_t limit) {
  return LzwLimited(data, limit, false, status);
}
