// The GTK host of the control, on a real window of a virtual X server, with a
// recording control in place of ucAniGIF (and the real one at the end).
#include "platform/gtk/control_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/base/runtime_error.h"
#include "platform/gtk/glib_loop.h"
#include "platform/gtk/twips.h"
#include "tests/support/eventually.h"
#include "tests/support/gif_builder.h"
#include "tests/support/toolkit/toolkit_environment.h"

namespace gtkhost {
namespace {

// Fill colours carry red in the low byte, while PixelAt and ShownPixel give it back in the high
// one. So this red is expected as 0xFF0000, and the back colour 0x00102030 used below as 0x302010.
constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR

// Records every notification; paints a red 10 x 10 square in the corner.
class RecordingControl final : public host::HostedControl {
 public:
  // The control attaches itself here and detaches in its destructor through the same reference, so
  // the host has to outlive it.
  explicit RecordingControl(ControlWidget& host) : host_(host) { host_.Attach(this); }
  ~RecordingControl() override { host_.Attach(nullptr); }

  // One entry per notification, in order of arrival, with its arguments as text, so a test can
  // compare a whole sequence at once. Hit tests leave no entry.
  std::vector<std::string> calls;
  // What OnHitTest answers. With 3 the host passes mouse input on, with 0 it drops it.
  int32_t hitResult = 3;
  // Runs inside OnPaint, after the red square is drawn and while the host's DC can be used, so a
  // test can look at the half-done paint or add to it.
  std::function<void()> duringPaint;
  std::string throwOn;  // the first word of the notifications that throw

  void OnReadProperties(const store::PropertyBag&) override {
    // The entry is made before the throw, so a notification that throws is still counted.
    calls.push_back("read");
    ThrowIf("read");
  }
  void OnWriteProperties(store::PropertyBag&) override { calls.push_back("write"); }
  void OnResize() override {
    // The size is asked from the host, not passed in, so the entry is right only if the host took
    // on its new size before it sent the notice.
    calls.push_back("resize " + std::to_string(static_cast<int>(host_.ScaleWidth())) + "x" +
                    std::to_string(static_cast<int>(host_.ScaleHeight())));
  }
  void OnPaint() override {
    calls.push_back("paint");
    gdi::HBRUSH brush = gdi::CreateSolidBrush(kRed);
    // Right and bottom are exclusive: the fill covers 0 to 9 both ways, so pixel (9,9) is red and
    // (10,10) is not.
    gdi::RECT r{0, 0, 10, 10};
    gdi::FillRect(host_.hDC(), &r, brush);
    // TearDown compares the live brush count with the one at the start, so a brush left over from
    // a single paint would fail the test.
    gdi::DeleteObject(brush);
    if (duringPaint) duringPaint();
    ThrowIf("paint");
  }
  void OnShow() override {
    calls.push_back("show");
    ThrowIf("show");
  }
  void OnHide() override { calls.push_back("hide"); }
  void OnClick() override {
    calls.push_back("click");
    ThrowIf("click");
  }
  void OnMouseDown(int16_t b, int16_t s, float x, float y) override { Mouse("down", b, s, x, y); }
  void OnMouseUp(int16_t b, int16_t s, float x, float y) override { Mouse("up", b, s, x, y); }
  void OnMouseMove(int16_t b, int16_t s, float x, float y) override { Mouse("move", b, s, x, y); }
  void OnHitTest(float, float, int32_t& hit) override { hit = hitResult; }
  void OnAsyncReadProgress(host::AsyncProperty& p) override {
    calls.push_back("progress " + p.PropertyName);
  }
  void OnAsyncReadComplete(host::AsyncProperty& p) override {
    calls.push_back("complete " + p.PropertyName);
  }

  size_t Count(const std::string& call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }

 private:
  void Mouse(const char* what, int16_t b, int16_t s, float x, float y) {
    // Gives entries such as "down 1 1 5,6": the event, the button, the shift state, then x and y
    // cut to whole numbers.
    calls.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                    std::to_string(static_cast<int>(x)) + "," +
                    std::to_string(static_cast<int>(y)));
    ThrowIf(what);
  }
  void ThrowIf(const std::string& what) const {
    // Compares the whole word. An empty throwOn matches nothing, because the callers pass fixed,
    // non-empty words.
    if (what == throwOn) throw vb::RuntimeError(vb::kErrOverflow, "control", "Overflow");
  }
  ControlWidget& host_;
};

// Builds a 60 x 40 host with its recording control and puts it into a window that stays unshown.
// Each test can therefore set up the host before the first paint and then show it with
// ShowAndWaitForPaint.
class ControlWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, with window_ still null; TearDown takes that as the sign that
    // there is nothing to undo.
    if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
    // Taken before the host exists, so whatever the host and the control create has to be gone
    // again when TearDown counts.
    baseline_ = gdi::GetLiveCounts();
    loop_ = std::make_unique<GLibLoop>();
    container_ = user::CreateWindowHandle(*loop_);
    host_ = std::make_unique<ControlWidget>(container_, 60, 40);
    control_ = std::make_unique<RecordingControl>(*host_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), host_->widget());
  }
  void TearDown() override {
    if (!window_) return;
    // The order matters: the control's destructor calls the host, and the container window is
    // destroyed while its loop still exists. A test may have reset control_ and host_ already; a
    // second reset does nothing.
    control_.reset();
    host_.reset();
    gtk_widget_destroy(window_);
    user::DestroyWindowHandle(container_);
    loop_.reset();
    const gdi::LiveCounts now = gdi::GetLiveCounts();
    EXPECT_EQ(now.dcs, baseline_.dcs);
    EXPECT_EQ(now.bitmaps, baseline_.bitmaps);
    EXPECT_EQ(now.pens, baseline_.pens);
    EXPECT_EQ(now.brushes, baseline_.brushes);
  }
  void ShowAndWaitForPaint() {
    gtk_widget_show_all(window_);
    // Showing the window only asks for a draw. The paint comes when the main context is served,
    // hence the wait.
    ASSERT_TRUE(testsupport::Eventually([this] { return control_->Count("paint") > 0; }));
  }
  // Reads the surface the control draws on, which has no alpha in its values. ShownPixel gives
  // what reaches the screen, with alpha in the top byte.
  uint32_t Pixel(int x, int y) const { return host_->Surface().PixelAt(x, y); }

  // Delivers a synthetic pointer event to the drawing area.
  void Button(GdkEventType type, guint button, double x, double y, guint state = 0) {
    GdkEvent* e = gdk_event_new(type);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    // The widget has a GDK window only once realized, so tests show it before they send input.
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(host_->widget())));
    e->button.button = button;
    e->button.x = x;
    e->button.y = y;
    e->button.state = state;
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // The handlers run inside this call. When it returns, the control's entries are in calls and
    // no waiting is needed.
    gtk_widget_event(host_->widget(), e);
    gdk_event_free(e);
  }
  void Motion(double x, double y, guint state) {
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    e->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(host_->widget())));
    e->motion.x = x;
    e->motion.y = y;
    // A motion event has no button field; the buttons held and the modifier keys both travel in
    // the state mask.
    e->motion.state = state;
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(host_->widget(), e);
    gdk_event_free(e);
  }

  gdi::LiveCounts baseline_;
  std::unique_ptr<GLibLoop> loop_;
  user::HWND container_ = nullptr;
  std::unique_ptr<ControlWidget> host_;
  std::unique_ptr<RecordingControl> control_;
  GtkWidget* window_ = nullptr;
};

TEST_F(ControlWidgetTest, ShowsThenPaintsOverTheBackColour) {
  host_->SetSeeThrough(false);
  host_->SetBackColor(0x00102030);
  ShowAndWaitForPaint();
  // Being mapped comes before the first draw, so "show" has to be the very first entry.
  EXPECT_EQ(control_->calls.front(), "show");
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u) << "the control's drawing";
  EXPECT_EQ(Pixel(30, 30), 0x302010u) << "erased to the back colour first";
  EXPECT_TRUE(host_->AmbientUserMode());
}

TEST_F(ControlWidgetTest, SeeThroughShowsTheControlsDrawingAndNothingElse) {
  host_->SetBackColor(0x00102030);  // no part of a see-through surface
  ASSERT_TRUE(host_->SeeThrough()) << "the GTK host is see-through unless told otherwise";
  ShowAndWaitForPaint();
  // ShownPixel is 0xAARRGGBB: FF in front means opaque, and a pixel the control left alone is 0 in
  // all four bytes.
  EXPECT_EQ(host_->ShownPixel(0, 0), 0xFFFF0000u) << "the red square, opaque";
  EXPECT_EQ(host_->ShownPixel(9, 9), 0xFFFF0000u);
  EXPECT_EQ(host_->ShownPixel(10, 10), 0u) << "left as it was: fully transparent";
  EXPECT_EQ(host_->ShownPixel(59, 39), 0u);
  EXPECT_EQ(host_->ShownPixel(60, 0), 0u) << "outside";

  // One paint of the host is one of the control, over black, with a valid DC.
  const int paints = host_->PaintCount();
  const size_t before = control_->Count("paint");
  std::vector<uint32_t> erasedTo;
  // Pixel (30,30) lies outside the red square, so it holds what the surface was erased to. One
  // entry in the list also shows that the control was called once, although the result is worked
  // out over two backgrounds.
  control_->duringPaint = [&] { erasedTo.push_back(Pixel(30, 30)); };
  host_->Refresh();
  EXPECT_EQ(host_->PaintCount(), paints + 1);
  EXPECT_EQ(control_->Count("paint"), before + 1);
  EXPECT_EQ(erasedTo, (std::vector<uint32_t>{0x000000})) << "over black (and white in its twin)";

  // The same drawing again changes nothing on the screen; a drawing added
  // changes its own pixels only.
  control_->duringPaint = nullptr;
  host_->Refresh();
  EXPECT_TRUE(host_->LastChange().empty());
  control_->duringPaint = [&] {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(0x00FF00);  // green
    // Covers x 20 to 24 and y 5 to 29, clear of the red square. The change expected is therefore
    // at 20,5 with width 25 - 20 = 5 and height 30 - 5 = 25.
    gdi::RECT r{20, 5, 25, 30};
    gdi::FillRect(host_->hDC(), &r, brush);
    gdi::DeleteObject(brush);
  };
  host_->Refresh();
  const ChangedArea moved = host_->LastChange();
  EXPECT_EQ((std::vector<int>{moved.x, moved.y, moved.width, moved.height}),
            (std::vector<int>{20, 5, 5, 25}));
  // Takes the green bar out again, so the plain paint below holds the red square and the back
  // colour alone.
  control_->duringPaint = nullptr;

  // Switched off, the host is the plain one again.
  host_->SetSeeThrough(false);
  host_->Refresh();
  EXPECT_EQ(host_->ShownPixel(30, 30), 0xFF302010u);
  const ChangedArea whole = host_->LastChange();
  EXPECT_EQ((std::vector<int>{whole.x, whole.y, whole.width, whole.height}),
            (std::vector<int>{0, 0, 60, 40}))
      << "a plain paint changes all of it";
}

// What a viewer sees: the host in an overlay in front of a green area.
TEST_F(ControlWidgetTest, WhatLiesBehindShowsWhereTheControlLeavesTheSurface) {
  // A GTK widget has one parent at a time, so it leaves the window before it goes into the
  // overlay. This relies on the host keeping its widget alive once the window has let go of it.
  gtk_container_remove(GTK_CONTAINER(window_), host_->widget());
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* behind = gtk_drawing_area_new();
  gtk_widget_set_size_request(behind, 60, 40);
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs for its
  // cast. Returning TRUE ends the handling of the draw signal.
  g_signal_connect(behind, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
                     cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(overlay), behind);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), host_->widget());
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  ShowAndWaitForPaint();
  // The drawing below composes what lies behind: it is laid out and shown first.
  ASSERT_TRUE(testsupport::Eventually([&] {
    return gtk_widget_get_mapped(behind) && gtk_widget_get_allocated_width(behind) == 60 &&
           gtk_widget_get_allocated_height(behind) == 40;
  }));

  struct Case {
    bool seeThrough;
    uint32_t atTheSquare, elsewhere;  // 0x00RRGGBB
  };
  host_->SetBackColor(0x00102030);
  // The red square looks the same in both modes. Elsewhere the green behind comes through in the
  // first, and the host's own back colour covers it in the second.
  for (const Case& c : {Case{true, 0xFF0000, 0x00FF00}, Case{false, 0xFF0000, 0x302010}}) {
    SCOPED_TRACE(c.seeThrough ? "see-through" : "plain");
    host_->SetSeeThrough(c.seeThrough);
    host_->Refresh();
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 60, 40);
    cairo_t* cr = cairo_create(shot);
    // Draws the overlay and its children into the image within the call, so the picture doesn't
    // depend on when the screen is next updated.
    gtk_widget_draw(overlay, cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush is required before the pixel memory is read directly.
    cairo_surface_flush(shot);
    // Rows are found by the stride, which may be larger than 60 * 4 bytes. The top byte of an
    // RGB24 pixel is undefined, so it is masked off before comparing.
    auto at = [&](int x, int y) {
      const unsigned char* row =
          cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot);
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      return p & 0xFFFFFFu;
    };
    EXPECT_EQ(at(5, 5), c.atTheSquare);
    EXPECT_EQ(at(30, 30), c.elsewhere);
    EXPECT_EQ(at(59, 0), c.elsewhere);
    cairo_surface_destroy(shot);
  }
}

TEST_F(ControlWidgetTest, RefreshPaintsBeforeItReturnsWithAValidDc) {
  host_->SetSeeThrough(false);
  ShowAndWaitForPaint();
  const size_t before = control_->Count("paint");
  gdi::HDC seen = nullptr;
  // The DC is noted during the paint and looked at after Refresh has returned, where it still has
  // to have a bitmap selected.
  control_->duringPaint = [&] { seen = host_->hDC(); };
  host_->Refresh();
  // The main context isn't served between Refresh and this check, so the extra paint can only have
  // happened inside the call.
  EXPECT_EQ(control_->Count("paint"), before + 1);
  EXPECT_NE(seen, nullptr);
  EXPECT_NE(gdi::GetSelectedBitmap(seen), nullptr);
}

TEST_F(ControlWidgetTest, AHiddenControlPaintsWhenItShowsAgain) {
  ShowAndWaitForPaint();
  gtk_widget_hide(host_->widget());
  EXPECT_EQ(control_->calls.back(), "hide");
  // Counted after the hide, so both the Refresh that must not paint and the later show are
  // measured from the same point.
  const size_t before = control_->Count("paint");
  host_->Refresh();
  EXPECT_EQ(control_->Count("paint"), before) << "nothing on the screen to repaint";
  gtk_widget_show(host_->widget());
  ASSERT_TRUE(testsupport::Eventually([&] { return control_->Count("paint") > before; }));
  // The log isn't cleared in this test: one "show" is from the first display, the other from
  // showing the widget again.
  EXPECT_EQ(control_->Count("show"), 2u);
}

TEST_F(ControlWidgetTest, SetExtentResizesBeforeItReturnsRoundingHalvesToEven) {
  struct Case {
    float w, h;
    int px, py;
  };
  // A pixel is 15 twips. 1507.5 / 15 = 100.5 goes down to 100 and 1522.5 / 15 = 101.5 goes up to
  // 102, both to the even neighbour; the other sizes divide evenly, such as 8670 / 15 = 578.
  for (const Case& c :
       {Case{1500, 750, 100, 50}, Case{1507.5f, 1522.5f, 100, 102}, Case{8670, 6720, 578, 448}}) {
    control_->calls.clear();
    host_->SetExtent(c.w, c.h);
    const std::string expected = "resize " + std::to_string(c.px) + "x" + std::to_string(c.py);
    ASSERT_FALSE(control_->calls.empty()) << expected;
    EXPECT_EQ(control_->calls.back(), expected);
    EXPECT_EQ(host_->ScaleWidth(), c.px);
    EXPECT_EQ(host_->ScaleHeight(), c.py);
    int w = 0, h = 0;
    // The size request has to follow the extent too, because GTK lays the widget out from it.
    gtk_widget_get_size_request(host_->widget(), &w, &h);
    EXPECT_EQ(w, c.px);
    EXPECT_EQ(h, c.py);
  }
  // The allocation that follows finds the surface at that size: no second notice.
  gtk_widget_show_all(window_);
  control_->calls.clear();
  ASSERT_TRUE(testsupport::Eventually([&] {
    return gtk_widget_get_mapped(host_->widget()) &&
           gtk_widget_get_allocated_width(host_->widget()) == 578 &&
           gtk_widget_get_allocated_height(host_->widget()) == 448;
  }));
  // Looks for entries that begin with "resize". The "show" and "paint" entries that come with
  // mapping are expected and don't count.
  EXPECT_EQ(std::count_if(control_->calls.begin(), control_->calls.end(),
                          [](const std::string& c) { return c.rfind("resize", 0) == 0; }),
            0);
}

TEST_F(ControlWidgetTest, ConvertsBetweenPixelsAndTwipsForEveryUnit) {
  using U = host::ScaleUnit;
  // 10 pixels * 15 = 150 twips. Container positions and container sizes give the same 150, so both
  // are in twips as well.
  EXPECT_FLOAT_EQ(host_->ScaleX(10, U::Pixels, U::Twips), 150);
  EXPECT_FLOAT_EQ(host_->ScaleY(10, U::Pixels, U::ContainerPosition), 150);
  EXPECT_FLOAT_EQ(host_->ScaleX(10, U::Pixels, U::ContainerSize), 150);
  EXPECT_FLOAT_EQ(host_->ScaleX(150, U::Twips, U::Pixels), 10);
  EXPECT_FLOAT_EQ(host_->ScaleY(7, U::Pixels, U::Pixels), 7);
  EXPECT_FLOAT_EQ(host_->ScaleX(1, U::Pixels, U::Twips), kTwipsPerPixel);
}

TEST_F(ControlWidgetTest, ParentWindowIsTheContainerByTheNameHwnd) {
  // The name is matched without regard to case. Another name, or a host made without a container,
  // gives null and no error.
  EXPECT_EQ(host_->ParentWindow("hWnd"), container_);
  EXPECT_EQ(host_->ParentWindow("HWND"), container_);
  EXPECT_EQ(host_->ParentWindow("Name"), nullptr);
  ControlWidget orphan(nullptr, 5, 5);
  EXPECT_EQ(orphan.ParentWindow("hWnd"), nullptr);
}

TEST_F(ControlWidgetTest, MousePointerTakesTheKnownShapesOnly) {
  // Samples of the accepted values: both ends of 0 to 15, and 99 on its own. The list further down
  // tries the values just outside: -1, 16, 98 and 100.
  for (int16_t p : {0, 1, 11, 15, 99}) {
    EXPECT_NO_THROW(host_->SetMousePointer(p)) << p;
    EXPECT_EQ(host_->MousePointer(), p);
  }
  // A known value that is in neither list, so a rejected pointer that was stored all the same
  // would show up.
  host_->SetMousePointer(3);
  for (int16_t p : {-1, 16, 98, 100}) {
    try {
      host_->SetMousePointer(p);
      ADD_FAILURE() << p << " accepted";
    } catch (const vb::RuntimeError& e) {
      EXPECT_EQ(e.Number, 380);
    }
    EXPECT_EQ(host_->MousePointer(), 3) << "unchanged";
  }
}

TEST_F(ControlWidgetTest, MouseInputReachesAnEnabledControlThatIsHit) {
  ShowAndWaitForPaint();
  control_->calls.clear();
  // GDK and the control number things differently: GDK button 3 arrives as 2, Shift as 1 and
  // Control as 2. For the motion the button comes from the state mask, which gives "move 1 2 7,8".
  Button(GDK_BUTTON_PRESS, 1, 5, 6, GDK_SHIFT_MASK);
  Motion(7, 8, GDK_BUTTON1_MASK | GDK_CONTROL_MASK);
  Button(GDK_BUTTON_RELEASE, 1, 9, 9);
  Button(GDK_BUTTON_PRESS, 3, 1, 1);
  Button(GDK_BUTTON_RELEASE, 3, 1, 1);
  // The click follows the "up" of the left button, even though the pointer moved from 5,6 to 9,9
  // in between. The right button gives no click.
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"down 1 1 5,6", "move 1 2 7,8", "up 1 0 9,9",
                                                       "click", "down 2 0 1,1", "up 2 0 1,1"}));

  // A release outside the control is no click.
  control_->calls.clear();
  Button(GDK_BUTTON_PRESS, 1, 5, 5);
  // x = 500 is far beyond the width of 60. Only the click is ruled out here; whether an "up"
  // arrives is left open.
  Button(GDK_BUTTON_RELEASE, 1, 500, 5);
  EXPECT_EQ(control_->Count("click"), 0u);

  // Not hit, or disabled: nothing arrives.
  control_->calls.clear();
  control_->hitResult = 0;
  Button(GDK_BUTTON_PRESS, 1, 5, 5);
  Button(GDK_BUTTON_RELEASE, 1, 5, 5);
  // Back to a hit, so that in the second half being disabled is the only reason for input to be
  // dropped.
  control_->hitResult = 3;
  host_->SetEnabled(false);
  Button(GDK_BUTTON_PRESS, 1, 5, 5);
  Motion(6, 6, 0);
  Button(GDK_BUTTON_RELEASE, 1, 5, 5);
  EXPECT_TRUE(control_->calls.empty());
}

// What the control throws from a notification stops at the widget: GTK's
// signal emission never sees it, and the widget goes on delivering.
TEST_F(ControlWidgetTest, AFaultOfTheControlStopsAtTheWidget) {
  // The plain host paints once per refresh, so each fault counts once.
  host_->SetSeeThrough(false);
  // The fault count belongs to the whole process, not to one widget, so the checks below are made
  // against this starting value.
  const size_t before = ControlWidget::Faults().Count();
  ::testing::internal::CaptureStderr();
  control_->throwOn = "show";
  ShowAndWaitForPaint();  // map, then the draw signal's paint
  EXPECT_EQ(ControlWidget::Faults().Count(), before + 1);

  control_->throwOn = "paint";
  // Read before the hide, so the wait below is for a paint that came after throwOn was changed.
  const size_t paints = control_->Count("paint");
  gtk_widget_hide(host_->widget());  // shown again, the draw signal repaints it
  gtk_widget_show(host_->widget());
  ASSERT_TRUE(testsupport::Eventually([&] { return control_->Count("paint") > paints; }));
  EXPECT_EQ(ControlWidget::Faults().Count(), before + 2);

  // Each round sends one press and one release, and its word matches one notification. That is one
  // fault per round, which takes the count from 2 to 5.
  for (const char* word : {"down", "up", "click"}) {
    control_->throwOn = word;
    Button(GDK_BUTTON_PRESS, 1, 5, 5);
    Button(GDK_BUTTON_RELEASE, 1, 5, 5);
  }
  EXPECT_EQ(ControlWidget::Faults().Count(), before + 5);

  control_->throwOn = "read";
  auto bag = host_->NewPropertyBag();
  // This notification comes from a direct call and not from a GTK signal, yet its exception is
  // held back and counted in the same way.
  host_->ReadProperties(*bag);
  EXPECT_EQ(ControlWidget::Faults().Count(), before + 6);
  const std::string reported = ::testing::internal::GetCapturedStderr();
  // Only the process's first fault is reported (ctest runs each test alone).
  if (before == 0) {
    EXPECT_NE(reported.find("show: Overflow"), std::string::npos) << reported;
  }

  control_->throwOn.clear();
  control_->calls.clear();
  host_->Refresh();
  Button(GDK_BUTTON_PRESS, 1, 5, 5);
  Button(GDK_BUTTON_RELEASE, 1, 5, 5);
  // The exact sequence shows that no earlier fault left the widget stuck: painting, pressing,
  // releasing and clicking all work as on a fresh one.
  EXPECT_EQ(control_->calls,
            (std::vector<std::string>{"paint", "down 1 0 5,5", "up 1 0 5,5", "click"}));
  EXPECT_EQ(ControlWidget::Faults().Count(), before + 6);
}

// Notes the requests and downloads nothing. It keeps the sink it was given, so the test itself
// decides when progress and completion are reported.
class FakeDownloads final : public host::DownloadService {
 public:
  std::vector<std::string> requests;
  // Points to an object of the caller, not owned here. It is null until the first AsyncRead and
  // must not be used once the host is gone.
  host::AsyncReadSink* sink = nullptr;
  int cancelAll = 0;
  void AsyncRead(host::AsyncReadSink& s, const std::string& target, host::AsyncReadType,
                 const std::string& name, uint32_t) override {
    sink = &s;
    requests.push_back(target + " " + name);
  }
  void CancelAsyncRead(host::AsyncReadSink&, const std::string& name) override {
    requests.push_back("cancel " + name);
  }
  void CancelAll(host::AsyncReadSink&) override { ++cancelAll; }
};

TEST_F(ControlWidgetTest, DownloadsGoThroughTheServiceAndReportToTheControl) {
  EXPECT_THROW(host_->AsyncRead("http://127.0.0.1/x.gif", host::AsyncReadType::ByteArray, "GIF", 0),
               vb::RuntimeError)
      << "no service yet";
  FakeDownloads downloads;
  host_->SetDownloadService(&downloads);
  host_->AsyncRead("http://127.0.0.1/x.gif", host::AsyncReadType::ByteArray, "GIF", 0);
  host_->CancelAsyncRead("GIF");
  EXPECT_EQ(downloads.requests,
            (std::vector<std::string>{"http://127.0.0.1/x.gif GIF", "cancel GIF"}));
  ASSERT_NE(downloads.sink, nullptr);
  host::AsyncProperty p;
  p.PropertyName = "GIF";
  // The reports are made on the sink the host handed over, and the host has to pass each one on to
  // its control.
  downloads.sink->OnAsyncReadProgress(p);
  downloads.sink->OnAsyncReadComplete(p);
  EXPECT_EQ(control_->Count("progress GIF"), 1u);
  EXPECT_EQ(control_->Count("complete GIF"), 1u);
  // Both are destroyed here and not in TearDown: the host cancels through the service in its
  // destructor, and downloads is a local that is gone by the time TearDown runs.
  control_.reset();
  host_.reset();
  EXPECT_EQ(downloads.cancelAll, 1) << "a host that goes away cancels its downloads";
}

TEST_F(ControlWidgetTest, PropertyNoticesAndStoresAreTheHostsOwn) {
  host_->PropertyChanged("Stretch");
  EXPECT_EQ(host_->ChangeNoticeCount(), 1);
  auto bag = host_->NewPropertyBag();
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->size(), 0u);
  host_->ReadProperties(*bag);
  // The bag is empty, and reading and writing still reach the control, once each.
  host_->WriteProperties(*bag);
  EXPECT_EQ(control_->Count("read"), 1u);
  EXPECT_EQ(control_->Count("write"), 1u);
}

// The real control on the real loop: it reads a stored GIF, paints frame 1 and
// then advances on GLib timers armed on the container window.
TEST(ControlWidgetWithTheControl, PlaysAStoredAnimationOnTheGLibLoop) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  const std::vector<testsupport::Rgb> table = {{255, 0, 0}, {0, 0, 255}};
  testsupport::GifBuilder gif;
  gif.Header(4, 4, table).Loop(0);
  // The last argument of SolidImage is an index into the colour table, so frame 1 is all red and
  // the next frame all blue. Any one pixel is enough to tell which is shown.
  gif.Control(1, 2).SolidImage(0, 0, 4, 4, 0);
  gif.Control(1, 2).SolidImage(0, 0, 4, 4, 1);
  gif.Trailer();
  const std::vector<uint8_t> bytes = gif.Bytes();
  store::PropertyBag bag;
  // Indexed from 1, as the control writes its own stream into a store.
  bag.WriteProperty("GIF", vb::ByteArray::FromBytes(1, bytes.data(), bytes.size()));
  bag.WriteProperty("Delay", int16_t{10});

  GLibLoop loop;
  user::HWND container = user::CreateWindowHandle(loop);
  {
    ControlWidget host(container, 4, 4);
    // The repaint comes before the event, which names the frame current before
    // the step: after "1" the surface shows frame 2, after "2" frame 1 again.
    struct Frames : anigif::ucAniGIFEvents {
      explicit Frames(ControlWidget& h) : host(h) {}
      ControlWidget& host;
      std::vector<int32_t> seen;
      std::vector<uint32_t> pixels;
      void FrameChanged(int32_t i, bool&) override {
        // Number and pixel are stored together in the same event, so entry i of one list belongs
        // to entry i of the other.
        seen.push_back(i);
        pixels.push_back(host.Surface().PixelAt(1, 1));
      }
    } events(host);
    // Declared after host and events, so it is destroyed before them, while the references it was
    // given still hold.
    anigif::ucAniGIF control(host, &events);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), host.widget());
    host.ReadProperties(bag);
    EXPECT_EQ(control.FrameCount(), 2);
    gtk_widget_show_all(window);
    ASSERT_TRUE(testsupport::Eventually([&] { return host.PaintCount() > 0; }));
    EXPECT_EQ(host.Surface().PixelAt(1, 1), 0xFF0000u) << "frame 1 is red";
    EXPECT_GT(loop.ArmedTimerCount(), 0u);
    // Steps from frame 1 and from frame 2: the loop wraps.
    auto wrapped = [&] {
      for (size_t i = 1; i < events.seen.size(); ++i) {
        if (events.seen[i - 1] == 2 && events.seen[i] == 1) return true;
      }
      return false;
    };
    ASSERT_TRUE(testsupport::Eventually(wrapped));
    for (size_t i = 0; i < events.seen.size(); ++i) {
      EXPECT_EQ(events.pixels[i], events.seen[i] == 1 ? 0x0000FFu : 0xFF0000u)
          << "after the step from frame " << events.seen[i];
    }
    gtk_widget_hide(window);
    // Taken out before the window is destroyed, since destroying a window destroys its children
    // and the host still has this widget.
    gtk_container_remove(GTK_CONTAINER(window), host.widget());
    gtk_widget_destroy(window);
  }
  // Checked after the inner block, when the control and the host are gone but the loop is still
  // there to be asked.
  EXPECT_EQ(loop.ArmedTimerCount(), 0u) << "the control stopped its timers";
  user::DestroyWindowHandle(container);
}

// A see-through paint composes each frame once: a frame whose disposal
// changes the canvas after it is drawn (background, previous) shows the same
// over black and over white, so what lies under its transparent pixels is
// opaque and what its disposal clears is see-through.
TEST(ControlWidgetWithTheControl, SeeThroughShowsEveryDisposalAsComposedOnce) {
  if (!testsupport::EnsureToolkit()) GTEST_SKIP() << "no X server (Xvfb) for GTK";
  const std::vector<testsupport::Rgb> table = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
  testsupport::ImageSpec patch;
  patch.left = 0;
  patch.top = 0;
  patch.width = patch.height = 2;
  // Row by row: (0,0) is blue, while (1,0), (0,1) and (1,1) have the transparent index. The black
  // of that table entry must therefore never show.
  patch.pixels = {1, 3, 3, 3};  // blue in the corner, transparent (3) elsewhere
  testsupport::GifBuilder gif;
  gif.Header(4, 4, table).Loop(0);
  gif.Control(1, 2).SolidImage(0, 0, 4, 4, 0);    // red
  gif.Control(2, 100, 3).Image(patch);            // then back to the background
  gif.Control(3, 100).SolidImage(2, 2, 2, 2, 2);  // green, then back to what was there
  // A single transparent pixel, so this frame adds nothing visible. It shows the canvas just as
  // the disposal of the green frame left it.
  gif.Control(1, 100, 3).SolidImage(0, 0, 1, 1, 3);
  gif.Trailer();
  const std::vector<uint8_t> bytes = gif.Bytes();

  GLibLoop loop;
  user::HWND container = user::CreateWindowHandle(loop);
  {
    ControlWidget host(container, 4, 4);
    anigif::ucAniGIF control(host, nullptr);
    vb::ByteArray array = vb::ByteArray::FromBytes(0, bytes.data(), bytes.size());
    ASSERT_TRUE(control.LoadAnimatedGIF_Array(array));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), host.widget());
    gtk_widget_show_all(window);
    // Until the animation plays by itself: every frame is built.
    ASSERT_TRUE(testsupport::Eventually([&] { return control.CurrentFrame() == 2; }));
    control.Action(2);  // pause; each step below is one frame and one paint
    constexpr uint32_t kRedShown = 0xFFFF0000u, kBlueShown = 0xFF0000FFu, kGreenShown = 0xFF00FF00u,
                       kClear = 0;
    // The three pixels separate the cases: the corner is the patch's blue, the inside one lies
    // under its transparent part, and the lower one is in the green square at 2,2 to 3,3.
    struct Expected {
      int32_t frame;
      uint32_t corner, inside, lower;  // pixels (0,0), (1,1), (3,3)
    };
    const Expected steps[] = {
        {2, kBlueShown, kRedShown, kRedShown},  // frame 1 under the patch's transparent pixels
        {3, kClear, kClear, kGreenShown},       // the patch's area back to the background
        {4, kClear, kClear, kRedShown},         // green gone again: what was there before it
        {1, kRedShown, kRedShown, kRedShown},
    };
    while (control.CurrentFrame() != 1) control.Action(3);
    // Starts from frame 1 and must keep this order, because each picture builds on the canvas left
    // by the frame before. The last step goes from 4 round to 1, whose full red image covers what
    // was cleared.
    for (const Expected& e : steps) {
      control.Action(3);
      // Stops the test on a wrong frame number, since the colours below would then be compared
      // with another frame's.
      ASSERT_EQ(control.CurrentFrame(), e.frame);
      SCOPED_TRACE("frame " + std::to_string(e.frame));
      // Read straight after the step without serving the loop, so the step has to paint before it
      // returns.
      EXPECT_EQ(host.ShownPixel(0, 0), e.corner);
      EXPECT_EQ(host.ShownPixel(1, 1), e.inside);
      EXPECT_EQ(host.ShownPixel(3, 3), e.lower);
    }
    gtk_widget_hide(window);
    gtk_container_remove(GTK_CONTAINER(window), host.widget());
    gtk_widget_destroy(window);
  }
  user::DestroyWindowHandle(container);
}

}  // namespace
}  // namespace gtkhost
