#include "platform/gdi/row_kernels.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/pattern_tables.h"

namespace gdi {
namespace {

constexpr uint32_t kColourMask = 0xFFFFFFu;

template <Rop R, typename T>
inline T Combine(T d, T s) {
  if constexpr (R == Rop::Copy) {
    return s;
  } else if constexpr (R == Rop::And) {
    return d & s;
  } else {
    return d | s;
  }
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}

#if defined(__SSE2__)
// Source lanes v (top bytes zero) combined into the target's lanes.
template <Rop R>
inline __m128i Combine128(__m128i d, __m128i v, __m128i colourMask) {
  if constexpr (R == Rop::Copy) return v;
  if constexpr (R == Rop::And) return _mm_and_si128(d, v);
  return _mm_or_si128(_mm_and_si128(d, colourMask), v);
}
#endif

// One pixel the general way: its translated (or colour) value combined into
// the destination pixel.
// Depths as template arguments: the pixel access then has no switch.
template <int SrcBits, int DstBits, Rop R>
inline void OnePixel(const RowKernel& k, const uint8_t* src, int sx, uint8_t* dst, int dx) {
  uint32_t v = LoadPixel(SrcBits, src, sx);
  if constexpr (SrcBits <= 8) v = k.translate[v];
  StorePixel(DstBits, dst, dx, Combine<R>(LoadPixel(DstBits, dst, dx), v));
}

// ---- two-valued sources: eight-pixel patterns ----

template <RowKernel::PatternSource S>
inline unsigned PatternAt(const RowKernel& k, const uint8_t* src, int x) {
  if constexpr (S == RowKernel::PatternSource::OneBit) {
    const int i = x >> 3, shift = x & 7;
    if (shift == 0) return src[i];
    // The block's last pixel lies in byte i + 1, so that byte is inside the row.
    return ((unsigned{src[i]} << shift) | (unsigned{src[i + 1]} >> (8 - shift))) & 0xFFu;
  } else {
    const uint8_t* p = src + x;
#if defined(__SSE2__)
    if constexpr (S == RowKernel::PatternSource::Compare) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      __m128i hit = _mm_setzero_si128();
      for (int c = 0; c < 4; ++c) {
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(k.compare[c]))));
      }
      return kPatterns.reverse[_mm_movemask_epi8(hit) & 0xFF];
    }
#endif
    unsigned pattern = 0;
    for (int j = 0; j < 8; ++j) pattern |= unsigned{k.bitOf[p[j]]} << (7 - j);
    return pattern;
  }
}

// The two values in every form the sinks use, copied out of the kernel: stores
// through byte pointers could alias the kernel's fields, not these locals.
struct TwoValues {
  explicit TwoValues(const RowKernel& k)
      : a(k.a),
        ab(k.a ^ k.b),
        a1((k.a & 1u) ? 0xFFu : 0u),
        ab1(((k.a ^ k.b) & 1u) ? 0xFFu : 0u),
        a24{k.a24[0], k.a24[1], k.a24[2]},
        ab24{k.ab24[0], k.ab24[1], k.ab24[2]} {}
  uint32_t a, ab;
  unsigned a1, ab1;
  uint64_t a24[3], ab24[3];
};

template <Rop R>
inline void PatternInto32(const TwoValues& k, unsigned pattern, uint32_t* __restrict d) {
  const uint32_t* __restrict m = kPatterns.expand32[pattern];
  for (int j = 0; j < 8; ++j) d[j] = Combine<R>(d[j], k.a ^ (k.ab & m[j])) & kColourMask;
}

// Eight times four pixels of one value. Under AND black clears the pixels,
// under AND white and OR black only their top bytes: where the target already
// holds that, the pixels are read and not written (a surface erased to black
// under the opaque part of a mask, the transparent parts of a mask).
template <Rop R>
inline void UniformInto32(uint32_t value, uint32_t* d) {
  value &= kColourMask;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourMask));
  __m128i* p = reinterpret_cast<__m128i*>(d);
  if constexpr (R == Rop::Copy) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) _mm_storeu_si128(p + j, v);
    return;
  }
  const bool clears = R == Rop::And && value == 0;
  const bool keepsColour = (R == Rop::And && value == kColourMask) || (R == Rop::Or && value == 0);
  if (clears || keepsColour) {
    __m128i any = _mm_loadu_si128(p);
#pragma GCC unroll 8
    for (int j = 1; j < 8; ++j) any = _mm_or_si128(any, _mm_loadu_si128(p + j));
    // The bits the combine would clear: all of them, or the top bytes.
    if (keepsColour) any = _mm_andnot_si128(mask, any);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) return;
  }
  if (clears) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) _mm_storeu_si128(p + j, v);
  } else {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j)
      _mm_storeu_si128(p + j, Combine128<R>(_mm_loadu_si128(p + j), v, mask));
  }
#else
  for (int j = 0; j < 32; ++j) d[j] = Combine<R>(d[j], value) & kColourMask;
#endif
}

// Whether combining v leaves 24-bit pixels as they are (white under AND, black
// under OR): such blocks, the unchanged parts of a mask or a sprite, are skipped.
template <Rop R>
inline bool Keeps(uint64_t v0, uint64_t v1, uint64_t v2) {
  if constexpr (R == Rop::And) return (v0 & v1 & v2) == ~uint64_t{0};
  if constexpr (R == Rop::Or) return (v0 | v1 | v2) == 0;
  return false;
}

template <Rop R>
inline void Combine24(uint8_t* d, uint64_t v0, uint64_t v1, uint64_t v2) {
  if (Keeps<R>(v0, v1, v2)) return;
  Store64(d, Combine<R>(Load64(d), v0));
  Store64(d + 8, Combine<R>(Load64(d + 8), v1));
  Store64(d + 16, Combine<R>(Load64(d + 16), v2));
}

template <Rop R>
inline void PatternInto24(const TwoValues& k, unsigned pattern, uint8_t* d) {
  const uint64_t* m = kPatterns.expand24[pattern];
  Combine24<R>(d, k.a24[0] ^ (k.ab24[0] & m[0]), k.a24[1] ^ (k.ab24[1] & m[1]),
               k.a24[2] ^ (k.ab24[2] & m[2]));
}

template <Rop R>
inline void PatternInto1(const TwoValues& k, unsigned pattern, uint8_t* d) {
  *d = static_cast<uint8_t>(Combine<R>(unsigned{*d}, k.a1 ^ (k.ab1 & pattern)));
}

// The last r < 8 pixels of a run: a pattern of r pixels (top bits), written
// in one go; pixel by pixel a 1-bit target would read back each byte just stored.
template <RowKernel::PatternSource S>
inline unsigned PartialPatternAt(const RowKernel& k, const uint8_t* src, int x, int r) {
  unsigned pattern = 0;
  if constexpr (S == RowKernel::PatternSource::OneBit) {
    const int i = x >> 3, shift = x & 7;
    pattern = (unsigned{src[i]} << shift) & 0xFFu;
    if (shift + r > 8) pattern |= unsigned{src[i + 1]} >> (8 - shift);
  } else {
    for (int j = 0; j < r; ++j) pattern |= unsigned{k.bitOf[src[x + j]]} << (7 - j);
  }
  return pattern & (0xFF00u >> r);
}

template <RowKernel::PatternSource S, int DstBits, Rop R>
inline void PartialInto(const RowKernel& k, const TwoValues& v, const uint8_t* src, int sx,
                        uint8_t* dst, int dx, int r) {
  const unsigned pattern = PartialPatternAt<S>(k, src, sx, r);
  if constexpr (DstBits == 1) {
    const unsigned keep = 0xFFu >> r;  // the byte's pixels after the run
    const unsigned old = dst[dx >> 3];
    const unsigned out = Combine<R>(old, v.a1 ^ (v.ab1 & pattern));
    dst[dx >> 3] = static_cast<uint8_t>((old & keep) | (out & ~keep & 0xFFu));
  } else {
    const uint32_t* m = kPatterns.expand32[pattern];
    for (int j = 0; j < r; ++j) {
      const uint32_t value = v.a ^ (v.ab & m[j]);
      StorePixel(DstBits, dst, dx + j, Combine<R>(LoadPixel(DstBits, dst, dx + j), value));
    }
  }
}

template <RowKernel::PatternSource S, int DstBits, Rop R>
void RunPattern(const RowKernel& k, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  constexpr int kSrcBits = S == RowKernel::PatternSource::OneBit ? 1 : 8;
  int n = 0;
  if constexpr (DstBits == 1) {
    for (; n < count && ((dx + n) & 7) != 0; ++n) {
      OnePixel<kSrcBits, DstBits, R>(k, src, sx + n, dst, dx + n);
    }
  }
  const TwoValues values(k);
  const auto put = [&](unsigned pattern, int at) {
    if constexpr (DstBits == 32) {
      PatternInto32<R>(values, pattern, reinterpret_cast<uint32_t*>(dst) + dx + at);
    } else if constexpr (DstBits == 24) {
      PatternInto24<R>(values, pattern, dst + 3 * static_cast<size_t>(dx + at));
    } else {
      PatternInto1<R>(values, pattern, dst + ((dx + at) >> 3));
    }
  };
#if defined(__SSE2__)
  if constexpr (S == RowKernel::PatternSource::Compare) {
    // Sixteen pixels per load; unused compare slots repeat the first index.
    const auto sixteen = [&](auto hits) {
      for (; n + 16 <= count; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + sx + n));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hits(v)));
        put(kPatterns.reverse[bits & 0xFF], n);
        put(kPatterns.reverse[bits >> 8], n + 8);
      }
    };
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(k.compare[0]));
    if (k.compareCount == 1) {  // a mask: one transparent index
      sixteen([&](__m128i v) { return _mm_cmpeq_epi8(v, c0); });
    } else {
      const __m128i c1 = _mm_set1_epi8(static_cast<char>(k.compare[1]));
      const __m128i c2 = _mm_set1_epi8(static_cast<char>(k.compare[2]));
      const __m128i c3 = _mm_set1_epi8(static_cast<char>(k.compare[3]));
      sixteen([&](__m128i v) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, c0), _mm_cmpeq_epi8(v, c1)),
                            _mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_cmpeq_epi8(v, c3)));
      });
    }
  }
#endif
  if constexpr (DstBits == 32 && S != RowKernel::PatternSource::Compare) {
    // A mask is mostly whole runs of one value: 32 pixels of one pattern bit
    // are filled with that value, without the per-pixel select.
    uint32_t* d = reinterpret_cast<uint32_t*>(dst) + dx;
    const auto block = [&](unsigned p0, unsigned p1, unsigned p2, unsigned p3) {
      if ((p0 | p1 | p2 | p3) == 0) {
        UniformInto32<R>(values.a, d + n);
      } else if ((p0 & p1 & p2 & p3) == 0xFF) {
        UniformInto32<R>(values.a ^ values.ab, d + n);
      } else {
        put(p0, n);
        put(p1, n + 8);
        put(p2, n + 16);
        put(p3, n + 24);
      }
    };
    if (S == RowKernel::PatternSource::OneBit && ((sx + n) & 7) == 0) {
      // Whole source bytes: four patterns in one load.
      const uint8_t* bytes = src + ((sx + n) >> 3);
      for (; n + 32 <= count; n += 32, bytes += 4) {
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        if (word == 0) {
          UniformInto32<R>(values.a, d + n);
        } else if (word == ~uint32_t{0}) {
          UniformInto32<R>(values.a ^ values.ab, d + n);
        } else {
          block(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
      }
    }
    for (; n + 32 <= count; n += 32) {
      block(PatternAt<S>(k, src, sx + n), PatternAt<S>(k, src, sx + n + 8),
            PatternAt<S>(k, src, sx + n + 16), PatternAt<S>(k, src, sx + n + 24));
    }
  }
  for (; n + 8 <= count; n += 8) put(PatternAt<S>(k, src, sx + n), n);
  if (n < count) PartialInto<S, DstBits, R>(k, values, src, sx + n, dst, dx + n, count - n);
}

// ---- full palettes: a lookup per pixel ----

template <int DstBits, Rop R>
void RunLookup(const RowKernel& k, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  const uint32_t* __restrict t = k.translate;
  const uint8_t* __restrict s = src + sx;
  int n = 0;
  if constexpr (DstBits == 32) {
    uint32_t* __restrict d = reinterpret_cast<uint32_t*>(dst) + dx;
#if defined(__SSE2__)
    // Four lookups gathered into a vector: one load and one store of the target
    // per four. Two fours a step: the speed of a one-four loop hangs on where
    // it lands in the code.
    const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourMask));
    const auto four = [&](int at) {
      const __m128i v =
          _mm_setr_epi32(static_cast<int>(t[s[at]]), static_cast<int>(t[s[at + 1]]),
                         static_cast<int>(t[s[at + 2]]), static_cast<int>(t[s[at + 3]]));
      __m128i* p = reinterpret_cast<__m128i*>(d + at);
      // Table values are colours already: a copy stores them as they are.
      _mm_storeu_si128(p, R == Rop::Copy ? v
                          : R == Rop::And
                              ? _mm_and_si128(_mm_loadu_si128(p), v)
                              : _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p), v), mask));
    };
    for (; n + 8 <= count; n += 8) {
      four(n);
      four(n + 4);
    }
    for (; n + 4 <= count; n += 4) four(n);
#endif
    if constexpr (R == Rop::Copy) {
      for (; n < count; ++n) d[n] = t[s[n]];
    } else {
      for (; n < count; ++n) d[n] = Combine<R>(d[n], t[s[n]]) & kColourMask;
    }
  } else if constexpr (DstBits == 8) {
    uint8_t* __restrict d = dst + dx;
    for (; n < count; ++n) d[n] = static_cast<uint8_t>(Combine<R>(uint32_t{d[n]}, t[s[n]]));
  } else {
    // Eight pixels are three whole 64-bit words of the row.
    uint8_t* d = dst + 3 * static_cast<size_t>(dx);
    for (; n + 8 <= count; n += 8, d += 24) {
      // Named values, not an array: the compiler keeps them in registers.
      const uint8_t* i = s + n;
      const uint64_t v0 = t[i[0]], v1 = t[i[1]], v2 = t[i[2]], v3 = t[i[3]], v4 = t[i[4]],
                     v5 = t[i[5]], v6 = t[i[6]], v7 = t[i[7]];
      const uint64_t w0 = v0 | v1 << 24 | v2 << 48;
      const uint64_t w1 = v2 >> 16 | v3 << 8 | v4 << 32 | v5 << 56;
      const uint64_t w2 = v5 >> 8 | v6 << 16 | v7 << 40;
      Combine24<R>(d, w0, w1, w2);
    }
    for (; n < count; ++n) OnePixel<8, 24, R>(k, src, sx + n, dst, dx + n);
  }
}

// ---- colour sources into colour destinations ----

#if defined(__SSE2__)
// Four 24-bit pixels as 32-bit lanes with zero top bytes, from two 8-byte
// loads (pixels 0 and 1 at p, 2 and 3 at p + 6; bytes up to p + 13 are read).
// Each 64-bit half holds a pair: the first pixel stays, the second moves up a
// byte. Loads and logic, one shuffle: the shuffle units bound the older
// byte-shift form.
inline __m128i FourFrom24(const uint8_t* p, __m128i first, __m128i second) {
  const __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
  return _mm_or_si128(_mm_and_si128(x, first), _mm_and_si128(_mm_slli_epi64(x, 8), second));
}

#endif

template <Rop R>
void Run24To32(const RowKernel& k, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  int n = 0;
#if defined(__SSE2__)
  const uint8_t* s = src + 3 * static_cast<size_t>(sx);
  uint32_t* d = reinterpret_cast<uint32_t*>(dst) + dx;
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourMask));
  const __m128i first = _mm_set1_epi64x(0xFFFFFF), second = _mm_set1_epi64x(0xFFFFFF00000000);
  const auto four = [&](const uint8_t* from, uint32_t* to) {
    __m128i* p = reinterpret_cast<__m128i*>(to);
    const __m128i v = FourFrom24(from, first, second);
    _mm_storeu_si128(p, Combine128<R>(R == Rop::Copy ? v : _mm_loadu_si128(p), v, mask));
  };
  // Eight pixels a step: a body of one four is short enough for its speed to
  // hang on where the loop lands in the code. The last load ends at byte
  // 3 n + 25, inside the run while n + 9 <= count.
  for (; n + 9 <= count; n += 8) {
    four(s + 3 * n, d + n);
    four(s + 3 * n + 12, d + n + 4);
  }
  for (; n + 5 <= count; n += 4) four(s + 3 * n, d + n);  // its loads end at byte 3 n + 13
#endif
  for (; n < count; ++n) OnePixel<24, 32, R>(k, src, sx + n, dst, dx + n);
}

template <Rop R>
void Run32To32(const RowKernel&, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  const uint32_t* __restrict s = reinterpret_cast<const uint32_t*>(src) + sx;
  uint32_t* __restrict d = reinterpret_cast<uint32_t*>(dst) + dx;
  for (int n = 0; n < count; ++n) d[n] = Combine<R>(d[n], s[n]) & kColourMask;
}

template <Rop R>
void Run24To24(const RowKernel&, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  const uint8_t* __restrict s = src + 3 * static_cast<size_t>(sx);
  uint8_t* __restrict d = dst + 3 * static_cast<size_t>(dx);
  const size_t bytes = 3 * static_cast<size_t>(count);
  if constexpr (R == Rop::Copy) {
    std::memcpy(d, s, bytes);
  } else {
    for (size_t i = 0; i < bytes; ++i) d[i] = Combine<R>(d[i], s[i]);
  }
}

// The kernel of a family for a rop.
template <template <Rop> class F>
RowKernel::RunFn ForRop(Rop rop) {
  switch (rop) {
    case Rop::Copy:
      return F<Rop::Copy>::fn;
    case Rop::And:
      return F<Rop::And>::fn;
    default:
      return F<Rop::Or>::fn;
  }
}

template <RowKernel::PatternSource S, int DstBits>
struct PatternFamily {
  template <Rop R>
  struct K {
    static constexpr RowKernel::RunFn fn = RunPattern<S, DstBits, R>;
  };
};
template <int DstBits>
struct LookupFamily {
  template <Rop R>
  struct K {
    static constexpr RowKernel::RunFn fn = RunLookup<DstBits, R>;
  };
};
template <Rop R>
struct From24To32 {
  static constexpr RowKernel::RunFn fn = Run24To32<R>;
};
template <Rop R>
struct From32To32 {
  static constexpr RowKernel::RunFn fn = Run32To32<R>;
};
template <Rop R>
struct From24To24 {
  static constexpr RowKernel::RunFn fn = Run24To24<R>;
};

template <RowKernel::PatternSource S>
RowKernel::RunFn PatternKernel(int dstBits, Rop rop) {
  switch (dstBits) {
    case 32:
      return ForRop<PatternFamily<S, 32>::template K>(rop);
    case 24:
      return ForRop<PatternFamily<S, 24>::template K>(rop);
    default:
      return ForRop<PatternFamily<S, 1>::template K>(rop);
  }
}

// 24 bytes of a colour repeated: eight 24-bit pixels.
void Run24(uint32_t colour, uint64_t out[3]) {
  uint8_t bytes[24];
  for (int j = 0; j < 24; ++j) bytes[j] = static_cast<uint8_t>(colour >> (8 * (j % 3)));
  std::memcpy(out, bytes, sizeof bytes);
}

}  // namespace

bool RowKernel::Prepare(const BitmapObject& src, const BitmapObject& dst, Rop rop,
                        const uint32_t* table) {
  srcBits = src.bitCount;
  dstBits = dst.bitCount;
  run_ = nullptr;
  if (srcBits > 8) {
    if (srcBits == 24 && dstBits == 32) run_ = ForRop<From24To32>(rop);
    if (srcBits == 32 && dstBits == 32) run_ = ForRop<From32To32>(rop);
    if (srcBits == 24 && dstBits == 24) run_ = ForRop<From24To24>(rop);
    return run_ != nullptr;
  }

  const int entries = 1 << srcBits;
  std::memcpy(translate, table, sizeof(uint32_t) * entries);
  // Two values at most: bit patterns. Index 0's value is a, any other is b.
  a = translate[0];
  b = a;
  bool twoValued = true;
  int bCount = 0;
  for (int i = 0; i < entries; ++i) {
    if (translate[i] == a) continue;
    if (bCount == 0) b = translate[i];
    if (translate[i] != b) twoValued = false;
    ++bCount;
  }
  if (twoValued && dstBits != 8) {
    for (int i = 0; i < entries; ++i) bitOf[i] = translate[i] != a ? 1 : 0;
    Run24(a, a24);
    uint64_t b24[3];
    Run24(b, b24);
    for (int w = 0; w < 3; ++w) ab24[w] = a24[w] ^ b24[w];
    if (srcBits == 1) {
      run_ = PatternKernel<PatternSource::OneBit>(dstBits, rop);
      return true;
    }
    // Few indexes of one value (a mask's transparent index): compare against them.
    constexpr int kMaxCompare = 4;
    if (entries - bCount < bCount) {  // the rarer value becomes b
      std::swap(a, b);
      std::swap(a24, b24);  // ab24 stays a ^ b
      for (int i = 0; i < entries; ++i) bitOf[i] ^= 1;
      bCount = entries - bCount;
    }
    if (bCount <= kMaxCompare) {
      compareCount = 0;
      for (int i = 0; i < entries; ++i) {
        if (bitOf[i]) compare[compareCount++] = static_cast<uint8_t>(i);
      }
      if (compareCount == 0) {
        compare[0] = 0;  // one value only: a compare that decides nothing
        bitOf[0] = 0;
        b = a;
        ab24[0] = ab24[1] = ab24[2] = 0;
        compareCount = 1;
      }
      for (int c = compareCount; c < kMaxCompare; ++c) compare[c] = compare[0];
      run_ = PatternKernel<PatternSource::Compare>(dstBits, rop);
    } else {
      run_ = PatternKernel<PatternSource::BitTable>(dstBits, rop);
    }
    return true;
  }
  if (srcBits != 8) return false;
  switch (dstBits) {
    case 32:
      run_ = ForRop<LookupFamily<32>::template K>(rop);
      return true;
    case 24:
      run_ = ForRop<LookupFamily<24>::template K>(rop);
      return true;
    case 8:
      run_ = ForRop<LookupFamily<8>::template K>(rop);
      return true;
    default:
      return false;  // a 1-bit destination is always two-valued
  }
}

}  // namespace gdi
