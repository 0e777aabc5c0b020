// The fused row kernels of unscaled blits against the general row conversion:
// every pair of depths, every rop, palettes of every shape the kernels tell
// apart, many widths and offsets (byte-aligned or not), clipped and mirrored
// blits, sources of noise and of long runs of one value (a mask's opaque and
// transparent areas), targets of noise and erased ones (black runs, top bytes
// clear). The whole pixel memory must match, padding included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "platform/gdi/fast_paths.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/row_kernels.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

// Restores the fast paths whatever way a test ends.
class GeneralPathScope {
 public:
  GeneralPathScope() : old_(gdi::SetFastPathsEnabled(false)) {}
  ~GeneralPathScope() { gdi::SetFastPathsEnabled(old_); }

 private:
  bool old_;
};

std::vector<uint32_t> RandomTable(std::mt19937& rng, int entries) {
  std::vector<uint32_t> t(entries);
  for (auto& c : t) c = rng() & 0xFFFFFF;
  return t;
}

// Source palettes: the kernels choose by how many values they translate to.
struct TableCase {
  const char* name;
  std::vector<uint32_t> (*make)(std::mt19937&, int entries);
};

const TableCase kTables[] = {
    {"full", [](std::mt19937& rng, int entries) { return RandomTable(rng, entries); }},
    {"mask",  // white at one index, black elsewhere
     [](std::mt19937&, int entries) {
       std::vector<uint32_t> t(entries, 0);
       t[entries > 2 ? 37 : 1] = 0xFFFFFF;
       return t;
     }},
    {"three",  // three indexes of one colour among another
     [](std::mt19937&, int entries) {
       std::vector<uint32_t> t(entries, 0x123456);
       for (int i : {0, 5, 255}) t[i % entries] = 0xFEDCBA;
       return t;
     }},
    {"many",  // two colours, neither rare
     [](std::mt19937&, int entries) {
       std::vector<uint32_t> t(entries, 0x000000);
       for (int i = 0; i < entries; i += 3) t[i] = 0xFFFFFF;
       return t;
     }},
    {"mostly",  // all but two indexes white: the rare value is the other one
     [](std::mt19937&, int entries) {
       std::vector<uint32_t> t(entries, 0xFFFFFF);
       t[entries - 1] = 0;
       if (entries > 2) t[9] = 0;
       return t;
     }},
    {"single", [](std::mt19937&, int entries) { return std::vector<uint32_t>(entries, 0x405060); }},
};

// Destination palettes for 1- and 8-bit targets.
std::vector<uint32_t> TargetTable(std::mt19937& rng, int bits) {
  if (bits == 1) return {0x000000, 0xFFFFFF};
  if (bits == 8) return RandomTable(rng, 256);
  return {};
}

struct Geometry {
  int sw, sh, dw, dh;
  int x, y, cx, cy, xs, ys, cxs, cys;
};

// Plain copies of many widths from and to many column offsets.
std::vector<Geometry> Geometries() {
  std::vector<Geometry> g;
  for (int w : {1, 5, 7, 8, 9, 12, 16, 17, 31, 32, 33, 40, 64, 70, 100}) {
    for (int sx : {0, 1, 7, 8, 13}) {
      for (int dx : {0, 3, 8, 11})
        g.push_back({sx + w + 2, 3, dx + w + 1, 3, dx, 0, w, 3, sx, 0, w, 3});
    }
  }
  g.push_back({599, 4, 599, 4, 0, 0, 599, 4, 0, 0, 599, 4});  // the painter's width
  g.push_back({40, 5, 30, 6, -6, -1, 40, 5, 0, 0, 40, 5});    // clipped left and top
  g.push_back({40, 5, 30, 6, 9, 2, 40, 5, 0, 0, 40, 5});      // clipped right and bottom
  g.push_back({40, 5, 60, 6, 2, 0, 50, 5, -5, 0, 50, 5});     // source clipped on the left
  g.push_back({40, 5, 60, 6, 2, 0, 50, 5, 12, 1, 50, 5});     // source clipped on the right
  g.push_back({40, 5, 60, 8, 3, 0, 37, 8, 1, 0, 37, 5});      // stretched only vertically
  g.push_back({40, 5, 60, 6, 3, 0, -37, 5, 1, 0, 37, 5});     // mirrored destination
  g.push_back({40, 5, 60, 6, 40, 0, 37, 5, 38, 0, -37, 5});   // mirrored source
  g.push_back({40, 5, 60, 6, 3, 5, 37, -5, 1, 0, 37, 5});     // upside down
  g.push_back({40, 5, 60, 6, 50, 0, -37, 5, 38, 0, -37, 5});  // mirrored twice: unmirrored
  return g;
}

void Randomise(const Dib& dib, std::mt19937& rng) {
  gdi::DibView v;
  ASSERT_TRUE(gdi::GetDibView(dib.bitmap(), &v));
  for (size_t i = 0; i < v.stride * static_cast<size_t>(v.height); ++i) {
    v.bits[i] = static_cast<uint8_t>(rng());
  }
}

enum class Content { Noise, Runs };

constexpr uint8_t kFavoured[] = {0, 5, 9, 37, 255};

// Each row in runs of 1 to 100 pixels of one value from pick().
template <typename Pick>
void PaintRuns(Dib& dib, std::mt19937& rng, Pick pick) {
  for (int y = 0; y < dib.height(); ++y) {
    for (int x = 0; x < dib.width();) {
      const uint32_t v = pick();
      for (int end = std::min(dib.width(), x + 1 + static_cast<int>(rng() % 100)); x < end; ++x) {
        dib.Set(x, y, v);
      }
    }
  }
}

// Noise: source pixels weighted towards the indexes the palettes single out.
// Runs: those indexes (a 1-bit source's two), black or one colour, in runs.
void PaintSource(Dib& src, std::mt19937& rng, Content content) {
  Randomise(src, rng);
  if (content == Content::Runs) {
    PaintRuns(src, rng, [&]() -> uint32_t {
      if (src.bits() == 1) return rng() & 1;
      if (src.bits() == 8) return kFavoured[rng() % 5];
      return rng() % 2 == 0 ? 0 : rng() & 0xFFFFFF;
    });
    return;
  }
  if (src.bits() != 8) return;
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (rng() % 3 == 0) src.Set(x, y, kFavoured[rng() % 5]);
}

// Noise: random bytes. Runs: an erased target, where the kernels can find
// pixels already as a combine would leave them: runs of black and of colours
// with clear top bytes, and now and then one pixel with its top byte set.
void PaintTarget(Dib& dst, std::mt19937& rng, Content content) {
  Randomise(dst, rng);
  if (content == Content::Noise) return;
  PaintRuns(dst, rng, [&]() -> uint32_t {
    if (dst.bits() <= 8) return rng() % 4 == 0 ? 0 : rng() % (1u << dst.bits());
    return rng() % 2 == 0 ? 0 : rng() & 0xFFFFFF;
  });
  if (dst.bits() != 32) return;
  for (int y = 0; y < dst.height(); ++y) {
    for (int x = 0; x < dst.width(); ++x) {
      if (rng() % 97 == 0) dst.Set(x, y, dst.Get(x, y) | (rng() & 0xFF000000u));
    }
  }
}

// Runs matter where a kernel looks at them: runs of one source value, and
// such runs over an erased target. An 8-bit target has one kernel, a lookup
// per pixel that no content steers, and the dearest palette mapping.
std::vector<std::pair<Content, Content>> Contents(int targetBits) {
  if (targetBits == 8) return {{Content::Noise, Content::Noise}};
  return {{Content::Noise, Content::Noise},
          {Content::Runs, Content::Noise},
          {Content::Runs, Content::Runs}};
}

const char* Name(Content c) {
  return c == Content::Noise ? "noise" : "runs";
}

// Gives b the pixel memory of a (same size and depth).
void CopyBytes(const Dib& a, const Dib& b) {
  gdi::DibView va, vb;
  ASSERT_TRUE(gdi::GetDibView(a.bitmap(), &va));
  ASSERT_TRUE(gdi::GetDibView(b.bitmap(), &vb));
  ASSERT_EQ(va.stride * va.height, vb.stride * vb.height);
  std::memcpy(vb.bits, va.bits, va.stride * static_cast<size_t>(va.height));
}

std::vector<uint8_t> Bytes(const Dib& dib) {
  gdi::DibView v;
  EXPECT_TRUE(gdi::GetDibView(dib.bitmap(), &v));
  return std::vector<uint8_t>(v.bits, v.bits + v.stride * static_cast<size_t>(v.height));
}

struct DepthPair {
  int src, dst;
};

class RowKernels : public ::testing::TestWithParam<DepthPair> {};

TEST_P(RowKernels, MatchTheGeneralPathByteForByte) {
  const DepthPair p = GetParam();
  std::mt19937 rng(p.src * 100 + p.dst);
  const int entries = p.src <= 8 ? 1 << p.src : 0;
  const size_t tableCount = entries > 0 ? std::size(kTables) : 1;
  for (size_t t = 0; t < tableCount; ++t) {
    for (const gdi::DWORD rop : {gdi::SRCCOPY, gdi::SRCAND, gdi::SRCPAINT}) {
      for (const Geometry& g : Geometries()) {
        for (const auto& [sourceContent, targetContent] : Contents(p.dst)) {
          const auto table = entries > 0 ? kTables[t].make(rng, entries) : std::vector<uint32_t>{};
          Dib src(g.sw, g.sh, p.src, table);
          PaintSource(src, rng, sourceContent);
          const auto targetTable = TargetTable(rng, p.dst);
          Dib fast(g.dw, -g.dh, p.dst, targetTable), general(g.dw, -g.dh, p.dst, targetTable);
          PaintTarget(fast, rng, targetContent);
          CopyBytes(fast, general);
          ASSERT_TRUE(gdi::StretchBlt(fast.dc(), g.x, g.y, g.cx, g.cy, src.dc(), g.xs, g.ys, g.cxs,
                                      g.cys, rop));
          {
            const GeneralPathScope scope;
            ASSERT_TRUE(gdi::StretchBlt(general.dc(), g.x, g.y, g.cx, g.cy, src.dc(), g.xs, g.ys,
                                        g.cxs, g.cys, rop));
          }
          ASSERT_EQ(Bytes(fast), Bytes(general))
              << p.src << "->" << p.dst << " table " << (entries > 0 ? kTables[t].name : "-")
              << " rop " << std::hex << rop << std::dec << " x " << g.x << " w " << g.cx << " xs "
              << g.xs << " cxs " << g.cxs << " source " << Name(sourceContent) << " target "
              << Name(targetContent);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RowKernels,
    ::testing::Values(DepthPair{1, 1}, DepthPair{1, 8}, DepthPair{1, 24}, DepthPair{1, 32},
                      DepthPair{8, 1}, DepthPair{8, 8}, DepthPair{8, 24}, DepthPair{8, 32},
                      DepthPair{24, 1}, DepthPair{24, 8}, DepthPair{24, 24}, DepthPair{24, 32},
                      DepthPair{32, 1}, DepthPair{32, 8}, DepthPair{32, 24}, DepthPair{32, 32}),
    [](const auto& info) {
      return "From" + std::to_string(info.param.src) + "To" + std::to_string(info.param.dst);
    });

// The comparison above only means something where a kernel runs: the painter's
// pairs all get one, with the pattern kernels for two-valued tables.
TEST(RowKernelChoice, ThePaintersPairsHaveKernels) {
  std::mt19937 rng(1);
  const std::vector<uint32_t> mask = kTables[1].make(rng, 256);
  struct Case {
    int src, dst;
  };
  for (const Case c : {Case{8, 1}, Case{8, 24}, Case{8, 32}, Case{1, 32}, Case{24, 32},
                       Case{24, 24}, Case{32, 32}}) {
    Dib src(8, 1, c.src,
            c.src == 8   ? mask
            : c.src == 1 ? std::vector<uint32_t>{0, 0xFFFFFF}
                         : std::vector<uint32_t>{});
    Dib dst(8, 1, c.dst, c.dst == 1 ? std::vector<uint32_t>{0, 0xFFFFFF} : std::vector<uint32_t>{});
    const gdi::BitmapObject* s = gdi::registry::FindBitmap(src.bitmap());
    gdi::BitmapObject* d = gdi::registry::FindBitmap(dst.bitmap());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(d, nullptr);
    gdi::RowConverter convert(*s, *d);
    gdi::RowKernel kernel;
    for (const gdi::Rop rop : {gdi::Rop::Copy, gdi::Rop::And, gdi::Rop::Or}) {
      EXPECT_TRUE(kernel.Prepare(*s, *d, rop, convert.Translation())) << c.src << "->" << c.dst;
    }
  }
}

}  // namespace
