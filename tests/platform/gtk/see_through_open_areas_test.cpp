// The see-through GTK host with the real control: what no frame has painted
// yet, and pixels of a transparent index past the frame's colour table, are
// shown fully transparent; what the frames paint is shown opaque.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gtk/control_widget.h"
#include "platform/gtk/glib_loop.h"
#include "tests/support/eventually.h"
#include "tests/support/gif_builder.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace gtkhost {
namespace {

using testsupport::Rgb;

constexpr uint32_t kClear = 0;

uint32_t Shown(const Rgb& c) {
  return 0xFF000000u | static_cast<uint32_t>(testsupport::ColorValue(c));
}

// The real control in a shown see-through widget of the given size, its
// animation paused on frame 1 once every frame is built.
class SeeThroughOpenAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
    container_ = user::CreateWindowHandle(loop_);
  }

  void Show(const std::vector<uint8_t>& gif, int width, int height, int32_t stretch) {
    Close();
    host_ = std::make_unique<ControlWidget>(container_, width, height);
    ASSERT_TRUE(host_->SeeThrough());
    control_ = std::make_unique<anigif::ucAniGIF>(*host_, nullptr);
    control_->Stretch(stretch);
    control_->DelayAnimation(0);
    vb::ByteArray array = vb::ByteArray::FromBytes(0, gif.data(), gif.size());
    ASSERT_TRUE(control_->LoadAnimatedGIF_Array(array));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), host_->widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(testsupport::Eventually([&] { return host_->PaintCount() > 0; }));
    control_->Action(2);  // pause; each step below is one frame and one paint
    while (control_->CurrentFrame() != 1) control_->Action(3);
  }

  // The window, then the control, then its host.
  void Close() {
    if (window_ != nullptr) {
      gtk_widget_hide(window_);
      gtk_container_remove(GTK_CONTAINER(window_), host_->widget());
      gtk_widget_destroy(window_);
      window_ = nullptr;
    }
    control_.reset();
    host_.reset();
  }

  void TearDown() override {
    Close();
    if (container_ != nullptr) user::DestroyWindowHandle(container_);
  }

  GLibLoop loop_;
  user::HWND container_ = nullptr;
  std::unique_ptr<ControlWidget> host_;
  std::unique_ptr<anigif::ucAniGIF> control_;
  GtkWidget* window_ = nullptr;
};

TEST_F(SeeThroughOpenAreas, WhatNoFrameHasPaintedIsTransparentUntilOneDoes) {
  // 64 x 64: frame 1 a 16 x 16 block at the origin, frames 2 and 3 patches
  // elsewhere; nothing transparent, no disposal 2 or 3.
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  testsupport::GifBuilder gif;
  gif.Header(64, 64, {red, green, blue, {255, 255, 255}});
  gif.Control(1, 10).SolidImage(0, 0, 16, 16, 0);
  gif.Control(1, 10).SolidImage(40, 8, 24, 8, 1);
  gif.Control(1, 10).SolidImage(8, 48, 16, 16, 2);
  const std::vector<uint8_t> bytes = gif.Trailer().Bytes();
  struct Point {
    int x, y;  // in the animation, inside a region, away from its edges
  };
  const Point block{6, 6}, open{32, 32}, patch2{52, 12}, patch3{16, 56};
  struct Step {
    int32_t frame;
    uint32_t block, open, patch2, patch3;
  };
  const Step steps[] = {
      {1, Shown(red), kClear, kClear, kClear},
      {2, Shown(red), kClear, Shown(green), kClear},
      {3, Shown(red), kClear, Shown(green), Shown(blue)},
      {1, Shown(red), kClear, kClear, kClear},  // the loop starts again from nothing
  };
  // Unscaled, and filling a control of 1.5 times the size.
  for (const auto& [side, stretch] : {std::pair{64, 0}, std::pair{96, 2}}) {
    SCOPED_TRACE("side " + std::to_string(side));
    Show(bytes, side, side, stretch);
    const double scale = side / 64.0;
    auto at = [&](Point p) {
      return host_->ShownPixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& s = steps[i];
      if (i > 0) control_->Action(3);
      ASSERT_EQ(control_->CurrentFrame(), s.frame);
      SCOPED_TRACE("frame " + std::to_string(s.frame));
      EXPECT_EQ(at(block), s.block);
      EXPECT_EQ(at(open), s.open);
      EXPECT_EQ(at(patch2), s.patch2);
      EXPECT_EQ(at(patch3), s.patch3);
    }
  }
}

TEST_F(SeeThroughOpenAreas, ATransparentIndexPastTheTableIsTransparent) {
  // An 8-colour local table, index 32 transparent: the left half of the
  // frame is index 32, the right half colour 5.
  const std::vector<Rgb> eight = {{200, 10, 10},  {10, 200, 10},  {10, 10, 200}, {200, 200, 10},
                                  {10, 200, 200}, {200, 10, 200}, {120, 60, 30}, {30, 60, 120}};
  testsupport::ImageSpec image;
  image.width = image.height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) image.pixels.push_back(x < 4 ? 32 : 5);
  }
  image.localTable = eight;
  // One frame (drawn directly), and two (composed on a canvas with a mask).
  for (int frames : {1, 2}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    testsupport::GifBuilder gif;
    gif.Header(8, 8);
    for (int i = 0; i < frames; ++i) gif.Control(1, 10, 32).Image(image);
    Show(gif.Trailer().Bytes(), 8, 8, 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(host_->ShownPixel(x, y), x < 4 ? kClear : Shown(eight[5])) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace gtkhost
