// The stored layout compiled into the program: the controls, their places and
// settings, and the pictures and property store in the resource file.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "anigif/surface/ucAniGIF.h"
#include "platform/headless/headless_host.h"
#include "platform/store/property_bag.h"
#include "player/layout/embedded_layout.h"
#include "player/layout/form_description.h"
#include "player/layout/icon_file.h"
#include "player/layout/resource_file.h"

namespace player {
namespace {

// Parses both embedded parts afresh for each test. A parse error throws while the fixture is
// built, so the test fails before its body runs.
class StoredLayoutTest : public ::testing::Test {
 protected:
  FormSpec form = ParseFormDescription(embedded::FormDescription());
  ResourceFile resources = ResourceFile::Parse(embedded::Resources());

  // Follows a setting such as "@name" to its bytes and returns them as a copy. A setting without
  // the @, or one naming an entry the file lacks, throws LayoutError.
  std::vector<uint8_t> Resource(const std::string& reference) {
    auto bytes = resources.Get(ResourceReference(reference));
    return {bytes.begin(), bytes.end()};
  }
  // The animation lies two levels deep: the control's "properties" setting names a resource, that
  // resource is a property bag, and the bag's GIF property holds the stream.
  std::vector<uint8_t> StoredGif() {
    const auto bytes = Resource(*form.Find("ucAniGIF1")->settings.Find("properties"));
    const store::PropertyBag bag = store::PropertyBag::Parse(bytes.data(), bytes.size());
    const vb::ByteArray gif = store::CByteArray(bag.ReadProperty("GIF", store::Empty{}));
    return {gif.data(), gif.data() + gif.size()};
  }
};

// A stream decoded whole by giflib, closed on every path.
struct DecodedGif {
  // Leaves gif null when opening or decoding fails, so a test must check it before use. The bytes
  // are held by reference and have to outlive this object.
  explicit DecodedGif(const std::vector<uint8_t>& bytes) : source(bytes) {
    int error = 0;
    // Passing this makes it the UserData through which Read finds the bytes; source and pos are
    // already set, as giflib starts reading during this call.
    gif = DGifOpen(this, &Read, &error);
    if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
      // A failed decode leaves the handle open. It is closed here and set to null so that the
      // destructor does not close it twice.
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~DecodedGif() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
  // Hands giflib the next n bytes, or what is left: with 3 bytes remaining and 10 asked for, it
  // returns 3. giflib takes a short count as a read error, so a cut stream fails to decode.
  static int Read(GifFileType* g, GifByteType* out, int n) {
    auto* self = static_cast<DecodedGif*>(g->UserData);
    const size_t take = std::min(static_cast<size_t>(n), self->source.size() - self->pos);
    std::memcpy(out, self->source.data() + self->pos, take);
    self->pos += take;
    return static_cast<int>(take);
  }
  // Fetches the delay, disposal and transparent index of image i, counted from 0. An image without
  // a graphics control block fails the test and yields zeros. EXPECT is needed because ASSERT
  // cannot be used in a function that returns a value.
  GraphicsControlBlock Control(int i) const {
    GraphicsControlBlock block{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &block), GIF_OK) << "image " << i;
    return block;
  }
  const std::vector<uint8_t>& source;
  size_t pos = 0;
  GifFileType* gif = nullptr;
};

TEST_F(StoredLayoutTest, ControlsLieAtTheirStoredPlacesFromFrontToBack) {
  struct Expected {
    const char* name;
    int index;
    const char* kind;
    int left, top, width, height;
  };
  // The order is part of the check: the first row lies in front and Image1, the background, at the
  // very back. Image2 appears twice, told apart by its index; the other controls carry -1.
  const Expected table[] = {
      {"WebBrowser1", -1, "webview", 9120, 660, 2950, 7900},
      {"ucAniGIF1", -1, "ucAniGIF", 120, 720, 8670, 6720},
      {"Label1", -1, "label", 5880, 7680, 1200, 180},
      {"Image2", 1, "image", 11400, 0, 495, 300},
      {"Image2", 0, "image", 10800, 0, 495, 300},
      {"WindowsMediaPlayer1", -1, "mediaplayer", 105, 660, 9045, 7900},
      {"Image1", -1, "image", 0, 0, 12150, 8625},
  };
  // Must stop the test on a mismatch, because the loop indexes form.controls by the table's
  // length.
  ASSERT_EQ(form.controls.size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    const ControlSpec& c = form.controls[i];
    SCOPED_TRACE(c.DisplayName());
    EXPECT_EQ(c.name, table[i].name);
    EXPECT_EQ(c.index, table[i].index);
    EXPECT_EQ(c.kind, table[i].kind);
    EXPECT_EQ((std::vector<int>{c.left, c.top, c.width, c.height}),
              (std::vector<int>{table[i].left, table[i].top, table[i].width, table[i].height}));
  }
}

TEST_F(StoredLayoutTest, WindowAndControlSettings) {
  EXPECT_EQ(form.name, "Form1");
  EXPECT_EQ(form.settings.Text("caption"), "Velmora");
  EXPECT_EQ(form.settings.Word("frame"), "none");
  // The window is 15 units larger each way than Image1's 12150 x 8625, which is one pixel at 15
  // units to the pixel.
  EXPECT_EQ(form.settings.Integers("client", 2), (std::vector<int32_t>{12165, 8640}));
  const ControlSpec* label = form.Find("Label1");
  EXPECT_EQ(label->settings.Text("caption"), "双击鼠标,全屏");
  EXPECT_EQ(label->settings.Color("forecolor"), 0x00C0C0C0u);
  EXPECT_EQ(label->settings.Integer("backstyle"), 0);
  EXPECT_EQ(form.Find("WindowsMediaPlayer1")->settings.Text("uimode"), "full");
  EXPECT_FALSE(form.Find("WindowsMediaPlayer1")->settings.Find("url")) << "no media address";
  EXPECT_FALSE(form.Find("Image2", 0)->settings.Find("picture"));
  EXPECT_FALSE(form.Find("Image2", 1)->settings.Find("picture"));
  EXPECT_FALSE(form.Find("WebBrowser1")->settings.Find("url")) << "starts on an empty page";
}

TEST_F(StoredLayoutTest, IconIs32By32With256Colours) {
  const std::vector<uint8_t> bytes = Resource(*form.settings.Find("icon"));
  // The header and one directory entry take 6 + 16 = 22 bytes, so byte 8 below is there to be
  // read.
  ASSERT_GE(bytes.size(), 22u);
  EXPECT_EQ(bytes[8], 0) << "a colour count of 0 means 256";
  const IconImage icon = DecodeIcon(bytes);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // Collects the distinct palette indexes in use; a blank picture would give just one.
  std::set<uint8_t> used(icon.indexes.begin(), icon.indexes.end());
  EXPECT_GT(used.size(), 8u) << "a drawing, not a blank";
}

TEST_F(StoredLayoutTest, SkinIsOneGif89aImageWithAFullTableAndTransparentIndex255) {
  const std::vector<uint8_t> bytes = Resource(*form.Find("Image1")->settings.Find("picture"));
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  DecodedGif skin(bytes);
  ASSERT_NE(skin.gif, nullptr);
  // 810 x 575 pixels at 15 units each are the 12150 x 8625 of Image1, so the skin fills its
  // control without scaling.
  EXPECT_EQ(skin.gif->SWidth, 810);
  EXPECT_EQ(skin.gif->SHeight, 575);
  ASSERT_NE(skin.gif->SColorMap, nullptr);
  EXPECT_EQ(skin.gif->SColorMap->ColorCount, 256);
  ASSERT_EQ(skin.gif->ImageCount, 1);
  EXPECT_EQ(skin.gif->SavedImages[0].ImageDesc.Width, 810);
  EXPECT_EQ(skin.gif->SavedImages[0].ImageDesc.Height, 575);
  EXPECT_EQ(skin.Control(0).TransparentColor, 255);
}

TEST_F(StoredLayoutTest, UcAniGif1StoresOnlyItsGifStream) {
  const auto bytes = Resource(*form.Find("ucAniGIF1")->settings.Find("properties"));
  const store::PropertyBag bag = store::PropertyBag::Parse(bytes.data(), bytes.size());
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"GIF"}))
      << "every other property is at its default";
}

TEST_F(StoredLayoutTest, LogoIsTheFourteenImageLoopingAnimation) {
  const std::vector<uint8_t> bytes = StoredGif();
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  DecodedGif logo(bytes);
  ASSERT_NE(logo.gif, nullptr);
  GifFileType* g = logo.gif;
  EXPECT_EQ(g->SWidth, 599);
  EXPECT_EQ(g->SHeight, 464);
  EXPECT_EQ(g->SBackGroundColor, 255);
  ASSERT_NE(g->SColorMap, nullptr);
  EXPECT_EQ(g->SColorMap->ColorCount, 256);
  ASSERT_EQ(g->ImageCount, 14);

  // The loop extension, count 0, ahead of the first image.
  bool loop = false;
  // giflib attaches the extensions that precede an image to that image, so a loop extension at the
  // head of the stream is found with the first one.
  for (int i = 0; i < g->SavedImages[0].ExtensionBlockCount; ++i) {
    const ExtensionBlock& e = g->SavedImages[0].ExtensionBlocks[i];
    if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
        std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0) {
      // giflib keeps the data sub-block as the next entry in the array. It holds 3 bytes: the id
      // 1, then the loop count with its low byte first. A count of 0 means without end.
      const ExtensionBlock& data = g->SavedImages[0].ExtensionBlocks[i + 1];
      ASSERT_EQ(data.ByteCount, 3);
      EXPECT_EQ(data.Bytes[0], 1);
      EXPECT_EQ(data.Bytes[1] | data.Bytes[2] << 8, 0);
      loop = true;
    }
  }
  EXPECT_TRUE(loop) << "no NETSCAPE2.0 loop extension";

  bool onePixelPatch = false;
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const GraphicsControlBlock c = logo.Control(i);
    // Disposal 1 leaves an image in place, so each patch is drawn over the result of those before
    // it.
    EXPECT_EQ(c.DisposalMode, 1);
    EXPECT_EQ(c.TransparentColor, 255);
    // Delays are in hundredths of a second: four images of 500 ms and ten of 200 ms make a round
    // of 4 seconds.
    EXPECT_EQ(c.DelayTime, i < 4 ? 50 : 20);
    const GifImageDesc& d = g->SavedImages[i].ImageDesc;
    EXPECT_EQ(d.ColorMap, nullptr) << "the global table serves every image";
    if (i == 0) {
      EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Width, d.Height}),
                (std::vector<int>{0, 0, 599, 464}));
    } else {
      // The limit is 277936 / 10 = 27793 pixels in integer arithmetic, for the patch's area and
      // not for either side.
      EXPECT_LT(d.Width * d.Height, 599 * 464 / 10) << "a small patch";
      onePixelPatch = onePixelPatch || (d.Width == 1 && d.Height == 1);
    }
  }
  EXPECT_TRUE(onePixelPatch);
}

TEST_F(StoredLayoutTest, LogoIsAnEmblemInTheTopLeftCornerAndTransparentElsewhere) {
  const std::vector<uint8_t> bytes = StoredGif();
  DecodedGif logo(bytes);
  ASSERT_NE(logo.gif, nullptr);
  ASSERT_EQ(logo.gif->ImageCount, 14);
  const SavedImage& first = logo.gif->SavedImages[0];
  const int w = first.ImageDesc.Width, h = first.ImageDesc.Height;
  ASSERT_EQ(w * h, 599 * 464);
  // The box starts inside out, so the first opaque pixel sets all four edges. Should none be
  // found, opaque stays 0 and the test stops before the box is used.
  int opaque = 0, left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (first.RasterBits[size_t(y) * w + x] == 255) continue;
      ++opaque;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(opaque, 0) << "an emblem, not nothing";
  // Both edges belong to the box, hence the + 1: columns 10 to 19 are 10 wide.
  const int box = (right - left + 1) * (bottom - top + 1);
  // Percentages are compared by multiplying both sides, which avoids rounding: the box may cover
  // 277936 * 12 / 100, or 33352 whole pixels.
  EXPECT_LE(box * 100, w * h * 12) << "the emblem takes at most 12% of the picture";
  EXPECT_GE(opaque * 100, box * 60) << "a drawing that fills its corner, not scattered dots";
  // In the top-left quarter, clear of the control's edges (578 x 448 of it show).
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_LT(right, w / 2);
  EXPECT_LT(bottom, h / 2);
  // The animation's patches change the emblem only.
  for (int i = 1; i < 14; ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const GifImageDesc& d = logo.gif->SavedImages[i].ImageDesc;
    EXPECT_GE(d.Left, left);
    EXPECT_GE(d.Top, top);
    // Left + Width is one past the patch, so 1 comes off: a patch at 10 with width 1 ends at
    // column 10. The box and the patches share coordinates because the first image starts at 0, 0.
    EXPECT_LE(d.Left + d.Width - 1, right);
    EXPECT_LE(d.Top + d.Height - 1, bottom);
  }
}

TEST_F(StoredLayoutTest, TheControlLoadsItsStoreAndPlaysAllFrames) {
  const auto bytes = Resource(*form.Find("ucAniGIF1")->settings.Find("properties"));
  const store::PropertyBag bag = store::PropertyBag::Parse(bytes.data(), bytes.size());
  user::VirtualClockLoop loop;
  // The stored size of the control in pixels: 8670 / 15 = 578 and 6720 / 15 = 448.
  headless::HeadlessHost host(loop, 578, 448);
  anigif::ucAniGIF control(host, nullptr);
  control.OnReadProperties(bag);
  EXPECT_EQ(control.FrameCount(), 14);
  // Frames are numbered from 1, and the first one is current before any time has passed.
  EXPECT_EQ(control.CurrentFrame(), 1);
  EXPECT_EQ(control.ActualWidth(), 599 * 15);
  EXPECT_EQ(control.ActualHeight(), 464 * 15);
  // The deferred build (20 ms) and the first four delays of 500 ms bring frame 5.
  loop.Advance(20 + 4 * 500);
  EXPECT_EQ(control.CurrentFrame(), 5);
  // Frames 5 to 14 last 200 ms each. After these ten delays the last frame gives way to the first.
  loop.Advance(10 * 200);
  EXPECT_EQ(control.CurrentFrame(), 1) << "loops forever";
}

}  // namespace
}  // namespace player
