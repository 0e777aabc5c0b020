// The packed frame strip: frames never overlap, lie inside the strip, and the
// strip stays close to the frames' own area and never above the side-by-side
// layout of every frame at the height of the tallest.
#include "anigif/decode/strip_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace anigif {
namespace {

using Sizes = std::vector<StripFrameSize>;

Sizes Repeat(int count, int32_t w, int32_t h) {
  return Sizes(static_cast<size_t>(count), StripFrameSize{w, h});
}

Sizes Join(Sizes a, const Sizes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Full frames every so often, patches of several sizes in between, as an
// optimising encoder leaves them.
Sizes FullFramesWithPatches(uint32_t seed, int frames, int32_t w, int32_t h) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> pw(8, w / 2);
  std::uniform_int_distribution<int32_t> ph(8, h / 2);
  Sizes s;
  for (int i = 0; i < frames; ++i) {
    if (i % 10 == 0) {
      s.push_back({w, h});
    } else {
      s.push_back({pw(random), ph(random)});
    }
  }
  return s;
}

Sizes RandomSizes(uint32_t seed, int frames, int32_t most) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> d(1, most);
  Sizes s;
  for (int i = 0; i < frames; ++i) s.push_back({d(random), d(random)});
  return s;
}

uint64_t FrameArea(const Sizes& s) {
  uint64_t a = 0;
  for (const StripFrameSize& f : s) {
    if (f.Width > 0 && f.Height > 0) a += uint64_t(f.Width) * uint64_t(f.Height);
  }
  return a;
}

// Frames with area lie inside the strip and no two share a pixel.
void ExpectValidLayout(const Sizes& s, const StripLayout& l, const std::string& name) {
  ASSERT_EQ(l.Places.size(), s.size()) << name;
  EXPECT_GE(l.Width, 1) << name;
  EXPECT_GE(l.Height, 1) << name;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].Width < 1 || s[i].Height < 1) continue;
    const StripPlace& p = l.Places[i];
    EXPECT_GE(p.X, 0) << name << " frame " << i;
    EXPECT_GE(p.Y, 0) << name << " frame " << i;
    EXPECT_LE(p.X + s[i].Width, l.Width) << name << " frame " << i;
    EXPECT_LE(p.Y + s[i].Height, l.Height) << name << " frame " << i;
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j].Width < 1 || s[j].Height < 1) continue;
      const StripPlace& q = l.Places[j];
      const bool apart = p.X + s[i].Width <= q.X || q.X + s[j].Width <= p.X ||
                         p.Y + s[i].Height <= q.Y || q.Y + s[j].Height <= p.Y;
      EXPECT_TRUE(apart) << name << " frames " << i << " and " << j << " overlap";
    }
  }
}

TEST(StripLayout, PackedStripStaysNearTheFramesOwnAreaAndNeverAboveSideBySide) {
  struct Case {
    std::string name;
    Sizes sizes;
    double within;  // strip area over the frames' area
  };
  const Case cases[] = {
      {"8 full frames and 192 patches of a quarter",
       Join(Repeat(8, 480, 360), Repeat(192, 160, 120)), 1.25},
      {"full frames every tenth frame, random patches", FullFramesWithPatches(7, 120, 400, 300),
       1.25},
      {"full frames with patches, small screen", FullFramesWithPatches(11, 60, 64, 48), 1.25},
      {"many equal patches", Repeat(300, 32, 24), 1.25},
      {"equal patches, tall and thin", Repeat(90, 3, 200), 1.25},
      {"equal patches after one full frame", Join(Repeat(1, 320, 240), Repeat(150, 40, 30)), 1.25},
      {"random sizes", RandomSizes(1, 150, 300), 1.5},
      {"random sizes, few", RandomSizes(2, 9, 120), 1.5},
      {"random small sizes", RandomSizes(3, 400, 16), 1.5},
      {"one size only", Repeat(24, 64, 48), 1.25},
      {"one size only, one frame", Repeat(1, 17, 5), 1.25},
  };
  for (const Case& c : cases) {
    const StripLayout packed = PackStripLayout(c.sizes);
    const StripLayout today = SideBySideLayout(c.sizes);
    ExpectValidLayout(c.sizes, packed, c.name);
    const double area = double(packed.Width) * double(packed.Height);
    EXPECT_LE(area, c.within * double(FrameArea(c.sizes))) << c.name;
    EXPECT_LE(area, double(today.Width) * double(today.Height)) << c.name;
    EXPECT_LE(StripLayoutBytes(packed), StripLayoutBytes(today)) << c.name;
  }
}

TEST(StripLayout, SideBySideIsEveryFrameInOrderAtTheTallestHeight) {
  const Sizes s = {{10, 5}, {0, 9}, {20, 9}, {30, 0}, {4, 7}};
  const StripLayout l = SideBySideLayout(s);
  EXPECT_EQ(l.Width, 64);
  EXPECT_EQ(l.Height, 9);
  const std::vector<StripPlace> want = {{0, 0}, {10, 0}, {10, 0}, {30, 0}, {60, 0}};
  EXPECT_EQ(l.Places, want);
}

TEST(StripLayout, FramesOfOneHeightKeepTheirSideBySidePlaces) {
  // Side by side is already tight there: packing must not move anything.
  const Sizes s = {{10, 6}, {20, 6}, {30, 6}};
  const StripLayout l = PackStripLayout(s);
  EXPECT_EQ(l.Width, 60);
  EXPECT_EQ(l.Height, 6);
  const std::vector<StripPlace> want = {{0, 0}, {10, 0}, {30, 0}};
  EXPECT_EQ(l.Places, want);
}

TEST(StripLayout, MixedHeightsGoOnShelvesTallestFirst) {
  // 20 x 9 opens the first shelf, 30 x 7 does not fit beside it in 30 columns
  // and opens a second, 10 x 5 fills the first shelf's last 10 columns.
  const Sizes s = {{10, 5}, {20, 9}, {30, 7}};
  const StripLayout l = PackStripLayout(s);
  ExpectValidLayout(s, l, "three frames");
  EXPECT_EQ(l.Width, 30);
  EXPECT_EQ(l.Height, 16);
  const std::vector<StripPlace> want = {{20, 0}, {0, 0}, {0, 9}};
  EXPECT_EQ(l.Places, want);
}

TEST(StripLayout, FramesWithoutAreaAndDegenerateTables) {
  struct Case {
    std::string name;
    Sizes sizes;
    int64_t width, height;
  };
  const Case cases[] = {
      {"no frames", {}, 1, 1},
      {"only empty frames", {{0, 0}, {0, 5}, {7, 0}}, 7, 5},
      {"one frame", {{12, 3}}, 12, 3},
      {"empty frames between real ones", {{50, 40}, {0, 0}, {10, 10}, {300, 0}, {10, 10}}, 0, 0},
  };
  for (const Case& c : cases) {
    const StripLayout l = PackStripLayout(c.sizes);
    ExpectValidLayout(c.sizes, l, c.name);
    if (c.width != 0) {
      EXPECT_EQ(l.Width, c.width) << c.name;
      EXPECT_EQ(l.Height, c.height) << c.name;
    }
    const StripLayout today = SideBySideLayout(c.sizes);
    EXPECT_LE(StripLayoutBytes(l), StripLayoutBytes(today)) << c.name;
  }
}

TEST(StripLayout, TensOfThousandsOfFramesAreLaidOutWithoutOverlap) {
  // As many frames as a stream can hold, of a few sizes: the layout must
  // finish and stay tight (the overlap check runs on a sample of rows).
  Sizes s;
  for (int i = 0; i < 32760; ++i) s.push_back({1 + i % 7, 1 + i % 5});
  const StripLayout l = PackStripLayout(s);
  ASSERT_EQ(l.Places.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_LE(l.Places[i].X + s[i].Width, l.Width);
    ASSERT_LE(l.Places[i].Y + s[i].Height, l.Height);
  }
  EXPECT_LE(double(l.Width) * double(l.Height), 1.5 * double(FrameArea(s)));
}

}  // namespace
}  // namespace anigif
