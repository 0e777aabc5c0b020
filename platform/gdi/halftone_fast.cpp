// Horizontal sums per source row in 16 bits (7 fraction bits), up to three
// rows combined per destination row with 16-bit weights. The up to three
// horizontal products are summed exactly in 32 bits and rounded once, so a sum
// is at most 255 * 128 = 32640 and fits the signed pack. A flat colour stays
// exact: the horizontal sum of colour c is exactly 128 c, and the vertical
// products, which add up to the integer 64 c, lose at most two units between
// them, which the rounding (+32, >> 6) absorbs. Neighbouring columns that read
// the same pixels with the same weights (an enlargement) are computed once.
#include "platform/gdi/halftone_fast.h"

#include <type_traits>
#include <vector>

#include "platform/gdi/halftone_runs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gdi {

#if defined(__SSE2__)
namespace {

constexpr int kRowShift = kWeightBits - 7;  // horizontal sums to 7 fraction bits
constexpr int kVerticalScale = 3;           // 12-bit weights to a sum of 1 << 15
constexpr size_t kLongRun = 8;              // columns per run worth computing once

// Eight 16-bit lanes; a struct so that containers keep the vector type's attributes.
struct Lanes {
  __m128i v;
};

// What one destination column reads: the first of its source pixels (from the
// lowest used) and up to three weights.
struct Column {
  int32_t offset = 0;
  int16_t w[3] = {0, 0, 0};
  bool operator==(const Column&) const = default;
};

// The columns in destination order.
std::vector<Column> ColumnsOf(const BlitJob& job, const Taps& tx) {
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  std::vector<Column> columns(count);
  for (int n = 0; n < count; ++n) {
    const size_t cj = static_cast<size_t>(job.StepAtColumn(n) - job.jx.first);
    const uint32_t* w = tx.weights.data() + tx.begin[cj];
    Column& c = columns[n];
    c.offset = static_cast<int32_t>(tx.first[cj] - tx.lowest);
    for (int t = 0; t < tx.Count(cj); ++t) c.w[t] = static_cast<int16_t>(w[t]);
  }
  return columns;
}

// Neighbouring columns that read the same pixels with the same weights get
// the same value in every row (an enlargement repeats each source pixel over
// several columns): each run of them is computed once. ends receives the
// column after each run; returns the runs' columns.
std::vector<Column> Runs(const std::vector<Column>& columns, std::vector<int32_t>& ends) {
  std::vector<Column> runs;
  ends.clear();
  for (size_t n = 0; n < columns.size(); ++n) {
    if (runs.empty() || !(runs.back() == columns[n])) {
      runs.push_back(columns[n]);
      ends.push_back(0);
    }
    ends.back() = static_cast<int32_t>(n + 1);
  }
  return runs;
}

// Filtered source rows: per computed column the channel sums b, g, r, 0.
class FilteredRows {
 public:
  FilteredRows(const BlitJob& job, const Taps& tx, const std::vector<Column>& columns, int padded)
      : job_(job), tx_(tx), padded_(padded), three_(tx.maxTaps > 2) {
    span_ = static_cast<int>(tx.highest - tx.lowest);
    // One spare colour for the second tap of the last pair; two spare pairs,
    // zero, for the third tap (weight 0) of columns near the end.
    colours_.assign(static_cast<size_t>(span_) + 1, 0);
    offsets_.assign(padded, 0);  // padding columns read pair 0
    pairs_.assign(static_cast<size_t>(span_) + 2, Lanes{_mm_setzero_si128()});
    weights_.assign(padded, Lanes{_mm_setzero_si128()});
    thirds_.assign(three_ ? padded : 0, Lanes{_mm_setzero_si128()});
    for (size_t n = 0; n < columns.size(); ++n) {
      const Column& c = columns[n];
      offsets_[n] = c.offset;
      weights_[n].v = _mm_setr_epi16(c.w[0], c.w[1], c.w[0], c.w[1], c.w[0], c.w[1], 0, 0);
      // The third tap weighs the first colour of the pair two further on.
      if (three_) thirds_[n].v = _mm_setr_epi16(c.w[2], 0, c.w[2], 0, c.w[2], 0, 0, 0);
    }
    for (int s = 0; s < kSlots; ++s) {
      tags_[s] = INT64_MIN;
      rows_[s].assign(static_cast<size_t>(padded) * 4, 0);
    }
  }

  const uint16_t* Row(int64_t k) {
    const int slot = static_cast<int>(k % kSlots);
    uint16_t* out = rows_[slot].data();
    if (tags_[slot] == k) return out;
    tags_[slot] = k;
    ReadColours(*job_.src, job_.src->Row(static_cast<int>(job_.ay.SourceAt(k))),
                static_cast<int>(job_.ax.SourceAt(tx_.lowest)), static_cast<int>(job_.ax.sStep),
                span_, colours_.data());
    // Each neighbouring pair of colours once as (b0 b1 g0 g1 r0 r1 0 0), ready
    // to be weighed per destination column.
    const Rgb* __restrict colours = colours_.data();
    Lanes* __restrict pairs = pairs_.data();
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < span_; ++k) {
      const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(colours + k));
      const __m128i bytes = _mm_unpacklo_epi8(x, zero);
      pairs[k].v = _mm_unpacklo_epi16(bytes, _mm_srli_si128(bytes, 8));
    }
    if (three_) {
      Filter<true>(out);
    } else {
      Filter<false>(out);
    }
    return out;
  }

 private:
  template <bool Three>
  void Filter(uint16_t* __restrict out) const {
    const Lanes* __restrict pairs = pairs_.data();
    const int32_t* __restrict offsets = offsets_.data();
    const Lanes* __restrict weights = weights_.data();
    const Lanes* __restrict thirds = thirds_.data();
    const __m128i half = _mm_set1_epi32(1 << (kRowShift - 1));
    const auto sum = [&](int n) {
      const Lanes* p = pairs + offsets[n];
      __m128i s = _mm_madd_epi16(p[0].v, weights[n].v);
      if constexpr (Three) s = _mm_add_epi32(s, _mm_madd_epi16(p[2].v, thirds[n].v));
      return _mm_srai_epi32(_mm_add_epi32(s, half), kRowShift);
    };
    for (int n = 0; n < padded_; n += 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * n),
                       _mm_packs_epi32(sum(n), sum(n + 1)));
    }
  }

  static constexpr int kSlots = 4;  // up to three rows in use, one being replaced
  const BlitJob& job_;
  const Taps& tx_;
  int padded_;
  bool three_;
  int span_ = 0;
  std::vector<Rgb> colours_;
  std::vector<int32_t> offsets_;
  std::vector<Lanes> pairs_;
  std::vector<Lanes> weights_;
  std::vector<Lanes> thirds_;  // third-tap weights, only where a column has three
  int64_t tags_[kSlots];
  std::vector<uint16_t> rows_[kSlots];
};

template <Rop R>
inline __m128i Combine(__m128i d, __m128i v, __m128i mask) {
  if constexpr (R == Rop::Copy) {
    return v;
  } else if constexpr (R == Rop::And) {
    return _mm_and_si128(d, v);
  } else {
    return _mm_and_si128(_mm_or_si128(d, v), mask);
  }
}

// Destination rows: the weighted one to three filtered rows, packed to pixels and
// combined into 32-bit rows directly, or through WriteRow for 24-bit rows.
template <Rop R>
void Run(const BlitJob& job, const Taps& tx, const Taps& ty) {
  const int count = static_cast<int>(job.jx.end - job.jx.first);
  const int firstColumn = static_cast<int>(job.FirstColumn());
  std::vector<Column> columns = ColumnsOf(job, tx);
  std::vector<int32_t> runEnd;
  std::vector<Column> runs = Runs(columns, runEnd);
  // The vector loops write four columns at a time: runs pay where they are long.
  const bool byRuns = kLongRun * runs.size() <= columns.size();
  const std::vector<Column>& computed = byRuns ? runs : columns;
  const int width = static_cast<int>(computed.size());
  const int padded = (width + 3) & ~3;
  FilteredRows rows(job, tx, computed, padded);
  std::vector<uint32_t> values(padded);
  std::vector<uint32_t> scratch;
  const __m128i round = _mm_set1_epi16(32);
  const __m128i roundOne = _mm_set1_epi16(64);
  const __m128i mask = _mm_set1_epi32(0xFFFFFF);
  const bool into32 = job.dst->bitCount == 32 && !byRuns;
  const int whole = into32 ? count & ~3 : 0;  // groups of four written in place

  for (int64_t i = job.jy.first; i < job.jy.end; ++i) {
    const size_t ri = static_cast<size_t>(i - job.jy.first);
    const uint32_t* w = ty.weights.data() + ty.begin[ri];
    const int taps = ty.Count(ri);
    // Rows fetched in order: each has its own slot, so all pointers stay valid.
    const uint16_t* r0 = rows.Row(ty.first[ri]);
    const uint16_t* r1 = taps > 1 ? rows.Row(ty.first[ri] + 1) : r0;
    const uint16_t* r2 = taps > 2 ? rows.Row(ty.first[ri] + 2) : r0;
    const auto weight = [&](int t) {
      return _mm_set1_epi16(static_cast<int16_t>(taps > t ? w[t] << kVerticalScale : 0));
    };
    const __m128i w0 = weight(0), w1 = weight(1), w2 = weight(2);
    uint8_t* dstRow = job.dst->Row(static_cast<int>(job.ay.DestAt(i)));
    uint32_t* d = reinterpret_cast<uint32_t*>(dstRow) + firstColumn;
    const auto fill = [&](auto rowCount) {
      constexpr int kRows = decltype(rowCount)::value;
      const auto mix = [&](int at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + at));
        if constexpr (kRows > 1) {
          const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + at));
          __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(a, w0), _mm_mulhi_epu16(b, w1));
          if constexpr (kRows > 2) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2 + at));
            sum = _mm_add_epi16(sum, _mm_mulhi_epu16(c, w2));
          }
          return _mm_srli_epi16(_mm_add_epi16(sum, round), 6);
        } else {
          // One source row of weight one: the same result as the product with 1 << 15.
          return _mm_srli_epi16(_mm_add_epi16(a, roundOne), 7);
        }
      };
      int n = 0;
      for (; n < whole; n += 4) {
        const __m128i px = _mm_packus_epi16(mix(4 * n), mix(4 * n + 8));
        __m128i* p = reinterpret_cast<__m128i*>(d + n);
        _mm_storeu_si128(p, Combine<R>(_mm_loadu_si128(p), px, mask));
      }
      for (; n < padded; n += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&values[n]),
                         _mm_packus_epi16(mix(4 * n), mix(4 * n + 8)));
      }
    };
    if (taps > 2) {
      fill(std::integral_constant<int, 3>{});
    } else if (taps > 1) {
      fill(std::integral_constant<int, 2>{});
    } else {
      fill(std::integral_constant<int, 1>{});
    }
    if (byRuns) {
      WriteRuns(job.dst->bitCount, dstRow, firstColumn, values.data(), runEnd.data(),
                static_cast<int>(runs.size()), job.rop, scratch);
    } else if (whole < count) {
      WriteRow(job.dst->bitCount, dstRow, firstColumn + whole, count - whole, &values[whole],
               job.rop);
    }
  }
}

}  // namespace

bool RunHalftoneTwoTaps(const BlitJob& job, const Taps& tx, const Taps& ty) {
  if (tx.maxTaps > 3 || ty.maxTaps > 3 || job.jx.Empty() || job.jy.Empty()) return false;
  switch (job.rop) {
    case Rop::Copy:
      Run<Rop::Copy>(job, tx, ty);
      break;
    case Rop::And:
      Run<Rop::And>(job, tx, ty);
      break;
    case Rop::Or:
      Run<Rop::Or>(job, tx, ty);
      break;
  }
  return true;
}

#else

bool RunHalftoneTwoTaps(const BlitJob&, const Taps&, const Taps&) {
  return false;
}

#endif

}  // namespace gdi
