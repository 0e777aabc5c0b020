// The control's frame encoder against giflib's encoder on the same pixels, in
// the same run, on 599 x 464 frames: frame 1 of the player's logo animation,
// a frame of large flat areas with a few shapes and a gradient band, and one
// of noise. Both read the frame from a bottom-up 8-bit strip, as the export does.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "anigif/palette/gif_encoder.h"
#include "tests/support/gif_builder.h"

namespace {

// Builds three test frames as 8-bit index strips and times two encoders on each. A frame builder
// starts from MakeStrip and fills it through SetTop, which takes top-down coordinates; the Logo,
// Shapes and Noise accessors keep the finished strip for the whole run. EncodeOurs and
// EncodeGiflib then read that same const strip, one through View and the other row by row from
// TopRow. Both report the encoded size beside the time, so speed can be weighed against
// compression.
constexpr int kWidth = 599;
constexpr int kHeight = 464;

struct Strip {
  int stride = 0;
  std::vector<uint8_t> bits;  // bottom-up rows
  std::vector<int32_t> colors;

  // The picture's top row is the last one in memory, at 463 * 600 = 277800. View pairs it with a
  // negative stride, so adding the stride moves one row down the picture.
  const uint8_t* TopRow() const { return bits.data() + static_cast<size_t>(kHeight - 1) * stride; }
  anigif::FramePixels View() const { return {TopRow(), -stride, kWidth, kHeight}; }
};

Strip MakeStrip() {
  Strip s;
  // Rows are padded to a multiple of 4 bytes: (599 + 3) & ~3 = 600, so each row ends in one unused
  // byte.
  s.stride = (kWidth + 3) & ~3;
  s.bits.assign(static_cast<size_t>(s.stride) * kHeight, 0);
  s.colors.resize(256);
  for (int i = 0; i < 256; ++i)
    s.colors[static_cast<size_t>(i)] = (i << 16) | ((255 - i) << 8) | (i / 2);
  return s;
}

// Flips y for the bottom-up storage: y = 0 lands in stored row 463, y = 463 in row 0.
void SetTop(Strip& s, int x, int y, uint8_t v) {
  s.bits[static_cast<size_t>(kHeight - 1 - y) * s.stride + x] = v;
}

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  // A read past the end is cut to what is left, down to 0 bytes; giflib takes a short count as a
  // read error.
  const size_t n = std::min(r->bytes->size() - r->pos, static_cast<size_t>(length));
  std::memcpy(out, r->bytes->data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// Frame 1 of the player's logo animation (it covers the whole screen), with
// the animation's global colours.
Strip LogoFrame() {
  Strip s = MakeStrip();
  const std::vector<uint8_t> gif = testsupport::PlayerLogoGif();
  MemoryReader reader{&gif};
  int error = 0;
  GifFileType* file = DGifOpen(&reader, ReadFromMemory, &error);
  // The copy below relies on the exact size, since raster rows are packed kWidth apart without
  // padding. If decoding fails or the size differs, the strip keeps index 0 everywhere and
  // MakeStrip's colours.
  if (file != nullptr && DGifSlurp(file) == GIF_OK && file->ImageCount >= 1 &&
      file->SavedImages[0].ImageDesc.Width == kWidth &&
      file->SavedImages[0].ImageDesc.Height == kHeight) {
    const GifByteType* raster = file->SavedImages[0].RasterBits;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) SetTop(s, x, y, raster[static_cast<size_t>(y) * kWidth + x]);
    }
    const ColorMapObject* map = file->SColorMap;
    for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
      const GifColorType& c = map->Colors[i];
      // Packed as 0xRRGGBB, the layout EncodeGiflib takes apart again. Entries past the map's
      // count keep MakeStrip's ramp.
      s.colors[static_cast<size_t>(i)] = (c.Red << 16) | (c.Green << 8) | c.Blue;
    }
  }
  // Closing frees the raster and the colour map, so it has to follow both copies.
  if (file != nullptr) DGifCloseFile(file, &error);
  return s;
}

// Later tests overwrite earlier ones, so their order is the stacking order: (180, 190) goes 1, 7,
// 12, and (400, 160) goes 1, 20, 21. The band runs from index 40 at x = 0 to 63 at x = 598.
Strip ShapesFrame() {
  Strip s = MakeStrip();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t v = 1;                                                  // background
      if (y > 380) v = static_cast<uint8_t>(40 + (x * 24) / kWidth);  // gradient band
      const double dx = x - 180.0, dy = y - 190.0;
      if (dx * dx + dy * dy < 120.0 * 120.0) v = 7;               // disc
      if (dx * dx + dy * dy < 60.0 * 60.0) v = 12;                // inner disc
      if (x > 330 && x < 560 && y > 90 && y < 300) v = 20;        // panel
      if (x > 350 && x < 540 && y > 150 && y < 170) v = 21;       // bar on it
      if (std::abs((x - 330) - (y - 40)) < 3 && y < 360) v = 30;  // diagonal stroke
      SetTop(s, x, y, v);
    }
  }
  return s;
}

Strip NoiseFrame() {
  Strip s = MakeStrip();
  // The fixed seed gives the same noise in every run, which keeps times and sizes comparable.
  std::mt19937 rng(12345);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) SetTop(s, x, y, static_cast<uint8_t>(rng()));
  }
  return s;
}

void EncodeOurs(benchmark::State& state, const Strip& s) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> gif = anigif::EncodeFrameGif(s.View(), s.colors.data(), 256, false, 0);
    bytes = gif.size();
    benchmark::DoNotOptimize(gif.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // Items are pixels, 277936 per iteration, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// giflib treats any return other than the requested length as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void EncodeGiflib(benchmark::State& state, const Strip& s) {
  GifColorType palette[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = static_cast<uint32_t>(s.colors[static_cast<size_t>(i)]);
    palette[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                  static_cast<GifByteType>(c)};
  }
  std::vector<uint8_t> out;
  // Reserved once outside the timing; clear() keeps the capacity, so the vector grows inside the
  // loop only if the output passes 555872 bytes.
  out.reserve(static_cast<size_t>(kWidth) * kHeight * 2);
  for (auto _ : state) {
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (gif == nullptr) {
      state.SkipWithError("EGifOpen failed");
      return;
    }
    ColorMapObject* map = GifMakeMapObject(256, palette);
    EGifSetGifVersion(gif, true);
    // giflib copies the map here, so ours is still to be freed below. The image descriptor's null
    // map makes the frame use these global colours.
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kHeight; ++y) {
      const uint8_t* row = s.TopRow() - static_cast<ptrdiff_t>(y) * s.stride;
      // giflib masks the line in place to the colour depth; at 8 bits that changes no index, so
      // the shared strip stays as it was despite the cast.
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(row), kWidth) == GIF_OK;
    }
    // Close stands before "&& ok" so that it runs, and frees the handle, even after a failed step.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) {
      state.SkipWithError("giflib failed to encode");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Built on the first call, while the argument is evaluated and before the timed loop starts; later
// calls, from either encoder, get the same strip.
const Strip& Logo() {
  static const Strip s = LogoFrame();
  return s;
}
const Strip& Shapes() {
  static const Strip s = ShapesFrame();
  return s;
}
const Strip& Noise() {
  static const Strip s = NoiseFrame();
  return s;
}

void BM_EncodeLogo_Ours(benchmark::State& state) {
  EncodeOurs(state, Logo());
}
void BM_EncodeLogo_Giflib(benchmark::State& state) {
  EncodeGiflib(state, Logo());
}
void BM_EncodeShapes_Ours(benchmark::State& state) {
  EncodeOurs(state, Shapes());
}
void BM_EncodeShapes_Giflib(benchmark::State& state) {
  EncodeGiflib(state, Shapes());
}
void BM_EncodeNoise_Ours(benchmark::State& state) {
  EncodeOurs(state, Noise());
}
void BM_EncodeNoise_Giflib(benchmark::State& state) {
  EncodeGiflib(state, Noise());
}

BENCHMARK(BM_EncodeLogo_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLogo_Giflib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeShapes_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeShapes_Giflib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeNoise_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeNoise_Giflib)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
