// Every frame of every conformance-suite GIF that loads is exported, and the
// stream read back by giflib and by ImageMagick must give exactly the frame as
// the control holds it: its indexes from the strip and its slot's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/anigif/palette/gif_decoders.h"
#include "tests/anigif/palette/palette_gifs.h"
#include "tests/anigif/palette/strip_pixels.h"
#include "tests/support/control_rig.h"
#include "tests/support/gif_suite.h"

namespace anigif {
namespace {

namespace fs = std::filesystem;
using testsupport::ControlRig;

// Returns the paths sorted, because directory iteration has no guaranteed order. Without a suite
// folder, or when the folder cannot be opened (the error goes to ec and the loop sees no entries),
// the list is empty.
std::vector<fs::path> SuiteGifs() {
  std::vector<fs::path> files;
  const std::string folder = testsupport::GifSuiteFolder();
  if (folder.empty()) return files;
  const fs::path dir = folder;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".gif") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives an
// empty vector.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Tallies of one pass. A frame counts in frames only if it reached the check, and in empty if it
// has no area; one that has area but yields no picture counts in neither and fails the test.
struct Checked {
  int files = 0, loaded = 0, frames = 0, empty = 0;
};

// Runs `check` on the export of every frame of every suite GIF that loads.
template <typename Check>
Checked ForEverySuiteFrame(Check check) {
  Checked n;
  for (const fs::path& file : SuiteGifs()) {
    ++n.files;
    // A new control for each file, so no state carries over from the file before.
    ControlRig h;
    if (!h.Load(ReadAll(file), 0)) continue;
    ++n.loaded;
    h.control->Action(2);
    const int32_t count = h.control->FrameCount();
    // Frame numbers start at 1. The picture getter takes no frame number, so the control is
    // stepped until frame k is the current one.
    for (int32_t k = 1; k <= count; ++k) {
      SCOPED_TRACE(file.filename().string() + " frame " + std::to_string(k));
      while (h.control->CurrentFrame() != k) h.control->Action(3);
      const GifFrame& f = h.control->FrameTable()(k);
      const picture::PicturePtr pic = h.control->AnimatedGIF();
      // A frame of which no row decoded has height 0, so this case does occur with damaged files.
      if (f.Width < 1 || f.Height < 1) {
        EXPECT_EQ(pic, nullptr) << "a frame without area has no picture";
        ++n.empty;
        continue;
      }
      if (!pic) {
        // ASSERT macros return without a value and cannot be used in a function that returns
        // Checked, hence a recorded failure and a continue.
        ADD_FAILURE() << "no picture";
        continue;
      }
      ++n.frames;
      // A failing ASSERT inside the check leaves only that call; the remaining frames are still
      // checked.
      check(h, f, pic->SourceBytes());
    }
  }
  return n;
}

constexpr int32_t kConverterSideLimit = 16000;

// The slot's colours padded with zeros to 256 entries, to match the full-size table expected of
// each export. A 4-colour slot fills entries 0 to 3 and leaves 252 zero; a missing slot gives all
// zeros.
std::array<uint32_t, 256> SlotTable(const ControlRig& h, int32_t slot) {
  std::array<uint32_t, 256> t{};
  const ColorTableSet& tables = h.control->ColorTableData();
  if (!tables.HasSlot(slot)) return t;
  // Row 256 of a slot holds its colour count. The clamp keeps the loop inside the array whatever
  // the count says.
  const int32_t n = std::clamp(tables.Entry(256, slot), 0, 256);
  for (int32_t i = 0; i < n; ++i)
    t[static_cast<size_t>(i)] = static_cast<uint32_t>(tables.Entry(i, slot)) & 0xFFFFFF;
  return t;
}

TEST(SuiteRoundTrip, GiflibReadsBackEveryFramesIndexesAndColours) {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  const Checked n =
      ForEverySuiteFrame([](ControlRig& h, const GifFrame& f, const std::vector<uint8_t>& stream) {
        const auto d = palette_test::DecodeWithGiflib(stream);
        ASSERT_TRUE(d) << "giflib refused the export";
        EXPECT_EQ(d->width, f.Width);
        EXPECT_EQ(d->height, f.Height);
        EXPECT_EQ(d->indexes, palette_test::StripFramePixels(h.c(), h.control->CurrentFrame()));
        // Always 256, even when the slot holds fewer colours.
        EXPECT_EQ(d->colorCount, 256);
        EXPECT_EQ(d->colors, SlotTable(h, f.ColorTableSlot));
        EXPECT_EQ(d->transparentIndex, f.Transparent == 1 ? f.TransIndex : -1);
      });
  // Guards against a pass in which nothing was compared.
  EXPECT_GT(n.frames, 0) << "no suite GIF loaded";
  RecordProperty("files", n.files);
  RecordProperty("loaded", n.loaded);
  RecordProperty("frames", n.frames);
}

TEST(SuiteRoundTrip, ImageMagickShowsEveryFramesColours) {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  VELMORA_SUITE_TEST_NEEDS(!palette_test::ImageMagickConvert().empty(), "ImageMagick's convert");
  int beyondPolicy = 0;
  const Checked n =
      ForEverySuiteFrame([&](ControlRig& h, const GifFrame& f, const std::vector<uint8_t>& stream) {
        // The converter's resource policy refuses pictures above 16000 pixels
        // a side; giflib checks those frames in the test above.
        if (f.Width > kConverterSideLimit || f.Height > kConverterSideLimit) {
          ++beyondPolicy;
          return;
        }
        const auto rgba = palette_test::DecodeWithImageMagick(stream, f.Width, f.Height);
        ASSERT_TRUE(rgba) << "ImageMagick could not read the export";
        const std::vector<uint8_t> indexes =
            palette_test::StripFramePixels(h.c(), h.control->CurrentFrame());
        const auto table = SlotTable(h, f.ColorTableSlot);
        for (size_t i = 0; i < indexes.size(); ++i) {
          // Only alpha is compared here, since the colour of a fully transparent pixel does not
          // show.
          if (f.Transparent == 1 && indexes[i] == f.TransIndex) {
            ASSERT_EQ((*rgba)[i] >> 24, 0u) << "pixel " << i << " should be transparent";
          } else {
            // Opaque pixels carry alpha 255 above the 24-bit colour: entry 0x0A141E must read back
            // as 0xFF0A141E.
            ASSERT_EQ((*rgba)[i], 0xFF000000u | table[indexes[i]]) << "pixel " << i;
          }
        }
      });
  // Frames over the size limit were counted before the check skipped them, so they are subtracted.
  EXPECT_GT(n.frames - beyondPolicy, 0) << "no suite GIF loaded";
  RecordProperty("beyond_converter_policy", beyondPolicy);
}

TEST(SuiteRoundTrip, MirroredFramesExportMirrored) {
  VELMORA_SKIP_WITHOUT_GIF_SUITE();
  int compared = 0;
  for (const fs::path& file : SuiteGifs()) {
    const std::vector<uint8_t> bytes = ReadAll(file);
    ControlRig plain, mirrored;
    mirrored.control->Mirrored(3);  // applied by the load to every built frame
    if (!plain.Load(bytes, 0)) continue;
    // Mirroring must not decide whether a file loads.
    ASSERT_TRUE(mirrored.Load(bytes, 0)) << file.filename();
    plain.control->Action(2);
    mirrored.control->Action(2);
    for (int32_t k = 1; k <= plain.control->FrameCount(); ++k) {
      SCOPED_TRACE(file.filename().string() + " frame " + std::to_string(k));
      while (plain.control->CurrentFrame() != k) plain.control->Action(3);
      while (mirrored.control->CurrentFrame() != k) mirrored.control->Action(3);
      const picture::PicturePtr a = plain.control->AnimatedGIF();
      const picture::PicturePtr b = mirrored.control->AnimatedGIF();
      // Either both controls export a picture or neither does, as for a frame without area.
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (!a) continue;
      const auto da = palette_test::DecodeWithGiflib(a->SourceBytes());
      const auto db = palette_test::DecodeWithGiflib(b->SourceBytes());
      ASSERT_TRUE(da && db);
      ASSERT_EQ(da->width, db->width);
      ASSERT_EQ(da->height, db->height);
      const size_t w = static_cast<size_t>(da->width), h = static_cast<size_t>(da->height);
      for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
          // Both axes are flipped. In an 8 x 6 frame, pixel (0, 0) of the mirrored export must
          // equal pixel (7, 5) of the plain one, at index 5 * 8 + 7 = 47.
          ASSERT_EQ(db->indexes[y * w + x], da->indexes[(h - 1 - y) * w + (w - 1 - x)])
              << "pixel " << x << ", " << y;
        }
      }
      // Mirroring moves pixels and leaves the colour table as it was.
      EXPECT_EQ(da->colors, db->colors);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace anigif
