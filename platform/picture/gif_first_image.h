#pragma once
// The first image of a GIF stream as plain data: where it sits on the logical
// screen, its colour indexes in display order and the colours they stand for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture {

struct GifColour {
  uint8_t red = 0, green = 0, blue = 0;
};

struct GifFirstImage {
  int32_t screenWidth = 0;  // the picture's size in pixels
  int32_t screenHeight = 0;
  int32_t left = 0;  // the image's place and size on that screen
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indexes;  // width * height, rows top to bottom (interlacing undone)
  // Rows from the top that decoded. Below them (data cut off or broken part
  // way) the picture holds nothing and draws nothing. A row counts only when
  // all of it decoded; the data breaks where it ends, at an end code that comes
  // early, and at the first code that no table holds yet (which giflib would
  // decode on past). Of an interlaced image only the rows above the first row
  // that never arrived whole count, so an image cut off in an early pass shows
  // its top rows, never a striped picture.
  int32_t decodedRows = 0;
  // The image's colour table (local, else global); entries past its end are black,
  // so an index the table does not cover still has a defined colour.
  std::array<GifColour, 256> colours{};
  int colourCount = 0;
  int transparentIndex = -1;  // -1: no transparency
};

// Decodes only the first image with giflib. Nothing for bytes that are not a GIF,
// an image of which no row decodes, no image at all, an image of width or height
// 0, no colour table, or a screen or image above kMaxPicturePixels. Image data cut
// off by the end of the bytes, or LZW data that breaks part way (a code that no
// table holds yet included), gives the rows that decoded whole (decodedRows).
std::optional<GifFirstImage> DecodeFirstGifImage(const uint8_t* bytes, size_t count);

// Where DecodeFirstGifImageInto writes: `height` rows of `width` bytes, row r
// (from the top) at top + r * rowStep, so a bottom-up DIB has a negative step.
struct IndexRows {
  uint8_t* top = nullptr;
  std::ptrdiff_t rowStep = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The rows' pages may not be present yet (a fresh mapping): they are then
  // made present in one call before the rows are written. Memory known to be
  // present skips the call, which would only walk its pages.
  bool pagesMayBeAbsent = true;
};

struct DecodedIndexes {
  int32_t rows = 0;     // as decodedRows above; at least 1
  int colourCount = 0;  // entries of the table that colours the image
};

// Decodes the first image straight into `target`, the colour indexes as the data
// holds them (no colour table is applied, an index past colourCount stays as it
// is). Nothing, and nothing written, when DecodeFirstGifImage would give no image
// or when the image's size is not the target's. Rows from `rows` down may hold
// a partly decoded row.
std::optional<DecodedIndexes> DecodeFirstGifImageInto(const uint8_t* bytes, size_t count,
                                                      const IndexRows& target);

// Bytes that lie elsewhere, read as part of one stream.
struct BytePiece {
  const uint8_t* bytes = nullptr;
  size_t count = 0;
};

// What the caller knows of the first image's data sub-blocks. Data that may be
// cut off is walked block by block before it is decoded, to find out.
enum class ImageData {
  kMayBeCutOff,
  kTerminated,  // they end in their terminator within the bytes: not walked
};

// The same for the stream that the pieces make one after the other, so that a
// caller can put bytes of its own before and after data that stays where it is.
std::optional<DecodedIndexes> DecodeFirstGifImageInto(std::span<const BytePiece> pieces,
                                                      const IndexRows& target, ImageData data);

}  // namespace picture
