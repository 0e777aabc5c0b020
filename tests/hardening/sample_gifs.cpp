/*
 * Builds small GIF animations in memory and loads named GIF files from the suite folder, returning
 * both as name and bytes pairs. The generated ones go through a GifBuilder call by call, so the
 * order of the calls is the order of the blocks in the stream. Pixel indexes come from a fixed
 * formula, so the generator passes the builder the same input on every run.
 */
#include "tests/hardening/sample_gifs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tests/support/gif_builder.h"
#include "tests/support/gif_suite.h"

namespace hardening {

namespace {

using testsupport::GifBuilder;
using testsupport::ImageSpec;
using testsupport::RampTable;

// Step 5 shares no factor with the table sizes used here, all powers of two, so the indexes run
// through the whole table before repeating: 4 colours and seed 2 give 2, 3, 0, 1.
std::vector<uint8_t> Pattern(int w, int h, int colors, int seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 5 + seed * 3) % colors);
  return p;
}

// Four frames shrinking towards the middle, one disposal each, transparency on
// the odd ones, a local table on frame 2, interlaced when asked.
std::vector<uint8_t> DisposalMix(bool interlaced) {
  GifBuilder g;
  g.Header(14, 10, RampTable(16, 1)).Loop(3).Comment("hardening");
  for (int k = 0; k < 4; ++k) {
    ImageSpec s;
    s.left = static_cast<uint16_t>(k);
    s.top = static_cast<uint16_t>(k);
    // Moving the corner in by k and taking 2k off each side keeps the frame centred: 14x10, 12x8,
    // 10x6, 8x4.
    s.width = static_cast<uint16_t>(14 - 2 * k);
    s.height = static_cast<uint16_t>(10 - 2 * k);
    s.interlaced = interlaced;
    const int colors = k == 2 ? 4 : 16;
    if (k == 2) s.localTable = RampTable(4, 9);
    s.pixels = Pattern(s.width, s.height, colors, k);
    // Gives 7, 47, 87 and 127, all under the 255 bytes a GIF sub-block can hold.
    s.subBlockSize = 7 + k * 40;
    g.Control(k, static_cast<uint16_t>(3 + k),
              k % 2 == 1 ? std::optional<uint8_t>(1) : std::nullopt);
    g.Image(s);
  }
  g.Trailer();
  return g.Bytes();
}

// Local tables only, a plain text and an application extension in between.
std::vector<uint8_t> LocalTablesOnly() {
  GifBuilder g;
  // A packed byte of 0 announces no global table, so each image must bring its own.
  g.Signature().ScreenPacked(9, 7, 0x00);
  for (int k = 0; k < 3; ++k) {
    ImageSpec s;
    s.left = static_cast<uint16_t>(k * 2);
    s.width = static_cast<uint16_t>(9 - k * 2);
    s.height = 7;
    s.localTable = RampTable(8 << k, static_cast<uint8_t>(k + 2));
    s.pixels = Pattern(s.width, s.height, 8 << k, k);
    g.Control(2, 4, static_cast<uint8_t>(k));
    g.Image(s);
    if (k == 0) g.PlainText("text");
    if (k == 1) g.Application("XMPDataXMP", {{1, 2, 3}});
  }
  g.Trailer();
  return g.Bytes();
}

// Many tiny frames of alternating disposal, some at the screen's far corner.
std::vector<uint8_t> ManyTinyFrames() {
  GifBuilder g;
  g.Header(6, 5, testsupport::GrayTable(4)).Loop(0);
  for (int k = 0; k < 24; ++k) {
    // Disposal repeats every 4 frames and transparency every 3, so 24 frames meet each pairing
    // twice. Frames 0 and 12 draw index 0 while it is transparent.
    g.Control(k % 4, 1, k % 3 == 0 ? std::optional<uint8_t>(0) : std::nullopt);
    g.SolidImage(static_cast<uint16_t>(k % 6), static_cast<uint16_t>(k % 5), 1, 1,
                 static_cast<uint8_t>(k % 4));
  }
  g.Trailer();
  return g.Bytes();
}

}  // namespace

std::vector<SampleGif> GeneratedSamples() {
  return {{"disposal-mix", DisposalMix(false)},
          {"disposal-mix-interlaced", DisposalMix(true)},
          {"local-tables-only", LocalTablesOnly()},
          {"many-tiny-frames", ManyTinyFrames()}};
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<SampleGif> SuiteSamples(const std::vector<std::string>& names, std::string* why) {
  const std::filesystem::path dir = testsupport::GifSuiteFolder();
  std::error_code ec;
  if (dir.empty()) {
    if (why != nullptr) *why = testsupport::GifSuiteAbsentMessage();
    return {};
  }
  std::vector<SampleGif> out;
  for (const std::string& name : names) {
    const std::filesystem::path file = dir / (name + ".gif");
    // With ec passed, a failed lookup counts as absent instead of throwing, and the name is
    // skipped.
    if (std::filesystem::exists(file, ec)) out.push_back({name, ReadFileBytes(file.string())});
  }
  if (out.empty() && why != nullptr) *why = "none of the chosen files is in " + dir.string();
  return out;
}

}  // namespace hardening
