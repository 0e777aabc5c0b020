// The loader against the independent GIF conformance suite, with giflib's own
// whole-file decoder (DGifSlurp) as the reference for every pixel's index.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/picture/picture.h"
#include "tests/platform/picture/dib_target.h"
#include "tests/platform/picture/index_palette.h"
#include "tests/support/gif_suite.h"

namespace {

namespace fs = std::filesystem;
using picture_test::DibTarget;
using picture_test::IndexColourTable;

// The kind decides which test a file goes to, by way of NamesOf, and for the first two also what
// image count giflib must report.
enum class Kind {
  kSingle,   // one image; giflib decodes it
  kFirstOf,  // several images: the picture is the first
  kRefused,  // no picture
};

// Every test of the suite and what the loader makes of it.
const std::map<std::string, Kind>& SuiteCases() {
  // Built once, on the first call, and kept for the whole run, so the returned reference and
  // iterators into it stay valid. A name entered in two of the lists would silently keep the later
  // kind.
  static const std::map<std::string, Kind> cases = [] {
    std::map<std::string, Kind> m;
    for (const char* name : {"depth1",
                             "depth2",
                             "depth3",
                             "depth4",
                             "depth5",
                             "depth6",
                             "depth7",
                             "depth8",
                             "four-colors",
                             "local-color-table",
                             "no-global-color-table",
                             "invalid-background",
                             "all-reds",
                             "all-greens",
                             "all-blues",
                             "interlace",
                             "image-inside-bg",
                             "image-overlap-bg",
                             "image-outside-bg",
                             "missing-pixels",
                             "extra-pixels",
                             "extra-data",
                             "no-clear",
                             "no-eoi",
                             "no-clear-and-eoi",
                             "many-clears",
                             "double-clears",
                             "invalid-colors",
                             "max-width",
                             "max-height",
                             "4095-codes-clear",
                             "4095-codes",
                             "255-codes",
                             "large-codes",
                             "transparent",
                             "invalid-transparent",
                             "disabled-transparent",
                             "unset-transparent",
                             "loop-infinite",
                             "loop-once",
                             "loop-max",
                             "loop-buffer",
                             "loop-buffer_max",
                             "loop-animexts",
                             "comment",
                             "large-comment",
                             "nul-comment",
                             "invalid-ascii-comment",
                             "invalid-utf8-comment",
                             "plain-text",
                             "xmp-data",
                             "xmp-data-empty",
                             "icc-color-profile",
                             "icc-color-profile-empty",
                             "unknown-extension",
                             "unknown-application-extension",
                             "nul-application-extension",
                             "gif87a"}) {
      m[name] = Kind::kSingle;
    }
    for (const char* name :
         {"images-combine", "images-overlap", "high-color", "animation", "animation-speed",
          "animation-no-delays", "animation-zero-delays", "dispose-none", "dispose-keep",
          "dispose-restore-background", "dispose-restore-previous", "animation-multi-image",
          "animation-multi-image-explicit-zero-delay", "gif87a-animation"}) {
      m[name] = Kind::kFirstOf;
    }
    // No image at all (no-data, zero-*), an image of width or height 0, corrupt LZW
    // data that giflib rejects (invalid-code, max-codes, overflow-codes*), and a
    // 65535 x 65535 screen above the size bound (max-size).
    for (const char* name :
         {"no-data", "zero-width", "zero-height", "zero-size", "image-zero-width",
          "image-zero-height", "image-zero-size", "invalid-code", "max-size", "max-codes",
          "overflow-codes", "overflow-codes-max"}) {
      m[name] = Kind::kRefused;
    }
    return m;
  }();
  return cases;
}

// The suite's own TESTS list decides what runs; the table above only sorts those names. A name in
// the table but not in the list is therefore never loaded.
class GifSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_SKIP_WITHOUT_GIF_SUITE();
    dir_ = testsupport::GifSuiteFolder();
  }
  std::vector<std::string> TestNames() const {
    // If the list cannot be opened, the loop ends at once and the result is empty. The tests that
    // would then pass without checking a file guard against it with their own non-empty checks.
    std::ifstream in(dir_ / "TESTS");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) names.push_back(line);
    }
    return names;
  }
  std::vector<uint8_t> Bytes(const std::string& name) const {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // not an error.
    std::ifstream in(dir_ / (name + ".gif"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> NamesOf(Kind kind) const {
    std::vector<std::string> out;
    for (const std::string& name : TestNames()) {
      auto found = SuiteCases().find(name);
      // Names without a kind are left out here without a word; EveryTestIsClassified is what
      // reports them.
      if (found != SuiteCases().end() && found->second == kind) out.push_back(name);
    }
    return out;
  }
  // Checks the picture of a suite file against giflib's decoding of its first
  // image, twice: with the file's colour tables rewritten to the index table and
  // rendered into an index-table DIB (each pixel must land as its colour index),
  // and unchanged into a 32-bit DIB (each pixel must show its table colour).
  // Both targets are prefilled twice, so untouched pixels are told from drawn ones.
  void ExpectAsGiflib(const std::string& name, bool singleImage) {
    SCOPED_TRACE(name);
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir_ / (name + ".gif")).c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // Must come before the image count and SavedImages are read, since this call fills them.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    if (singleImage) {
      EXPECT_EQ(gif->ImageCount, 1);
    } else {
      EXPECT_GT(gif->ImageCount, 1);
    }
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& desc = image.ImageDesc;
    // An image's own colour table takes precedence over the global one, as the GIF format has it.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    ASSERT_NE(map, nullptr);
    GraphicsControlBlock gcb{};
    // Set beforehand because the next call leaves gcb alone when the image has no graphics control
    // extension. The zeroed struct would otherwise make index 0 transparent.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    // The size of the logical screen, not of the image: the picture covers the whole screen, and
    // the image may fill just a part of it or reach beyond it.
    const int w = gif->SWidth, h = gif->SHeight;

    // The index drawn at x,y, or -1 where the target must stay as it was.
    auto indexAt = [&](int x, int y) {
      // With an image at Left 2, Top 1 and Width 3, screen pixel 4,2 becomes ix 2, iy 1 and reads
      // raster byte 1 * 3 + 2 = 5. Rows need no reordering for interlaced files, as DGifSlurp has
      // already put them in order.
      const int ix = x - desc.Left, iy = y - desc.Top;
      if (ix < 0 || ix >= desc.Width || iy < 0 || iy >= desc.Height) return -1;
      const int index = image.RasterBits[static_cast<size_t>(iy) * desc.Width + ix];
      return index == gcb.TransparentColor ? -1 : index;
    };
    // Loads the bytes and compares each screen pixel at the given depth; drawnValue turns a colour
    // index into the value that DibTarget::Pixel should return for it.
    auto check = [&](const std::vector<uint8_t>& bytes, int bits, auto drawnValue) {
      picture::PicturePtr pic = picture::LoadPicture(bytes.data(), bytes.size());
      ASSERT_NE(pic, nullptr);
      EXPECT_EQ(pic->PixelWidth(), w);
      EXPECT_EQ(pic->PixelHeight(), h);
      EXPECT_EQ(pic->Width(), picture::PixelsToHimetric(w));
      EXPECT_EQ(pic->Height(), picture::PixelsToHimetric(h));
      // A drawn pixel can happen to equal one fill but not both, so a pixel wrongly skipped or
      // wrongly drawn differs in at least one pass. At 8 bits the fills are stored as 0x5A and
      // 0xA5, which also differ.
      for (uint32_t fill : {0x5Au, 0xA5A5A5u}) {
        DibTarget target(w, h, bits, false,
                         bits == 8 ? IndexColourTable() : std::vector<gdi::RGBQUAD>{});
        target.Fill(fill);
        ASSERT_TRUE(
            pic->Render(target.dc(), 0, 0, w, h, 0, pic->Height(), pic->Width(), -pic->Height()));
        int mismatches = 0;
        // Both loops stop at five mismatches per fill, so that one badly decoded file does not
        // flood the log with a message per pixel.
        for (int y = 0; y < h && mismatches < 5; ++y) {
          for (int x = 0; x < w && mismatches < 5; ++x) {
            const int index = indexAt(x, y);
            const uint32_t expected = index < 0
                                          ? static_cast<uint32_t>(bits == 8 ? (fill & 0xFF) : fill)
                                          : drawnValue(index);
            const uint32_t actual = target.Pixel(x, y);
            if (actual != expected) {
              ++mismatches;
              ADD_FAILURE() << bits << " bits, pixel " << x << "," << y << ": " << std::hex
                            << actual << " expected " << expected << " (fill " << fill << ")";
            }
          }
        }
      }
    };
    const std::vector<uint8_t> bytes = Bytes(name);
    {
      SCOPED_TRACE("index tables");
      // An index past the colour table draws black, which is entry 0 of the index table.
      check(picture_test::WithIndexPalette(bytes), 8,
            [&](int index) { return index < map->ColorCount ? static_cast<uint32_t>(index) : 0u; });
    }
    {
      SCOPED_TRACE("own colours");
      // The expected value has the 0x00RRGGBB layout of DibTarget::Pixel: red 255, green 128, blue
      // 0 gives 0xFF8000. An index past the table is expected as black here too.
      check(bytes, 32, [&](int index) {
        if (index >= map->ColorCount) return 0u;
        const GifColorType c = map->Colors[index];
        return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      });
    }
    // Comes last because image, desc and map all point into memory that this call frees, and the
    // checks above read them through the lambdas.
    DGifCloseFile(gif, &error);
  }

  fs::path dir_;
};

TEST_F(GifSuite, EveryTestIsClassified) {
  std::set<std::string> listed;
  for (const std::string& name : TestNames()) {
    listed.insert(name);
    EXPECT_TRUE(SuiteCases().count(name)) << name << " is not classified";
  }
  // Without this an empty or unreadable list would pass, as the loop would have nothing to
  // classify.
  EXPECT_FALSE(listed.empty());
}

TEST_F(GifSuite, SingleImageFilesMatchGiflib) {
  const std::vector<std::string> names = NamesOf(Kind::kSingle);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) ExpectAsGiflib(name, true);
}

TEST_F(GifSuite, MultiImageFilesGiveTheirFirstImage) {
  // Passing false demands more than one image from giflib, so a single-image file put in this
  // group by mistake fails.
  for (const std::string& name : NamesOf(Kind::kFirstOf)) ExpectAsGiflib(name, false);
}

TEST_F(GifSuite, RefusedFilesGiveNoPicture) {
  // Compared with the count after the loop, so a refused load that leaves a picture object alive
  // is caught even though it returned null.
  const int live = picture::LivePictureCount();
  for (const std::string& name : NamesOf(Kind::kRefused)) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Bytes(name);
    // Rules out a file that could not be read, whose empty data might be refused for the wrong
    // reason.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(picture::LoadPicture(bytes.data(), bytes.size()), nullptr);
  }
  EXPECT_EQ(picture::LivePictureCount(), live);
}

}  // namespace
