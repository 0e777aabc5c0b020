// HALFTONE stretches repeated from one source, which reuse the values of the
// stretch before for the rows whose source did not change: each must draw
// exactly what a first stretch from an identical, fresh source draws, whatever
// changed in between (a pixel, a band of rows, the edge rows, the colour table,
// the path) and whatever the rop and target depth.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/fast_paths.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/halftone_cache.h"
#include "tests/platform/gdi/dib_fixture.h"

namespace {

using gdi_test::Dib;

// Compares HALFTONE stretches from a long-lived source with the same stretches from a newly made
// copy, which has nothing to reuse. For each geometry and source depth one source goes through a
// list of changes, and after each change both sources are stretched onto equal backgrounds and
// compared pixel by pixel. A second test looks at the memory the source's cache holds. The order
// of the stretches matters in both, because what is reused or held depends on those made earlier
// from the same source.
struct Geometry {
  const char* name;
  int sw, sh, dw, dh;
  int x, y, cx, cy;      // destination rectangle (negative extents mirror)
  int xs, ys, cxs, cys;  // source rectangle
};

// The enlarged case starts at 45, 40 with extents -41 and -35, so it mirrors both axes and still
// fits its 50 x 44 target. The last case spans -10 to 49 across a target 40 wide and so is cut on
// both sides.
const Geometry kGeometries[] = {
    {"a logo shrunk a little", 599, 464, 603, 489, 12, 20, 578, 448, 0, 0, 599, 464},
    {"below half (four taps)", 90, 70, 44, 33, 2, 1, 40, 30, 0, 0, 90, 70},
    {"enlarged, mirrored, part of the source", 30, 20, 50, 44, 45, 40, -41, -35, 2, 1, 26, 18},
    {"tall and narrow (columns first)", 40, 300, 30, 30, 0, 0, 30, 30, 0, 0, 40, 300},
    {"three taps on most rows, four on some", 60, 100, 45, 46, 0, 0, 45, 46, 0, 0, 60, 100},
    {"clipped by the target", 64, 48, 40, 30, -10, -8, 60, 45, 0, 0, 64, 48},
};

std::vector<uint32_t> RandomTable(std::mt19937& rng, int entries) {
  std::vector<uint32_t> t(entries);
  for (uint32_t& c : t) c = rng() & 0xFFFFFFu;
  return t;
}

// Masks the value to the source depth, so that it is a valid index for 1 and 8 bits or a 24-bit
// colour.
uint32_t RandomPixel(std::mt19937& rng, int bits) {
  switch (bits) {
    case 1:
      return rng() & 1u;
    case 8:
      return rng() & 0xFFu;
    default:
      return rng() & 0xFFFFFFu;
  }
}

// A fresh source with the same pixels and colour table: its first stretch reuses nothing.
void CopyInto(const Dib& from, const std::vector<uint32_t>& table, Dib& to) {
  if (!table.empty()) to.SetTable(table);
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) to.Set(x, y, from.Get(x, y));
}

void Stretch(const Dib& dst, const Dib& src, const Geometry& g, gdi::DWORD rop) {
  // Set on each call because the mode belongs to the DC, and the comparison targets are new at
  // each step.
  gdi::SetStretchBltMode(dst.dc(), gdi::HALFTONE);
  ASSERT_TRUE(
      gdi::StretchBlt(dst.dc(), g.x, g.y, g.cx, g.cy, src.dc(), g.xs, g.ys, g.cxs, g.cys, rop));
}

struct Step {
  const char* change;
  // The table is passed by reference: a change to it must reach both the source and the fresh copy
  // built from it afterwards.
  std::function<void(Dib&, std::vector<uint32_t>&, std::mt19937&)> apply;
  bool general = false;  // with the fast paths off
};

TEST(HalftoneCache, RepeatedStretchesDrawWhatAFreshSourceDraws) {
  // Steps act on one source in turn and their changes add up, so each stretch meets whatever the
  // step before left to reuse.
  const std::vector<Step> steps = {
      {"first stretch", [](Dib&, auto&, auto&) {}},
      {"the same source again", [](Dib&, auto&, auto&) {}},
      {"one pixel in the middle",
       [](Dib& s, auto&, auto& rng) {
         s.Set(s.width() / 2, s.height() / 2, RandomPixel(rng, s.bits()) ^ 1u);
       }},
      {"a band of rows",
       [](Dib& s, auto&, auto& rng) {
         for (int y = s.height() / 3; y < s.height() / 3 + 5; ++y)
           for (int x = 0; x < s.width(); ++x) s.Set(x, y, RandomPixel(rng, s.bits()));
       }},
      {"the first and last rows, last column",
       [](Dib& s, auto&, auto& rng) {
         for (int x = 0; x < s.width(); ++x) {
           s.Set(x, 0, RandomPixel(rng, s.bits()));
           s.Set(x, s.height() - 1, RandomPixel(rng, s.bits()));
         }
         // Rewriting the last column touches every row, not only the two at the edges.
         for (int y = 0; y < s.height(); ++y) s.Set(s.width() - 1, y, RandomPixel(rng, s.bits()));
       }},
      {"the colour table",
       [](Dib& s, std::vector<uint32_t>& table, auto& rng) {
         // A 24-bit source has no table, so for it this step is simply another repeat. For the
         // others the colours change while the stored indexes do not, so comparing pixel bytes
         // alone would miss it.
         if (table.empty()) return;
         table = RandomTable(rng, static_cast<int>(table.size()));
         s.SetTable(table);
       }},
      {"nothing, on the general path", [](Dib&, auto&, auto&) {}, true},
      {"nothing, back on the fast path", [](Dib&, auto&, auto&) {}},
  };
  const gdi::DWORD rops[] = {gdi::SRCCOPY, gdi::SRCAND, gdi::SRCPAINT};
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const Geometry& g : kGeometries) {
    for (int bits : {24, 8, 1}) {
      std::vector<uint32_t> table =
          bits == 24 ? std::vector<uint32_t>{} : RandomTable(rng, bits == 8 ? 256 : 2);
      Dib src(g.sw, g.sh, bits, table);
      src.Paint([&](int, int) { return RandomPixel(rng, bits); });
      for (size_t s = 0; s < steps.size(); ++s) {
        SCOPED_TRACE(std::string(g.name) + ", " + std::to_string(bits) + "-bit source, step " +
                     steps[s].change);
        steps[s].apply(src, table, rng);
        // Cycling by three and by two pairs each rop with both target depths within six steps;
        // step 5, for instance, uses SRCPAINT on 24 bits.
        const gdi::DWORD rop = rops[s % 3];
        const int dstBits = s % 2 == 0 ? 32 : 24;
        Dib drawn(g.dw, g.dh, dstBits), expected(g.dw, g.dh, dstBits);
        // Varies from pixel to pixel because SRCAND and SRCPAINT combine with what is already
        // there.
        const auto background = [](int x, int y) {
          return (x * 0x010307u + y * 0x0B0503u) & 0xFFFFFFu;
        };
        drawn.Paint(background);
        expected.Paint(background);
        Dib fresh(g.sw, g.sh, bits, table);
        CopyInto(src, table, fresh);
        // Both stretches run under the same setting, so the general path is compared with itself
        // and only reuse can make a difference.
        const bool old = gdi::SetFastPathsEnabled(!steps[s].general);
        Stretch(drawn, src, g, rop);
        Stretch(expected, fresh, g, rop);
        // Restored before any pixel is compared, since a failed assertion there leaves the test.
        // One inside Stretch only leaves Stretch, so this line is still reached.
        gdi::SetFastPathsEnabled(old);
        for (int y = 0; y < g.dh; ++y)
          for (int x = 0; x < g.dw; ++x)
            ASSERT_EQ(drawn.Get(x, y), expected.Get(x, y)) << "at " << x << "," << y;
      }
    }
  }
}

size_t HeldBytes(const Dib& src) {
  const gdi::BitmapObject* b = gdi::registry::FindBitmap(src.bitmap());
  // An unknown bitmap and a source without a cache both count as 0.
  return b != nullptr && b->halftoneCache ? b->halftoneCache->HeldBytes() : 0;
}

TEST(HalftoneCache, HoldsValuesOnlyForARepeatedStretchAndLetsGoOfAHugeOne) {
  const Geometry& g = kGeometries[0];
  Dib src(g.sw, g.sh, 24);
  Dib dst(g.dw, g.dh, 32);
  Stretch(dst, src, g, gdi::SRCCOPY);
  EXPECT_EQ(HeldBytes(src), 0u) << "a single stretch holds nothing";
  Stretch(dst, src, g, gdi::SRCCOPY);
  // Four bytes per destination pixel: 4 x 578 x 448 = 1035776.
  const size_t values = size_t{4} * static_cast<size_t>(g.cx) * static_cast<size_t>(g.cy);
  const size_t held = HeldBytes(src);
  EXPECT_GE(held, values);
  EXPECT_LE(held, 2 * values) << "values and the source bytes read, no more";
  Geometry smaller = g;
  smaller.cx -= 9;
  for (int i = 0; i < 3; ++i) {
    // Each turn differs from the stretch before it. The narrower one needs fewer values, yet the
    // total held must not move.
    Stretch(dst, src, i % 2 == 0 ? smaller : g, gdi::SRCCOPY);
    EXPECT_EQ(HeldBytes(src), held) << "geometries in turn reuse the same buffers";
  }
  // Values of 2048 x 2049 pixels take more than the limit.
  Dib huge(2048, 2049, 32);
  const Geometry large{"huge", g.sw, g.sh, 2048, 2049, 0, 0, 2048, 2049, 0, 0, g.sw, g.sh};
  // The values would take 4 x 2048 x 2049 = 16785408 bytes, 8 KiB above 16 MiB. Two calls are
  // needed because holding begins with a repeat; the final 0 shows that the earlier buffers are
  // gone too.
  Stretch(huge, src, large, gdi::SRCCOPY);
  Stretch(huge, src, large, gdi::SRCCOPY);
  EXPECT_EQ(HeldBytes(src), 0u);
}

}  // namespace
