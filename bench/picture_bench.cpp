// The picture loader's two costs for the control: decoding a frame and
// rendering it into the 8-bit frame strip (unscaled, upright), plus a scaled
// render into a true-colour surface.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/picture/picture.h"
#include "tests/platform/picture/dib_target.h"
#include "tests/platform/picture/egif_fixture.h"

namespace {

using picture_test::DibTarget;
using picture_test::GifSpec;

// Builds the input for the three benchmarks: a square GIF of palette indexes whose content depends
// only on the arguments, because the generator starts from the fixed seed 1. Repeated runs
// therefore measure the same bytes.
std::vector<uint8_t> Frame(int size, bool interlace) {
  GifSpec spec;
  spec.screenWidth = spec.width = size;
  spec.screenHeight = spec.height = size;
  spec.globalTable = picture_test::IndexTable(256);
  spec.interlace = interlace;
  spec.transparentIndex = 7;
  uint32_t state = 1;
  for (int i = 0; i < size * size; ++i) {
    state = state * 1103515245u + 12345u;
    // The base rises once every three pixels and wraps at 64 (i = 200 gives 66 % 64 = 2), and two
    // high generator bits add 0 to 3. Indexes stay within 0 to 66, so they fit the table and
    // include the transparent 7.
    spec.indexes.push_back(static_cast<uint8_t>((i / 3) % 64 + ((state >> 28) & 3)));
  }
  return picture_test::WriteGif(spec);
}

void BM_LoadPicture(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Frame(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    // The picture dies at the end of each pass, so its release is timed along with the decoding.
    picture::PicturePtr pic = picture::LoadPicture(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(pic);
  }
  // Items are pixels, which makes the rates of the 64 and 512 frames comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_LoadPicture)->Args({64, 0})->Args({512, 0})->Args({512, 1});

void BM_RenderIntoIndexStrip(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<uint8_t> bytes = Frame(size, false);
  picture::PicturePtr pic = picture::LoadPicture(bytes.data(), bytes.size());
  DibTarget strip(size, size, 8, false, picture_test::IndexColourTable());
  for (auto _ : state) {
    pic->Render(strip.dc(), 0, 0, size, size, 0, pic->Height(), pic->Width(), -pic->Height());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_RenderIntoIndexStrip)->Arg(64)->Arg(512);

void BM_RenderScaledIntoTrueColour(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Frame(256, false);
  picture::PicturePtr pic = picture::LoadPicture(bytes.data(), bytes.size());
  DibTarget surface(640, 480, 32, true);
  for (auto _ : state) {
    pic->Render(surface.dc(), 0, 0, 640, 480, 0, pic->Height(), pic->Width(), -pic->Height());
    benchmark::ClobberMemory();
  }
  // Counts the 307200 destination pixels, not the 65536 of the source frame.
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_RenderScaledIntoTrueColour);

}  // namespace

BENCHMARK_MAIN();
