#pragma once
// Writes real GIF streams block by block for tests and benchmarks. Every field
// can be set to any value, including wrong ones, so that tests can build both
// well-formed files and the damaged ones a decoder must survive.
//
// Pixel data is encoded with a correct, simple LZW: every pixel goes out as a
// literal code and a clear code follows often enough that the code width never
// grows past minimum code size + 1. Any conforming decoder reads it back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The 0x00RRGGBB value the control stores for a colour.
inline int32_t ColorValue(const Rgb& c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

// Tables of n colours with distinct, predictable entries (n any size >= 1).
std::vector<Rgb> RampTable(int n, uint8_t seed = 0);
std::vector<Rgb> GrayTable(int n);

// Packed byte of a graphic control extension.
uint8_t GcePacked(int disposal, bool transparent, bool userInput = false);

// The size bits (1..8) a table of n colours is written with: the smallest
// 2^bits >= n.
int TableSizeBits(size_t n);

struct ImageSpec {
  uint16_t left = 0, top = 0, width = 1, height = 1;
  // Local colour table; empty means none. Padded with black to a power of two.
  std::vector<Rgb> localTable;
  bool interlaced = false;
  // Row-major colour indexes by display row (width * height). Empty: all 0.
  // When interlaced, the rows are written in interlace order.
  std::vector<uint8_t> pixels;
  // LZW minimum code size; 0 picks the smallest valid one for the pixels and
  // tables (at least 2).
  int minCodeSize = 0;
  // Overrides the descriptor's packed byte exactly as written (the table and
  // interlace settings then only decide what follows it).
  std::optional<uint8_t> packedOverride;
  // Largest data sub-block (1..255).
  int subBlockSize = 255;
  // When set, these bytes are written as the compressed data instead of the
  // LZW encoding of `pixels` (still split into sub-blocks and terminated);
  // the minimum code size byte is minCodeSize, or 2 when that is 0.
  std::optional<std::vector<uint8_t>> rawData;
  // Leaves out the block terminator after the data sub-blocks.
  bool omitTerminator = false;
};

// An image that announces w x h at (x, y) but carries a stub of data (a clear
// code and the end code: none of its pixels), with the given table of its own,
// if any: for what a size or a missing table does before anything decodes.
ImageSpec StubImage(uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                    std::vector<Rgb> localTable = {});

class GifBuilder {
 public:
  GifBuilder() = default;

  // Raw bytes anywhere in the stream.
  GifBuilder& Raw(const std::vector<uint8_t>& bytes);
  GifBuilder& Byte(uint8_t b);
  GifBuilder& Word(uint16_t w);
  GifBuilder& Text(std::string_view text);

  // Signature text as written, of any length ("GIF89a", "gif87A", "GIF8").
  GifBuilder& Signature(std::string_view text = "GIF89a");
  // Logical screen descriptor, followed by the global table when one is given.
  GifBuilder& Screen(uint16_t width, uint16_t height, const std::vector<Rgb>& globalTable = {},
                     uint8_t background = 0, uint8_t aspect = 0);
  // Logical screen descriptor with its packed byte exactly as given (no table follows).
  GifBuilder& ScreenPacked(uint16_t width, uint16_t height, uint8_t packed, uint8_t background = 0,
                           uint8_t aspect = 0);
  // A colour table's bytes (padded to a power of two), e.g. after ScreenPacked.
  GifBuilder& Table(const std::vector<Rgb>& table);
  // Signature "GIF89a" + Screen.
  GifBuilder& Header(uint16_t width, uint16_t height, const std::vector<Rgb>& globalTable = {},
                     uint8_t background = 0);

  // NETSCAPE2.0 application extension with the loop count. subBlockSize is the
  // first sub-block's size byte (3 in a normal file); the sub-block holds the
  // identifier 1, the count, then zero padding up to subBlockSize.
  GifBuilder& Loop(uint16_t count, uint8_t subBlockSize = 3, std::string_view name = "NETSCAPE2.0");
  // Any application extension: block size = identifier length, then sub-blocks.
  GifBuilder& Application(std::string_view identifier,
                          const std::vector<std::vector<uint8_t>>& subBlocks);
  // Graphic control extension: 21 F9 size packed delay(2) index 00.
  GifBuilder& Gce(uint8_t packed, uint16_t delayCs, uint8_t transparentIndex = 0,
                  uint8_t blockSize = 4);
  // Convenience form of Gce.
  GifBuilder& Control(int disposal, uint16_t delayCs, std::optional<uint8_t> transparent = {});
  GifBuilder& Comment(std::string_view text);
  // Plain text extension with a 12-byte header block and the text in sub-blocks.
  GifBuilder& PlainText(std::string_view text);
  // Any extension label with the given sub-blocks and a terminator.
  GifBuilder& Extension(uint8_t label, const std::vector<std::vector<uint8_t>>& subBlocks);
  // Stray zero bytes between blocks.
  GifBuilder& Zeros(int count = 1);

  GifBuilder& Image(const ImageSpec& spec);
  // An image of one colour index, no local table.
  GifBuilder& SolidImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                         uint8_t index = 0);
  GifBuilder& Trailer();

  // Offsets (0-based) of the 0x2C byte of each image written so far, and of the
  // byte just past each image's terminator.
  const std::vector<size_t>& ImageStarts() const { return imageStarts_; }
  const std::vector<size_t>& ImageEnds() const { return imageEnds_; }
  // Offset (0-based) of the 0x21 byte of each graphic control extension.
  const std::vector<size_t>& GceStarts() const { return gceStarts_; }
  size_t Size() const { return bytes_.size(); }

  std::vector<uint8_t> Bytes() const { return bytes_; }
  // The stream cut to its first n bytes.
  std::vector<uint8_t> Truncated(size_t n) const;

 private:
  void SubBlocks(const std::vector<uint8_t>& data, int maxBlock);

  std::vector<uint8_t> bytes_;
  std::vector<size_t> imageStarts_, imageEnds_, gceStarts_;
};

// Literal-only LZW code stream (no sub-block framing) for the given indexes.
std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& indexes, int minCodeSize);
// The same stream damaged: the code of pixel `at` is replaced by one that no
// table holds yet (the largest of the code width); every other pixel's code
// and the end code are as LzwEncode writes them. A clear code comes before
// pixels 0, k, 2k ... (k = 2^minCodeSize - 3): at any other pixel, giflib
// decodes on past the bad code without an error.
std::vector<uint8_t> LzwEncodeWithBadCode(const std::vector<uint8_t>& indexes, int minCodeSize,
                                          size_t at);

// Rows in the order an interlaced image stores them.
std::vector<int> InterlaceRowOrder(int height);
// Rows in the order an image stores them: the interlace order, or top to bottom.
std::vector<int> StoredRowOrder(int height, bool interlaced);
// Of an image of which the first `stored` rows in that order arrived, the rows
// from the top that did: those above the first row that did not.
int RowsArrivedFromTop(int stored, int height, bool interlaced);

// ---- Ready-made animations ----

// The player's 14-frame logo: 599 x 464, 256-colour global table, background
// 255, loop 0, a graphic control extension on every image (disposal 1,
// transparent index 255), delays 50 cs for the first four images and 20 cs for
// the ten others; the first image covers the screen, the others are small
// patches, some of them 1 x 1.
struct LogoLayout {
  static constexpr int kWidth = 599, kHeight = 464, kFrames = 14;
  struct Patch {
    uint16_t left, top, width, height, delayCs;
  };
  static std::vector<Patch> Patches();
};
std::vector<uint8_t> PlayerLogoGif();

// A large animation: 480 x 360, 200 frames, a global table plus a local table on
// every fourth image, transparency on every other image; a full-screen image
// every 25 frames, moving patches between them.
struct LargeLayout {
  static constexpr int kWidth = 480, kHeight = 360, kFrames = 200;
};
std::vector<uint8_t> LargeAnimationGif(int frames = LargeLayout::kFrames);

}  // namespace testsupport
