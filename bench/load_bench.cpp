// A full load through the control (parse, re-package every frame, decode it
// with the picture loader, draw it into the strip) against giflib's own
// DGifSlurp of the same bytes plus a copy of its indexes into one strip, for
// the player's 14-frame logo and a large 200-frame animation.
#include <benchmark/benchmark.h>

#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_slurp.h"

namespace {

const std::vector<uint8_t>& Logo() {
  static const std::vector<uint8_t> bytes = testsupport::PlayerLogoGif();
  return bytes;
}

const std::vector<uint8_t>& Large() {
  static const std::vector<uint8_t> bytes = testsupport::LargeAnimationGif();
  return bytes;
}

// Run mode, DelayAnimation 0: every frame is built before the load returns.
void ControlLoad(benchmark::State& state, const std::vector<uint8_t>& gif) {
  user::VirtualClockLoop loop;
  headless::HeadlessHost host(loop, 64, 64);
  anigif::ucAniGIF control(host, nullptr);
  control.DelayAnimation(0);
  control.Stretch(0);
  // The caller's array, as a host holds it; the control copies it into its own buffer.
  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
  for (auto _ : state) {
    const bool ok = control.LoadAnimatedGIF_Array(bytes);
    if (!ok || control.BuiltFrames() != control.FrameCount()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(control.Strip().Bits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gif.size()));
}

void GiflibBaseline(benchmark::State& state, const std::vector<uint8_t>& gif) {
  for (auto _ : state) {
    std::vector<uint8_t> strip;  // a new strip per load, as the control makes one
    if (testsupport::SlurpIntoStrip(gif.data(), gif.size(), strip) == 0) {
      state.SkipWithError("giflib refused the stream");
    }
    benchmark::DoNotOptimize(strip.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gif.size()));
}

void BM_ControlLoad_Logo(benchmark::State& s) {
  ControlLoad(s, Logo());
}
void BM_GiflibSlurp_Logo(benchmark::State& s) {
  GiflibBaseline(s, Logo());
}
void BM_ControlLoad_Large(benchmark::State& s) {
  ControlLoad(s, Large());
}
void BM_GiflibSlurp_Large(benchmark::State& s) {
  GiflibBaseline(s, Large());
}

BENCHMARK(BM_ControlLoad_Logo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp_Logo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlLoad_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp_Large)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
