// A full load through the control (parse, re-package every frame, decode it
// with the picture loader, draw it into the strip) against giflib's own
// DGifSlurp of the same bytes plus a copy of its indexes into one strip, for
// the player's 14-frame logo and a large 200-frame animation. The LoadRatio
// benchmarks time the two in turn and report their ratio, with the control's
// frames decoded on up to four threads and, in the OneThread rows, on one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "anigif/decode/decode_threads.h"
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

// Both loads in turn, so that both see the same load of a shared machine;
// counters: the ratio of the fastest and of the median loads (control / giflib),
// and both median loads.
void LoadRatio(benchmark::State& state, const std::vector<uint8_t>& gif) {
  user::VirtualClockLoop loop;
  headless::HeadlessHost host(loop, 64, 64);
  anigif::ucAniGIF control(host, nullptr);
  control.DelayAnimation(0);
  control.Stretch(0);
  vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
  std::vector<double> ours, theirs;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const bool ok = control.LoadAnimatedGIF_Array(bytes);
    const Clock::time_point t1 = Clock::now();
    std::vector<uint8_t> strip;
    const bool slurped = testsupport::SlurpIntoStrip(gif.data(), gif.size(), strip) != 0;
    const Clock::time_point t2 = Clock::now();
    if (!ok || !slurped) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(strip.data());
    ours.push_back(std::chrono::duration<double>(t1 - t0).count());
    theirs.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  if (ours.empty()) return;
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  state.counters["ratio_fastest"] =
      *std::min_element(ours.begin(), ours.end()) / *std::min_element(theirs.begin(), theirs.end());
  state.counters["ratio_median"] = median(ours) / median(theirs);
  state.counters["control_median_us"] = median(ours) * 1e6;
  state.counters["giflib_median_us"] = median(theirs) * 1e6;
}

void BM_LoadRatio_Logo(benchmark::State& s) {
  LoadRatio(s, Logo());
}
void BM_LoadRatio_Large(benchmark::State& s) {
  LoadRatio(s, Large());
}

// The same with every frame decoded on the calling thread.
void OneThread(benchmark::State& s, const std::vector<uint8_t>& gif) {
  const int64_t saved = anigif::SetParallelDecodeFromPixels(std::numeric_limits<int64_t>::max());
  LoadRatio(s, gif);
  anigif::SetParallelDecodeFromPixels(saved);
}
void BM_LoadRatio_Logo_OneThread(benchmark::State& s) {
  OneThread(s, Logo());
}
void BM_LoadRatio_Large_OneThread(benchmark::State& s) {
  OneThread(s, Large());
}

BENCHMARK(BM_ControlLoad_Logo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp_Logo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlLoad_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRatio_Logo)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_LoadRatio_Large)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_LoadRatio_Logo_OneThread)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_LoadRatio_Large_OneThread)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
