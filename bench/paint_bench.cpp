// Painting one 599 x 464 frame: direct opaque, direct transparent, composed
// with a mask, and composed with a halftone stretch to 1.5 x; against pixman in
// the same run (an OVER composite of the same size, a bilinear 1.5 x scale).
// After the run the ratios to the pixman references are printed with their goals
// (from the medians when run with repetitions). The single gdi steps are timed
// too: with ramp tables and random pixels (BM_Step), and with the painter's own
// tables and a frame's pixels (BM_PainterStep). A table of frame shapes is
// stretched with HALFTONE next to its transpose (BM_Shape/..., BM_Transposed/...):
// no shape may cost more than 2 x its transpose. Every stretch filters its whole
// source, as for a new frame: reusing the rows of an unchanged one is off.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/halftone_cache.h"
#include "platform/headless/headless_host.h"
#include "platform/user/virtual_clock_loop.h"
#include "tests/anigif/render/render_internals.h"
#include "tests/support/gif_builder.h"

namespace {

using anigif::ucAniGIFRenderInternals;
using testsupport::GifBuilder;
using testsupport::ImageSpec;

constexpr int kW = 599;
constexpr int kH = 464;
constexpr uint8_t kTransparent = 255;

// A busy picture: every index of a 256-colour table, a quarter of the pixels
// (8 x 8 blocks) transparent when asked.
std::vector<uint8_t> Pixels(bool withHoles) {
  std::vector<uint8_t> p(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool hole = withHoles && ((x / 8 + y / 8) % 4 == 0);
      p[static_cast<size_t>(y) * kW + x] =
          hole ? kTransparent : static_cast<uint8_t>((x * 7 + y * 13) % 255);
    }
  }
  return p;
}

std::vector<uint8_t> Gif(int frames, bool transparent) {
  GifBuilder b;
  b.Header(kW, kH, testsupport::RampTable(256));
  for (int i = 0; i < frames; ++i) {
    if (transparent) {
      b.Control(1, 10, kTransparent);
    } else {
      b.Control(1, 10);
    }
    ImageSpec s;
    s.width = kW;
    s.height = kH;
    s.pixels = Pixels(transparent);
    b.Image(s);
  }
  return b.Trailer().Bytes();
}

// A loaded control on a headless host of the given client size.
struct Scene {
  Scene(const std::vector<uint8_t>& gif, int clientW, int clientH)
      : host(loop, clientW, clientH), control(host, nullptr) {
    control.DelayAnimation(2);  // no frame timer; the deferred build runs below
    vb::ByteArray bytes = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    ok = control.LoadAnimatedGIF_Array(bytes);
    loop.Advance(20);
    ok = ok && control.BuiltFrames() == control.FrameCount();
  }
  user::VirtualClockLoop loop;
  headless::HeadlessHost host;
  anigif::ucAniGIF control;
  bool ok = false;
};

void Paint(benchmark::State& state, Scene& scene, int32_t frame) {
  if (!scene.ok) {
    state.SkipWithError("the animation did not load");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ucAniGIFRenderInternals::DrawFrame(scene.control, frame, scene.host.hDC()));
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_DirectOpaque(benchmark::State& state) {
  Scene scene(Gif(1, false), kW, kH);
  Paint(state, scene, 1);
}

void BM_DirectTransparent(benchmark::State& state) {
  Scene scene(Gif(1, true), kW, kH);
  Paint(state, scene, 1);
}

void BM_ComposedWithMask(benchmark::State& state) {
  // Frame 1 transparent: a canvas with a mask; painting frame 1 also clears them.
  Scene scene(Gif(2, true), kW, kH);
  if (scene.control.CanvasData().MaskBitmap == nullptr) {
    state.SkipWithError("no canvas mask");
    return;
  }
  Paint(state, scene, 1);
}

void BM_ComposedHalftone1_5x(benchmark::State& state) {
  // Client 899 x 696: the uniform factor is exactly 1.5, the control 898 x 696.
  Scene scene(Gif(2, true), 899, 696);
  if (scene.control.ImageInfo().ScaleX != 1.5f) {
    state.SkipWithError("factor is not 1.5");
    return;
  }
  Paint(state, scene, 1);
}

// ---- pixman references ----

struct PixmanImage {
  PixmanImage(pixman_format_code_t format, int w, int h) : bits(static_cast<size_t>(w) * h) {
    image = pixman_image_create_bits(format, w, h, bits.data(), w * 4);
  }
  ~PixmanImage() { pixman_image_unref(image); }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
  std::vector<uint32_t> bits;
  pixman_image_t* image;
};

void FillSource(PixmanImage& src) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Opaque, clear and half-covered pixels, premultiplied.
      const uint32_t a = (x / 8 + y / 8) % 4 == 0 ? 0 : ((x / 8) % 3 == 0 ? 0x80 : 0xFF);
      const uint32_t c = ((x * 7 + y * 13) % 255) * a / 255;
      src.bits[static_cast<size_t>(y) * kW + x] =
          (a << 24) | (c << 16) | ((c / 2) << 8) | (a - c / 3);
    }
  }
}

void BM_PixmanOver(benchmark::State& state) {
  PixmanImage src(PIXMAN_a8r8g8b8, kW, kH);
  PixmanImage dst(PIXMAN_x8r8g8b8, kW, kH);
  FillSource(src);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW,
                             kH);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_PixmanBilinear1_5x(benchmark::State& state) {
  PixmanImage src(PIXMAN_a8r8g8b8, kW, kH);
  const int dw = 898, dh = 696;
  PixmanImage dst(PIXMAN_x8r8g8b8, dw, dh);
  FillSource(src);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / 1.5),
                              pixman_double_to_fixed(1.0 / 1.5));
  pixman_image_set_transform(src.image, &t);
  pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, dw,
                             dh);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

// ---- the single gdi calls a composed paint is made of, on 599 x 464 ----

struct Dib {
  Dib(int bits, int w, int h) {
    gdi::HDC screen = gdi::GetDC(nullptr);
    dc = gdi::CreateCompatibleDC(screen);
    gdi::ReleaseDC(nullptr, screen);
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = bits == 32 ? -h : h;
    info.bmiHeader.biBitCount = static_cast<gdi::WORD>(bits);
    info.bmiHeader.biClrUsed = bits <= 8 ? (1u << bits) : 0;
    for (int i = 0; i < 256; ++i) {
      const uint8_t v = bits == 1 ? (i ? 255 : 0) : static_cast<uint8_t>(i);
      info.bmiColors[i] =
          gdi::RGBQUAD{v, static_cast<uint8_t>(v / 2), static_cast<uint8_t>(255 - v), 0};
    }
    void* p = nullptr;
    bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &p, nullptr, 0);
    old = gdi::SelectObject(dc, bitmap);
    gdi::DibView v;
    gdi::GetDibView(bitmap, &v);
    for (size_t i = 0; i < v.stride * static_cast<size_t>(v.height); ++i) {
      v.bits[i] = static_cast<uint8_t>(i * 31 + i / 977);
    }
  }
  ~Dib() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  gdi::HDC dc = nullptr;
  gdi::HBITMAP bitmap = nullptr;
  gdi::HGDIOBJ old = nullptr;
};

// Arguments: source bits, destination bits, raster operation, HALFTONE: 0 = none,
// 1 = 1.5 x, 2 = reduced to 578 x 448 (the logo in the player's window).
void BM_Step(benchmark::State& state) {
  const int srcBits = static_cast<int>(state.range(0));
  const int dstBits = static_cast<int>(state.range(1));
  const gdi::DWORD rop = static_cast<gdi::DWORD>(state.range(2));
  const int scale = static_cast<int>(state.range(3));
  const bool halftone = scale != 0;
  Dib src(srcBits, kW, kH);
  const int dw = scale == 1 ? 898 : scale == 2 ? 578 : kW;
  const int dh = scale == 1 ? 696 : scale == 2 ? 448 : kH;
  Dib dst(dstBits, dw, dh);
  if (halftone) gdi::SetStretchBltMode(dst.dc, gdi::HALFTONE);
  for (auto _ : state) {
    if (halftone) {
      gdi::StretchBlt(dst.dc, 0, 0, dw, dh, src.dc, 0, 0, kW, kH, rop);
    } else {
      gdi::BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, rop);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK(BM_Step)
    ->ArgNames({"src", "dst", "rop", "halftone"})
    ->Args({8, 1, gdi::SRCAND, 0})      // mask into the canvas mask
    ->Args({8, 1, gdi::SRCCOPY, 0})     // opaque frame's mask
    ->Args({8, 24, gdi::SRCAND, 0})     // frame mask into the canvas
    ->Args({8, 24, gdi::SRCPAINT, 0})   // frame colours into the canvas
    ->Args({8, 32, gdi::SRCCOPY, 0})    // direct opaque frame
    ->Args({8, 32, gdi::SRCAND, 0})     // direct transparent frame: mask
    ->Args({1, 32, gdi::SRCAND, 0})     // canvas mask onto the surface
    ->Args({24, 32, gdi::SRCPAINT, 0})  // canvas onto the surface
    ->Args({1, 32, gdi::SRCAND, 1})     // stretched canvas mask
    ->Args({24, 32, gdi::SRCPAINT, 1})  // stretched canvas
    ->Args({1, 32, gdi::SRCAND, 2})     // reduced canvas mask
    ->Args({24, 32, gdi::SRCPAINT, 2})  // reduced canvas
    ->Unit(benchmark::kMicrosecond);

// The same steps with the painter's tables and a frame's pixels (a quarter
// transparent in 8 x 8 blocks): mask tables are two-valued, the colour table
// has black at the transparent index, the canvas mask is black and white.
void BM_PainterStep(benchmark::State& state) {
  const int srcBits = static_cast<int>(state.range(0));
  const int dstBits = static_cast<int>(state.range(1));
  const gdi::DWORD rop = static_cast<gdi::DWORD>(state.range(2));
  const bool maskTable = state.range(3) != 0;
  Dib src(srcBits, kW, kH);
  Dib dst(dstBits, kW, kH);
  gdi::DibView v;
  gdi::GetDibView(src.bitmap, &v);
  const std::vector<uint8_t> pixels = Pixels(true);
  for (int y = 0; y < kH; ++y) {
    uint8_t* row = v.bits + static_cast<size_t>(v.topDown ? y : kH - 1 - y) * v.stride;
    for (int x = 0; x < kW; ++x) {
      const uint8_t p = pixels[static_cast<size_t>(y) * kW + x];
      if (srcBits == 8) {
        row[x] = p;
      } else if (srcBits == 1) {
        const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x / 8] = p == kTransparent ? row[x / 8] | bit : row[x / 8] & ~bit;
      } else {
        for (int c = 0; c < srcBits / 8; ++c) row[x * srcBits / 8 + c] = p == kTransparent ? 0 : p;
      }
    }
  }
  if (srcBits <= 8) {
    std::vector<gdi::RGBQUAD> table(1u << srcBits);
    for (size_t i = 0; i < table.size(); ++i) {
      const auto c = static_cast<uint8_t>(i);
      const bool white = srcBits == 1 ? i == 1 : (maskTable && i == kTransparent);
      table[i] = maskTable || srcBits == 1
                     ? (white ? gdi::RGBQUAD{255, 255, 255, 0} : gdi::RGBQUAD{0, 0, 0, 0})
                     : (i == kTransparent ? gdi::RGBQUAD{0, 0, 0, 0}
                                          : gdi::RGBQUAD{c, static_cast<uint8_t>(c / 2),
                                                         static_cast<uint8_t>(255 - c), 0});
    }
    gdi::SetDIBColorTable(src.dc, 0, static_cast<gdi::UINT>(table.size()), table.data());
  }
  for (auto _ : state) {
    gdi::BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, rop);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK(BM_PainterStep)
    ->ArgNames({"src", "dst", "rop", "mask"})
    ->Args({8, 1, gdi::SRCAND, 1})      // frame mask into the canvas mask
    ->Args({8, 24, gdi::SRCAND, 1})     // frame mask into the canvas
    ->Args({8, 24, gdi::SRCPAINT, 0})   // frame colours into the canvas
    ->Args({8, 32, gdi::SRCAND, 1})     // direct transparent frame: mask
    ->Args({8, 32, gdi::SRCPAINT, 0})   // direct transparent frame: colours
    ->Args({1, 32, gdi::SRCAND, 1})     // canvas mask onto the surface
    ->Args({24, 32, gdi::SRCPAINT, 0})  // canvas onto the surface
    ->Unit(benchmark::kMicrosecond);

// ---- HALFTONE over frame shapes and their transposes ----

struct Shape {
  int sw, sh, dw, dh;
};

// Frames stretched to a control: uniform and fill-the-box factors, enlarged,
// reduced and both, with the fast kernels' shapes (at most three source pixels
// per destination pixel on each axis) and the general path's.
constexpr Shape kShapes[] = {
    {3, 59137, 37, 91},    // a tall strip into a small box
    {40, 4000, 37, 91},    // a tall frame into a small box
    {599, 464, 898, 696},  // the logo at 1.5 x
    {599, 464, 578, 448},  // the logo in the player's window
    {480, 360, 120, 90},   // a quarter
    {2, 2000, 600, 600},   // a narrow strip filling a box
    {1, 512, 256, 256},    // one column: widened, halved in height
    {3, 512, 256, 256},    // three columns: widened off the grid, halved in height
    {200, 600, 300, 300},  // widened 1.5 x, halved in height
    {16, 9, 800, 450},     // a small frame enlarged 50 x
    {1000, 20, 300, 300},  // a wide strip filling a box
    {160, 120, 578, 448},  // a patch-sized frame enlarged
};

// The canvas (24 bits) onto the surface (32 bits), as the painter's stretch.
void StretchShape(benchmark::State& state, Shape s) {
  Dib src(24, s.sw, s.sh);
  Dib dst(32, s.dw, s.dh);
  gdi::SetStretchBltMode(dst.dc, gdi::HALFTONE);
  for (auto _ : state) {
    gdi::StretchBlt(dst.dc, 0, 0, s.dw, s.dh, src.dc, 0, 0, s.sw, s.sh, gdi::SRCPAINT);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * s.dw * s.dh);
}

std::string ShapeName(const Shape& s) {
  return std::to_string(s.sw) + "x" + std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" +
         std::to_string(s.dh);
}

void RegisterShapes() {
  for (const Shape& s : kShapes) {
    const std::string name = ShapeName(s);
    benchmark::RegisterBenchmark(("BM_Shape/" + name).c_str(), StretchShape, s)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Transposed/" + name).c_str(), StretchShape,
                                 Shape{s.sh, s.sw, s.dh, s.dw})
        ->Unit(benchmark::kMicrosecond);
  }
}

BENCHMARK(BM_DirectOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectTransparent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposedWithMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposedHalftone1_5x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanBilinear1_5x)->Unit(benchmark::kMicrosecond);

// Prints the results as usual, then each paint against its pixman reference.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of repeated runs where there is one (repetitions, also with
  // aggregates only), else the fastest single run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      const double t = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times_[name] = t;
        medians_[name] = true;
      } else if (r.run_type == Run::RT_Iteration && !medians_[name]) {
        times_[name] = times_.count(name) ? std::min(times_[name], t) : t;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("BM_ComposedWithMask", "BM_PixmanOver", 3.0);
    Ratio("BM_DirectOpaque", "BM_PixmanOver", 0.0);
    Ratio("BM_DirectTransparent", "BM_PixmanOver", 0.0);
    Ratio("BM_ComposedHalftone1_5x", "BM_PixmanBilinear1_5x", 3.0);
    // Each shape against its transpose, the slower of the two over the faster.
    for (const Shape& s : kShapes) {
      const std::string name = ShapeName(s);
      const std::string a = "BM_Shape/" + name, b = "BM_Transposed/" + name;
      if (!times_.count(a) || !times_.count(b)) continue;
      const bool aSlower = times_[a] >= times_[b];
      Ratio(aSlower ? a : b, aSlower ? b : a, 2.0);
    }
  }

 private:
  void Ratio(const std::string& ours, const std::string& reference, double goal) {
    if (!times_.count(ours) || !times_.count(reference) || times_[reference] <= 0) return;
    const double ratio = times_[ours] / times_[reference];
    if (goal > 0) {
      std::printf("%s / %s = %.2f (goal at most %.1f: %s)\n", ours.c_str(), reference.c_str(),
                  ratio, goal, ratio <= goal ? "met" : "MISSED");
    } else {
      std::printf("%s / %s = %.2f\n", ours.c_str(), reference.c_str(), ratio);
    }
  }
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  gdi::SetHalftoneReuseEnabled(false);
  RegisterShapes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
