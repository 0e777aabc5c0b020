// The headless host as a control sees it: surface and paint, sizes and units,
// input delivery, settings, services, and release of every resource.
#include "platform/headless/headless_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/runtime_error.h"
#include "tests/platform/headless/fake_control.h"

namespace {

using headless::HeadlessHost;
using headless_test::FakeControl;
using host::ScaleUnit;

// 0x00BBGGRR as the surface reports it (0x00RRGGBB).
uint32_t AsRgb(gdi::COLORREF c) {
  // Swaps the outer two bytes, keeps green in place and drops the top byte: 0x00FF8040 becomes
  // 0x004080FF.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class HeadlessHostTest : public ::testing::Test {
 protected:
  // The order of these members matters. The control attaches itself to the host when it is built
  // and detaches when it is destroyed, so it must come after the host, and the host after the loop
  // it runs on. Destruction then goes the other way round.
  user::VirtualClockLoop loop;
  HeadlessHost host{loop, 40, 30};
  FakeControl control{host};
};

// ---- Surface and paint ----

TEST_F(HeadlessHostTest, SurfaceIsA32BitTopDownDibOfTheClientSize) {
  const gdi::DibView& v = host.Surface();
  EXPECT_EQ(v.width, 40);
  EXPECT_EQ(v.height, 30);
  EXPECT_EQ(v.bitCount, 32);
  EXPECT_TRUE(v.topDown);
  EXPECT_NE(v.bits, nullptr);
  EXPECT_EQ(host.ScaleWidth(), 40.0f);
  EXPECT_EQ(host.ScaleHeight(), 30.0f);
  EXPECT_EQ(gdi::GetSelectedBitmap(host.hDC()) != nullptr, true);
}

TEST_F(HeadlessHostTest, PaintErasesToTheBackColourBeforeTheControlDraws) {
  host.SetBackColor(0x00FF8040);  // B=FF G=80 R=40
  // The control covers the surface with another colour each time it paints.
  control.onPaint = [&] {
    // FakeControl stores pixel (0, 0) before it calls this hook, so pixelAtPaint holds the erased
    // surface and not the red drawn here.
    gdi::HBRUSH red = gdi::CreateSolidBrush(0x000000FF);
    gdi::RECT all{0, 0, host.width(), host.height()};
    gdi::FillRect(host.hDC(), &all, red);
    gdi::DeleteObject(red);
  };
  host.Paint();
  EXPECT_EQ(host.PixelAt(5, 5), 0x00FF0000u);  // what the control drew stays after the paint
  host.Paint();
  ASSERT_EQ(control.pixelAtPaint.size(), 2u);
  // Both paints started from the erase colour, the second over the first one's red.
  EXPECT_EQ(control.pixelAtPaint[0], 0x004080FFu);
  EXPECT_EQ(control.pixelAtPaint[1], 0x004080FFu);
  EXPECT_EQ(host.PaintCount(), 2);
}

// Every byte of every pixel, top bytes included, whatever the last paint left:
// black (the default), a colour, a system colour, on odd-sized surfaces too.
TEST_F(HeadlessHostTest, PaintErasesEveryByteOfTheSurface) {
  // The default-size seed value is fixed, so the noise is the same on each run and a failure can
  // be repeated.
  std::mt19937 rng(3);
  std::vector<uint32_t> seen;  // the surface's 32-bit pixels as the control got it
  control.onPaint = [&] {
    const gdi::DibView& v = host.Surface();
    seen.clear();
    for (int y = 0; y < v.height; ++y) {
      // The stride is in bytes and rows are found through it, not through the width. The view is
      // fetched anew in each paint because a resize between the cases can replace the bits.
      uint8_t* row = v.bits + static_cast<size_t>(y) * v.stride;
      for (int x = 0; x < v.width; ++x) {
        uint32_t p;
        std::memcpy(&p, row + 4 * x, sizeof p);
        seen.push_back(p);
        p = rng();  // the next paint starts from noise, top bytes set
        std::memcpy(row + 4 * x, &p, sizeof p);
      }
    }
  };
  struct Case {
    int width, height;
    uint32_t backColor;
    uint32_t pixel;
  };
  // Back colour 0x80000005 names system colour 5 instead of holding a colour, so the expected
  // pixel is looked up and not written as a constant.
  const uint32_t window = AsRgb(gdi::GetSysColor(5));
  for (const Case c : {Case{40, 30, 0x00000000, 0}, Case{40, 30, 0x00FF8040, 0x004080FF},
                       Case{7, 5, 0x00000000, 0}, Case{7, 5, 0x00010203, 0x00030201},
                       Case{13, 3, 0x80000005, window}}) {
    host.ResizeClient(c.width, c.height);
    host.SetBackColor(c.backColor);
    // The hook empties the list at the start of each paint, so the checks below see the second
    // paint only, the one that had to erase the noise left by this one.
    host.Paint();  // noise in
    host.Paint();
    ASSERT_EQ(seen.size(), static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i], c.pixel) << c.width << " x " << c.height << " back colour " << std::hex
                                  << c.backColor << " pixel " << std::dec << i;
    }
  }
}

TEST_F(HeadlessHostTest, RefreshPaintsBeforeItReturns) {
  host.SetBackColor(0x00123456);
  host.Refresh();
  ASSERT_EQ(control.events, std::vector<std::string>{"paint"});
  EXPECT_EQ(host.PaintCount(), 1);
  // (39, 29) is the last pixel of the 40 x 30 client, so the erase reached the far corner;
  // 0x00123456 reads back with red and blue swapped.
  EXPECT_EQ(host.PixelAt(39, 29), 0x00563412u);
}

TEST_F(HeadlessHostTest, ARefreshFromInsideThePaintIsDroppedInsteadOfRecursing) {
  // The inner call arrives while the paint is still running. Were it not dropped, each paint would
  // start another and the recursion would not end.
  control.onPaint = [&] { host.Refresh(); };
  host.Refresh();
  EXPECT_EQ(host.PaintCount(), 1);
  host.Refresh();  // the guard does not stay set after the paint
  EXPECT_EQ(host.PaintCount(), 2);
}

TEST_F(HeadlessHostTest, PixelAtOutsideTheSurfaceThrows) {
  // Valid coordinates are 0 to 39 across and 0 to 29 down, so 40 and 30 are the first values past
  // the end.
  EXPECT_THROW(host.PixelAt(40, 0), std::out_of_range);
  EXPECT_THROW(host.PixelAt(0, 30), std::out_of_range);
  EXPECT_THROW(host.PixelAt(-1, 0), std::out_of_range);
}

TEST_F(HeadlessHostTest, DcHasTheHollowBrushAndAPenOfDrawStyleAndForeColor) {
  host.SetBackColor(0x00FFFFFF);
  host.SetDrawStyle(2);           // dotted
  host.SetForeColor(0x80000006);  // system colour 6, the window frame
  EXPECT_EQ(host.DrawStyle(), 2);
  EXPECT_EQ(host.ForeColor(), 0x80000006u);
  EXPECT_EQ(gdi::GetCurrentObject(host.hDC(), gdi::OBJ_BRUSH),
            gdi::GetStockObject(gdi::NULL_BRUSH));

  // The hook selects no pen or brush of its own, so the outline and the untouched inside come from
  // what the host has put into the DC.
  control.onPaint = [&] { gdi::Rectangle(host.hDC(), 0, 0, host.width(), host.height()); };
  host.Paint();
  const uint32_t frame = AsRgb(gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));
  // The frame colour must differ from the white background, or the counts of framed and gap pixels
  // below would mean nothing.
  ASSERT_NE(frame, 0x00FFFFFFu);
  EXPECT_EQ(host.PixelAt(0, 0), frame);
  EXPECT_EQ(host.PixelAt(20, 15), 0x00FFFFFFu) << "the hollow brush leaves the inside alone";
  int framed = 0, gaps = 0;
  for (int x = 0; x < host.width(); ++x) (host.PixelAt(x, 0) == frame ? framed : gaps)++;
  EXPECT_GT(framed, 0);
  EXPECT_GT(gaps, 0) << "a dotted outline has gaps";
}

TEST_F(HeadlessHostTest, SolidStyleDrawsAnUnbrokenOutlineInAPlainColour) {
  host.SetBackColor(0x00FFFFFF);
  host.SetDrawStyle(0);
  host.SetForeColor(0x000000FF);  // red as 0x00BBGGRR
  control.onPaint = [&] { gdi::Rectangle(host.hDC(), 0, 0, host.width(), host.height()); };
  host.Paint();
  for (int x = 0; x < host.width(); ++x) ASSERT_EQ(host.PixelAt(x, 0), 0x00FF0000u) << x;
  EXPECT_EQ(host.PixelAt(20, 15), 0x00FFFFFFu);
}

// ---- Sizes and units ----

struct ExtentCase {
  // The cases use 15 twips to a pixel: 8985 / 15 is exactly 599, while 22.5 / 15 is 1.5, a tie
  // that goes to the even 2. A negative extent ends as 0.
  float twips;
  int pixels;
};

class ExtentRounding : public ::testing::TestWithParam<ExtentCase> {};

// Ties to even is not the same as adding a half and truncating, which would turn 7.5 twips into 1
// pixel and 37.5 into 3 where 0 and 2 are expected.
TEST_P(ExtentRounding, SetExtentResizesToTheNearestPixelTiesToEven) {
  user::VirtualClockLoop loop;
  HeadlessHost host(loop, 10, 10);
  FakeControl control(host);
  host.SetExtent(GetParam().twips, GetParam().twips);
  EXPECT_EQ(host.width(), GetParam().pixels);
  EXPECT_EQ(host.height(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Twips, ExtentRounding,
                         ::testing::Values(ExtentCase{0.0f, 0}, ExtentCase{7.0f, 0},
                                           ExtentCase{7.5f, 0},   // 0.5 -> 0
                                           ExtentCase{8.0f, 1},   // 0.53
                                           ExtentCase{22.5f, 2},  // 1.5 -> 2
                                           ExtentCase{37.5f, 2},  // 2.5 -> 2
                                           ExtentCase{52.5f, 4},  // 3.5 -> 4
                                           ExtentCase{8985.0f, 599}, ExtentCase{-30.0f, 0}));

TEST_F(HeadlessHostTest, SetExtentDeliversTheResizeBeforeReturningWithTheNewSize) {
  host.SetExtent(8985.0f, 6960.0f);
  ASSERT_EQ(control.events, std::vector<std::string>{"resize"});
  ASSERT_EQ(control.sizesAtResize.size(), 1u);
  // FakeControl reads the scale size inside OnResize, so this holds only if the host has taken the
  // new size before it notifies: 8985 / 15 = 599 and 6960 / 15 = 464.
  EXPECT_EQ(control.sizesAtResize[0], std::make_pair(599.0f, 464.0f));
  EXPECT_EQ(host.Surface().width, 599);
  EXPECT_EQ(host.Surface().height, 464);
  ASSERT_EQ(host.ExtentRequests().size(), 1u);
  // Requests are kept in twips as they were asked for, not as the rounded pixel size.
  EXPECT_EQ(host.ExtentRequests()[0], std::make_pair(8985.0f, 6960.0f));
}

TEST_F(HeadlessHostTest, SetExtentToTheSameSizeStillNotifies) {
  host.SetExtent(600.0f, 450.0f);  // 40 x 30, unchanged
  EXPECT_EQ(control.events, std::vector<std::string>{"resize"});
  EXPECT_EQ(host.width(), 40);
}

TEST_F(HeadlessHostTest, AnExtentSetFromInsideTheResizeNotificationReentersOnce) {
  int depth = 0, maxDepth = 0;
  control.onResize = [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Only the outer notification sets another extent; without the depth test each resize would
    // cause the next one.
    if (depth == 1) host.SetExtent(150.0f, 150.0f);
    --depth;
  };
  host.SetExtent(300.0f, 300.0f);
  EXPECT_EQ(maxDepth, 2);
  // The outer call asks for 300 twips (20 pixels) and the nested one for 150 (10 pixels). The
  // nested size must last, so the outer call may not put its own size back after the notification
  // returns.
  EXPECT_EQ(host.width(), 10);
  EXPECT_EQ(host.ExtentRequests().size(), 2u);
}

TEST_F(HeadlessHostTest, ResizeClientResizesAndNotifies) {
  host.SetBackColor(0x000000FF);
  host.ResizeClient(7, 5);
  EXPECT_EQ(control.events, std::vector<std::string>{"resize"});
  EXPECT_EQ(control.sizesAtResize[0], std::make_pair(7.0f, 5.0f));
  host.Paint();
  // (6, 4) is the last pixel of the 7 x 5 client: the back colour set before the resize also fills
  // the new surface.
  EXPECT_EQ(host.PixelAt(6, 4), 0x00FF0000u);
  EXPECT_THROW(host.PixelAt(7, 0), std::out_of_range);
  EXPECT_TRUE(host.ExtentRequests().empty()) << "a container resize is no extent request";
}

TEST_F(HeadlessHostTest, AZeroSizedClientHasNoSurfaceAndStillPaints) {
  // One zero side is enough to leave the host without a surface. Paints are still counted and
  // delivered, so a control has to test the bits for null before it reads pixels, as FakeControl
  // does.
  host.ResizeClient(0, 12);
  EXPECT_EQ(host.Surface().bits, nullptr);
  host.Paint();
  EXPECT_EQ(host.PaintCount(), 1);
  host.ResizeClient(3, 3);
  EXPECT_NE(host.Surface().bits, nullptr);
}

TEST_F(HeadlessHostTest, AHugeExtentIsClampedAndAnOverBudgetSurfaceIsNotMade) {
  // 1e12 twips is about 6.7e10 pixels, more than a 32-bit int can hold, so the limit has to be
  // applied before the value becomes an integer.
  host.SetExtent(1e12f, 1e12f);
  EXPECT_EQ(host.width(), HeadlessHost::kMaxClientPixels);
  // Each side is within its limit, but the area of the two together is over the surface budget, so
  // the size is kept and the bits stay null.
  EXPECT_EQ(host.Surface().bits, nullptr);
  host.Paint();  // draws into a DC without a surface, no crash
  // The refused surface is no lasting state: the next extent that fits, here 10 x 10, gets one
  // again.
  host.SetExtent(150.0f, 150.0f);
  EXPECT_EQ(host.Surface().width, 10);
}

struct UnitCase {
  float value;
  ScaleUnit from, to;
  float expected;
};

class UnitConversion : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitConversion, ConvertsWithoutRounding) {
  user::VirtualClockLoop loop;
  HeadlessHost host(loop, 1, 1);
  const UnitCase& c = GetParam();
  // Both axes use the same ratio. The comparison allows for float rounding only, so half a pixel
  // must come out as 7.5 twips and may not be rounded the way SetExtent rounds.
  EXPECT_FLOAT_EQ(host.ScaleX(c.value, c.from, c.to), c.expected);
  EXPECT_FLOAT_EQ(host.ScaleY(c.value, c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitConversion,
    ::testing::Values(UnitCase{10, ScaleUnit::Pixels, ScaleUnit::Twips, 150},
                      UnitCase{150, ScaleUnit::Twips, ScaleUnit::Pixels, 10},
                      UnitCase{7, ScaleUnit::Twips, ScaleUnit::Pixels, 7.0f / 15.0f},
                      UnitCase{599, ScaleUnit::Pixels, ScaleUnit::ContainerSize, 8985},
                      UnitCase{464, ScaleUnit::Pixels, ScaleUnit::ContainerPosition, 6960},
                      UnitCase{0.5f, ScaleUnit::Pixels, ScaleUnit::ContainerSize, 7.5f},
                      UnitCase{8, ScaleUnit::ContainerSize, ScaleUnit::Pixels, 8.0f / 15.0f},
                      UnitCase{123.25f, ScaleUnit::ContainerSize, ScaleUnit::Twips, 123.25f},
                      UnitCase{-3, ScaleUnit::Pixels, ScaleUnit::Twips, -45},
                      UnitCase{2.5f, ScaleUnit::Pixels, ScaleUnit::Pixels, 2.5f}));

TEST_F(HeadlessHostTest, AnUnknownUnitIsAnInvalidArgument) {
  try {
    // The host has no conversion for unit value 2 and raises run-time error 5, invalid procedure
    // call or argument. An exception of another type is not caught here and fails the test.
    host.ScaleX(1, static_cast<ScaleUnit>(2), ScaleUnit::Twips);
    FAIL() << "no error";
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, 5);
  }
}

// ---- Input ----

TEST_F(HeadlessHostTest, ADisabledControlGetsNoMouseInput) {
  host.SetEnabled(false);
  EXPECT_FALSE(host.Enabled());
  host.Click();
  host.MouseDown(1, 0, 2, 3);
  host.MouseMove(1, 0, 4, 5);
  host.MouseUp(1, 0, 4, 5);
  // Disabling holds back the four mouse notifications only: show and the hit test still reach the
  // control, which answers with its default of 3.
  host.Show();
  EXPECT_EQ(host.HitTest(1, 1), 3);
  EXPECT_EQ(control.events, (std::vector<std::string>{"show", "hittest"}));

  control.events.clear();
  host.SetEnabled(true);
  host.MouseDown(1, 0, 2, 3);
  host.MouseMove(1, 0, 4, 5);
  host.MouseUp(1, 0, 4, 5);
  // The list below has a single click, the one from this call, so the host does not make one of
  // its own out of a mouse down and up.
  host.Click();
  host.Hide();
  EXPECT_EQ(control.events, (std::vector<std::string>{"down", "move", "up", "click", "hide"}));
}

TEST_F(HeadlessHostTest, HitTestReturnsTheControlsAnswer) {
  control.hitAnswer = 0;
  EXPECT_EQ(host.HitTest(1, 1), 0);
  control.hitAnswer = 3;
  EXPECT_EQ(host.HitTest(1, 1), 3);
}

// Does not use the fixture, because that attaches a control to its host.
TEST(HeadlessHostAlone, NotificationsWithoutAControlGoNowhere) {
  user::VirtualClockLoop loop;
  HeadlessHost host(loop, 4, 4);
  host.Paint();
  host.Click();
  host.SetExtent(30, 30);
  // With no control to answer, the hit result is 0. The extent still takes effect, as 30 twips are
  // 2 pixels.
  EXPECT_EQ(host.HitTest(0, 0), 0);
  EXPECT_EQ(host.width(), 2);
}

// ---- Settings ----

struct PointerCase {
  int16_t value;
  bool accepted;
};

class MousePointerValues : public ::testing::TestWithParam<PointerCase> {};

TEST_P(MousePointerValues, StandardShapesAndCustomAreAcceptedOthersRaise380) {
  user::VirtualClockLoop loop;
  HeadlessHost host(loop, 1, 1);
  // Starts from shape 1, a value that none of the cases use, so the check at the end can tell an
  // unchanged shape from a rejected value that was stored anyway.
  host.SetMousePointer(1);
  if (GetParam().accepted) {
    host.SetMousePointer(GetParam().value);
    EXPECT_EQ(host.MousePointer(), GetParam().value);
    // Accepted values end here; the rest of the test expects the setter to throw.
    return;
  }
  try {
    host.SetMousePointer(GetParam().value);
    FAIL() << "accepted " << GetParam().value;
  } catch (const vb::RuntimeError& e) {
    EXPECT_EQ(e.Number, 380);
    EXPECT_EQ(e.Source, "ucAniGIF");
    EXPECT_EQ(e.Description, "Invalid property value");
  }
  EXPECT_EQ(host.MousePointer(), 1) << "a rejected value leaves the shape unchanged";
}

// The cases sit on both sides of each limit: 0 and 15 are the ends of the standard range with -1
// and 16 just outside, and 99 stands alone between 98 and 100. 32767 is the largest int16_t.
INSTANTIATE_TEST_SUITE_P(Pointers, MousePointerValues,
                         ::testing::Values(PointerCase{0, true}, PointerCase{15, true},
                                           PointerCase{99, true}, PointerCase{16, false},
                                           PointerCase{-1, false}, PointerCase{98, false},
                                           PointerCase{100, false}, PointerCase{32767, false}));

TEST_F(HeadlessHostTest, RejectPointerRejectsEveryValue) {
  host.SetRejectPointer(true);
  // Shape 0 is accepted by default, so the error comes from the switch and not from the value.
  EXPECT_THROW(host.SetMousePointer(0), vb::RuntimeError);
  EXPECT_EQ(host.MousePointer(), 0);
  host.SetRejectPointer(false);
  host.SetMousePointer(2);
  EXPECT_EQ(host.MousePointer(), 2);
}

TEST_F(HeadlessHostTest, UserModeAndMouseIconAreKept) {
  EXPECT_TRUE(host.AmbientUserMode());
  host.SetUserMode(false);
  EXPECT_FALSE(host.AmbientUserMode());
  EXPECT_EQ(host.MouseIcon(), nullptr);
}

TEST_F(HeadlessHostTest, ChangeNoticesAreRecordedInOrder) {
  host.PropertyChanged("Stretch");
  host.PropertyChanged("Delay");
  EXPECT_EQ(host.ChangeNotices(), (std::vector<std::string>{"Stretch", "Delay"}));
  host.ClearChangeNotices();
  EXPECT_TRUE(host.ChangeNotices().empty());
}

TEST_F(HeadlessHostTest, NewPropertyBagIsEmptyAndFreshEachTime) {
  auto a = host.NewPropertyBag();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size(), 0u);
  a->WriteProperty("GIF", int32_t{1});
  // The first bag is still alive and holds an entry, so an empty second one shows that the two
  // share no storage.
  auto b = host.NewPropertyBag();
  EXPECT_EQ(b->size(), 0u);
}

TEST_F(HeadlessHostTest, MsgBoxRecordsAndAnswersOk) {
  // The answer 1 is the OK button's result; the call returns it at once and keeps the message for
  // the test to read.
  EXPECT_EQ(host.MsgBox("nThunkNo doesn't exist.", user::MB_ICONCRITICAL | user::MB_OK, "ucAniGIF"),
            1);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].text, "nThunkNo doesn't exist.");
  // MB_OK is zero, so combining it with the icon flag leaves the icon flag alone.
  EXPECT_EQ(host.Messages()[0].flags, user::MB_ICONCRITICAL);
  EXPECT_EQ(host.Messages()[0].title, "ucAniGIF");
}

// ---- Container window ----

TEST_F(HeadlessHostTest, ParentWindowIsTheContainerWindowOnTheLoop) {
  user::HWND w = host.ParentWindow("hWnd");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, host.ContainerWindow());
  EXPECT_TRUE(user::IsWindow(w));
  EXPECT_EQ(user::LoopOf(w), &loop);
  EXPECT_EQ(host.ParentWindow("hwnd"), w) << "property names match without regard to case";
  EXPECT_EQ(host.ParentWindow("Name"), nullptr);
  EXPECT_EQ(host.ParentWindow(""), nullptr);
  // The container can be made to look as if it had no window. ParentWindow then gives null even
  // for the name that worked before, so a control must be ready for null.
  host.SetHasContainerWindow(false);
  EXPECT_EQ(host.ParentWindow("hWnd"), nullptr);
}

// ---- Downloads ----

class RecordingDownloads final : public host::DownloadService {
 public:
  // Starts no download. It notes the request as one line of text and remembers the sink, through
  // which a test then plays the part of the service and delivers progress and completion itself.
  void AsyncRead(host::AsyncReadSink& s, const std::string& target, host::AsyncReadType type,
                 const std::string& propertyName, uint32_t options) override {
    sink = &s;
    calls.push_back("read " + target + " " + std::to_string(static_cast<int>(type)) + " " +
                    propertyName + " " + std::to_string(options));
  }
  void CancelAsyncRead(host::AsyncReadSink& s, const std::string& propertyName) override {
    // The suffix same-sink appears only when the cancelling sink is the one that made the last
    // read, so the tests can compare identity through plain text.
    calls.push_back(std::string("cancel ") + propertyName + (&s == sink ? " same-sink" : ""));
  }
  void CancelAll(host::AsyncReadSink& s) override {
    calls.push_back(std::string("cancel-all") + (&s == sink ? " same-sink" : ""));
  }
  host::AsyncReadSink* sink = nullptr;
  std::vector<std::string> calls;
};

TEST_F(HeadlessHostTest, DownloadsGoToTheServiceAndReportToTheAttachedControl) {
  RecordingDownloads downloads;
  host.SetDownloadService(&downloads);
  host.AsyncRead("http://127.0.0.1:1/a.gif", host::AsyncReadType::ByteArray, "remoteGIF",
                 host::vbAsyncReadGetFromCacheIfNetFail);
  ASSERT_EQ(downloads.calls.size(), 1u);
  // The type and the options are recorded as numbers: ByteArray is 2, and the cache flag is
  // 524288.
  EXPECT_EQ(downloads.calls[0], "read http://127.0.0.1:1/a.gif 2 remoteGIF 524288");
  ASSERT_NE(downloads.sink, nullptr);

  host::AsyncProperty p;
  p.PropertyName = "remoteGIF";
  downloads.sink->OnAsyncReadProgress(p);
  downloads.sink->OnAsyncReadComplete(p);
  EXPECT_EQ(control.events, (std::vector<std::string>{"progress:remoteGIF", "complete:remoteGIF"}));

  host.CancelAsyncRead("remoteGIF");
  EXPECT_EQ(downloads.calls.back(), "cancel remoteGIF same-sink");
  // The service is local to this test while the host belongs to the fixture and lives longer. The
  // host calls its service when it is destroyed, so it has to let go of this one before the test
  // returns.
  host.SetDownloadService(nullptr);
  EXPECT_EQ(downloads.calls.back(), "cancel-all same-sink")
      << "the old service lets go of the host";
}

// ---- What the control throws stops at the host ----

TEST_F(HeadlessHostTest, AFaultOfTheControlStopsAtEachNotificationAndIsReportedOnce) {
  RecordingDownloads downloads;
  host.SetDownloadService(&downloads);
  host.AsyncRead("http://127.0.0.1:1/a.gif", host::AsyncReadType::ByteArray, "remoteGIF", 0);
  ASSERT_NE(downloads.sink, nullptr);
  host::AsyncProperty p;
  p.PropertyName = "remoteGIF";
  // Each entry pairs the name FakeControl records with the call that causes it. The hit test gives
  // 0 and not the control's 3, because the throw comes before the control has stored its answer.
  const struct {
    const char* name;
    std::function<void()> deliver;
  } cases[] = {
      {"paint", [&] { host.Paint(); }},
      {"resize", [&] { host.ResizeClient(50, 20); }},
      {"show", [&] { host.Show(); }},
      {"hide", [&] { host.Hide(); }},
      {"click", [&] { host.Click(); }},
      {"down", [&] { host.MouseDown(1, 0, 1, 1); }},
      {"up", [&] { host.MouseUp(1, 0, 1, 1); }},
      {"move", [&] { host.MouseMove(0, 0, 1, 1); }},
      {"hittest", [&] { EXPECT_EQ(host.HitTest(1, 1), 0); }},
      {"progress:remoteGIF", [&] { downloads.sink->OnAsyncReadProgress(p); }},
      {"complete:remoteGIF", [&] { downloads.sink->OnAsyncReadComplete(p); }},
  };
  size_t faults = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // FakeControl records a notification before it throws, so the event is still seen even though
    // the call fails.
    control.throwOn = c.name;
    control.events.clear();
    ::testing::internal::CaptureStderr();
    c.deliver();
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(control.events, (std::vector<std::string>{c.name}));
    // The counter goes up once per case and must match the host's total, which shows that each
    // throw is counted once, the unreported ones included.
    EXPECT_EQ(host.Faults().Count(), ++faults);
    if (faults == 1) {
      EXPECT_NE(reported.find("fault in paint"), std::string::npos) << reported;
      EXPECT_EQ(host.Faults().First(), "paint: fault in paint");
    } else {
      EXPECT_EQ(reported, "") << "only the first fault is reported";
    }
  }
  // The host goes on delivering once the control stops throwing.
  control.throwOn.clear();
  control.events.clear();
  // Painting was the first notification to throw, so this paint arrives only if that failure left
  // nothing set that would block later ones.
  host.Paint();
  host.Click();
  EXPECT_EQ(control.events, (std::vector<std::string>{"paint", "click"}));
  EXPECT_EQ(host.Faults().Count(), faults);
  host.SetDownloadService(nullptr);
}

TEST_F(HeadlessHostTest, DownloadRequestsRaiseWithoutAServiceOrATarget) {
  EXPECT_THROW(host.AsyncRead("http://127.0.0.1:1/", host::AsyncReadType::ByteArray, "x", 0),
               vb::RuntimeError);
  EXPECT_THROW(host.CancelAsyncRead("x"), vb::RuntimeError);
  RecordingDownloads downloads;
  host.SetDownloadService(&downloads);
  // The empty target is turned down before the service hears of it, as the empty call list below
  // shows.
  EXPECT_THROW(host.AsyncRead("", host::AsyncReadType::ByteArray, "x", 0), vb::RuntimeError);
  EXPECT_TRUE(downloads.calls.empty());
  // This comes after the check for an empty list, because letting go of a service makes the host
  // send it a cancel-all.
  host.SetDownloadService(nullptr);
}

TEST(HeadlessHostLifetime, DestructionCancelsTheHostsDownloads) {
  // Declared outside the block so that it outlives the host, whose destructor still calls into it.
  RecordingDownloads downloads;
  {
    user::VirtualClockLoop loop;
    HeadlessHost host(loop, 2, 2);
    host.SetDownloadService(&downloads);
    host.AsyncRead("http://127.0.0.1:1/", host::AsyncReadType::ByteArray, "remoteGIF", 0);
  }
  EXPECT_EQ(downloads.calls.back(), "cancel-all same-sink");
}

TEST(HeadlessHostLifetime, ANotificationAfterTheControlDetachedGoesNowhere) {
  RecordingDownloads downloads;
  user::VirtualClockLoop loop;
  HeadlessHost host(loop, 2, 2);
  host.SetDownloadService(&downloads);
  // The optional lets the test destroy the control with reset() while the host and the download go
  // on. It is built in place because the control registers its own address with the host.
  std::optional<FakeControl> control(std::in_place, host);
  host.AsyncRead("http://127.0.0.1:1/", host::AsyncReadType::ByteArray, "remoteGIF", 0);
  ASSERT_NE(downloads.sink, nullptr);
  host::AsyncProperty p;
  p.PropertyName = "remoteGIF";
  const size_t faults = host.Faults().Count();
  control->events.clear();
  downloads.sink->OnAsyncReadProgress(p);
  EXPECT_EQ(control->events, (std::vector<std::string>{"progress:remoteGIF"})) << "attached";
  // Detached but still alive: the download's notifications no longer reach it.
  host.Attach(nullptr);
  // The sink is still good, because the service talks to the host and not to the control; the host
  // looks for an attached control on each notification.
  downloads.sink->OnAsyncReadProgress(p);
  downloads.sink->OnAsyncReadComplete(p);
  EXPECT_EQ(control->events, (std::vector<std::string>{"progress:remoteGIF"})) << "detached";
  // Gone: dropped as well (a call into it would be a use after free, which the
  // sanitizer build reports), and nothing counts as a fault.
  control.reset();
  downloads.sink->OnAsyncReadProgress(p);
  downloads.sink->OnAsyncReadComplete(p);
  EXPECT_EQ(host.Faults().Count(), faults);
  host.SetDownloadService(nullptr);
}

// ---- Resources ----

TEST(HeadlessHostLifetime, DestructionReleasesEveryGdiObjectAndTheWindow) {
  // The counts cover objects made outside this test too, so everything below is compared with this
  // starting point and not with zero.
  const gdi::LiveCounts before = gdi::GetLiveCounts();
  user::HWND window = nullptr;
  {
    user::VirtualClockLoop loop;
    HeadlessHost host(loop, 20, 10);
    FakeControl control(host);
    window = host.ContainerWindow();
    ASSERT_TRUE(user::IsWindow(window));
    // Shows that the host does hold GDI objects, without which the equal counts at the end would
    // prove nothing.
    EXPECT_GT(gdi::GetLiveCounts().total(), before.total());
    for (int i = 0; i < 5; ++i) {
      host.SetDrawStyle(i % 3);
      host.SetForeColor(0x80000000u + static_cast<uint32_t>(i));
      host.ResizeClient(5 + i, 7 + i);
      // The first pass asks for zero width and so paints without a surface; the last one, with i
      // at 4, ends at 600 x 75 twips, or 40 x 5 pixels. Surfaces are thus dropped and made again
      // within the loop.
      host.SetExtent(150.0f * i, 75.0f);
      host.Paint();
    }
    EXPECT_EQ(gdi::GetLiveCounts().pens, before.pens + 1) << "each new pen replaces the last";
    EXPECT_EQ(gdi::GetLiveCounts().brushes, before.brushes) << "the erase brush is deleted";
    // One bitmap and one DC remain after ten size changes, so each new surface takes the place of
    // the old one.
    EXPECT_EQ(gdi::GetLiveCounts().bitmaps, before.bitmaps + 1);
    EXPECT_EQ(gdi::GetLiveCounts().dcs, before.dcs + 1);
  }
  const gdi::LiveCounts after = gdi::GetLiveCounts();
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.regions, before.regions);
  // The handle was copied out of the block to be tested here, after the host and its loop are
  // gone.
  EXPECT_FALSE(user::IsWindow(window));
}

}  // namespace
