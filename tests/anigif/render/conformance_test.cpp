// Every frame of every animation of the GIF conformance suite, painted in
// order onto a black surface at natural size, against the suite's expected
// frame composed over black. Cases that differ on purpose are listed by name
// with the reason.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/anigif/render/gif_suite.h"
#include "tests/anigif/render/render_fixture.h"
#include "tests/support/gif_suite.h"

namespace render_test {
namespace {

// Cases this control shows differently from the suite, and why.
const std::map<std::string, std::string>& KnownDifferences() {
  static const std::map<std::string, std::string> known = {
      // The picture loader stops at a bad or out-of-range LZW code; the frame
      // shows the rows decoded before it and the rest of its rectangle shows
      // what lay beneath (black here), and the load succeeds, where the suite
      // rejects the file (or, for max-codes, decodes codes past 4095 without a clear).
      {"invalid-code", "rows before the bad code shown, the rest left to what lay beneath"},
      {"overflow-codes", "rows before the bad code shown, the rest left to what lay beneath"},
      {"overflow-codes-max", "rows before the bad code shown, the rest left to what lay beneath"},
      {"max-codes", "rows before the bad code shown, the rest left to what lay beneath"},
      // Indexes past the image's 2-colour table are shown black (the strip
      // gets whole tables, zero past the colour count); the suite rejects the file.
      {"invalid-colors", "out-of-table indexes shown black"},
      // The plain-text extension is skipped like any other; the image after it
      // is shown, where the suite expects no frame.
      {"plain-text", "image after a plain-text extension shown"},
  };
  return known;
}

// A 32-bit top-down surface of its own, erased to black before each frame,
// so that an animation larger than a host's client area is painted whole.
class BlackSurface {
 public:
  BlackSurface(int width, int height) : width_(width), height_(height) {
    gdi::HDC screen = gdi::GetDC(nullptr);
    dc_ = gdi::CreateCompatibleDC(screen);
    gdi::ReleaseDC(nullptr, screen);
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc_, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ != nullptr) old_ = gdi::SelectObject(dc_, bitmap_);
    gdi::GetDibView(bitmap_, &view_);
  }
  ~BlackSurface() {
    if (bitmap_ != nullptr) {
      gdi::SelectObject(dc_, old_);
      gdi::DeleteObject(bitmap_);
    }
    gdi::DeleteDC(dc_);
  }
  BlackSurface(const BlackSurface&) = delete;
  BlackSurface& operator=(const BlackSurface&) = delete;

  bool Ok() const { return view_.bits != nullptr; }
  gdi::HDC dc() const { return dc_; }
  void Erase() {
    gdi::RECT all{0, 0, width_, height_};
    gdi::FillRect(dc_, &all, reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = view_.bits + static_cast<size_t>(y) * view_.stride + size_t(x) * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }

 private:
  int width_, height_;
  gdi::HDC dc_ = nullptr;
  gdi::HBITMAP bitmap_ = nullptr;
  gdi::HGDIOBJ old_ = nullptr;
  gdi::DibView view_;
};

// Describes the first few differing pixels of a frame, empty when it matches.
std::string CompareFrame(const BlackSurface& s, const std::vector<uint32_t>& want, int width,
                         int height) {
  std::ostringstream out;
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t got = s.At(x, y);
      const uint32_t exp = want[static_cast<size_t>(y) * width + x];
      if (got == exp) continue;
      if (differing < 4) {
        out << " (" << x << "," << y << ") got " << std::hex << got << " want " << exp << std::dec;
      }
      ++differing;
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ:" + out.str();
}

// The control frame after which each suite frame is complete: every image is
// a frame of the control, while the suite combines an image without a delay
// with the images after it (unless it forces animation).
std::vector<int32_t> FrameEnds(const anigif::ucAniGIF& control, bool forceAnimation) {
  std::vector<int32_t> ends;
  const int32_t n = control.FrameCount();
  for (int32_t i = 1; i <= n; ++i) {
    if (forceAnimation || i == n || control.FrameTable()(i).Delay > 0) ends.push_back(i);
  }
  return ends;
}

class SuiteTest : public RenderFixture {
 protected:
  // What the control shows for one case, empty when it matches the suite.
  std::string RunCase(const std::string& dir, const SuiteCase& c) {
    const std::vector<uint8_t> gif = ReadFileBytes(dir + "/" + c.input);
    // The host only needs to exist; frames are painted onto a surface of
    // their own at the suite's logical size, unscaled.
    MakeControl(std::max(c.width, 1), std::max(c.height, 1));
    control().Stretch(0);
    control().DelayAnimation(0);
    const bool loaded = Load(gif);
    if (c.frames.empty()) {
      return loaded ? "loaded " + std::to_string(control().FrameCount()) +
                          " frames where the suite expects none"
                    : std::string();
    }
    std::vector<int32_t> ends;
    if (loaded) {
      if (control().ImageInfo().ScaleX != 1.0f || control().ImageInfo().ScaleY != 1.0f) {
        return "scaled";
      }
      ends = FrameEnds(control(), c.forceAnimation);
      if (ends.size() != c.frames.size()) {
        return std::to_string(ends.size()) + " frames, the suite has " +
               std::to_string(c.frames.size());
      }
    }
    BlackSurface surface(c.width, c.height);
    if (!surface.Ok()) return "no surface";
    std::string result;
    int32_t painted = 0;
    for (size_t k = 0; k < c.frames.size(); ++k) {
      const std::vector<uint32_t> want =
          ExpectedOverBlack(dir + "/" + c.frames[k].pixelsFile, c.width, c.height);
      if (want.empty()) return "unreadable expected frame " + c.frames[k].pixelsFile;
      // Nothing loaded, or a frame the control does not draw, leaves the black
      // surface as it is: that is what the control shows then.
      const int32_t last = loaded ? ends[k] : 0;
      while (painted < last) {
        ++painted;
        surface.Erase();
        Internals::DrawFrame(control(), painted, surface.dc());
      }
      if (!loaded) surface.Erase();
      const std::string diff = CompareFrame(surface, want, c.width, c.height);
      if (!diff.empty()) result += " frame " + std::to_string(k) + ": " + diff + ";";
    }
    if (!loaded) result = result.empty() ? "" : "not loaded;" + result;
    return result;
  }
};

TEST_F(SuiteTest, EveryFrameMatchesTheExpectedFrameOverBlack) {
  const std::string dir = SuiteDirectory();
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  const std::vector<std::string> names = SuiteTestNames(dir);
  ASSERT_FALSE(names.empty());
  int compared = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::optional<SuiteCase> c = ReadSuiteCase(dir, name);
    ASSERT_TRUE(c.has_value()) << name;
    const std::string outcome = RunCase(dir, *c);
    const auto known = KnownDifferences().find(name);
    if (known == KnownDifferences().end()) {
      EXPECT_EQ(outcome, "") << name;
    } else {
      // A listed case must still differ: once it matches, the list is stale.
      EXPECT_NE(outcome, "") << name << " now matches; drop it from the list (" << known->second
                             << ")";
    }
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(names.size()));
}

}  // namespace
}  // namespace render_test
