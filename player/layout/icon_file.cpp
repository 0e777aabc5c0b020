/*
 * Converts between an IconImage and the bytes of an icon file with a single 256-colour image.
 * EncodeIcon writes the directory, header, palette, colour rows and transparency mask in that
 * order, and DecodeIcon accepts only this layout, checking sizes before it reads the parts. Both
 * share the little-endian helpers and RowBytes, so their offsets agree; bad input raises
 * LayoutError through Fail.
 */
#include "player/layout/icon_file.h"

#include "player/layout/form_description.h"

namespace player {

namespace {
constexpr size_t kDirectorySize = 6 + 16;
constexpr size_t kHeaderSize = 40;
constexpr size_t kPaletteSize = 256 * 4;

// Rows are padded to a multiple of 4 bytes: 33 pixels take (264 + 31) / 32 * 4 = 36 bytes at 8
// bits, and 8 bytes at 1 bit.
size_t RowBytes(int width, int bits) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// There is no bounds check here; DecodeIcon compares the sizes before it calls this.
uint32_t Get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8);
}
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

[[noreturn]] void Fail(const char* what) {
  throw LayoutError(std::string("icon: ") + what);
}
}  // namespace

// Transparent pixels become 0 whatever their palette colour; the others get full alpha over the
// low 24 bits of their entry.
std::vector<uint32_t> IconImage::Argb() const {
  std::vector<uint32_t> out(indexes.size());
  for (size_t i = 0; i < indexes.size(); ++i) {
    out[i] = transparent[i] ? 0u : (0xFF000000u | (palette[indexes[i]] & 0x00FFFFFFu));
  }
  return out;
}

std::vector<uint8_t> EncodeIcon(const IconImage& icon) {
  const size_t pixels = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
  if (icon.width < 1 || icon.width > 256 || icon.height < 1 || icon.height > 256 ||
      icon.indexes.size() != pixels || icon.transparent.size() != pixels) {
    Fail("bad image size");
  }
  const size_t colorRow = RowBytes(icon.width, 8);
  const size_t maskRow = RowBytes(icon.width, 1);
  const size_t imageBytes = (colorRow + maskRow) * static_cast<size_t>(icon.height);
  // For 32 x 32 pixels the rows take (32 + 4) * 32 = 1152 bytes, so dataSize is 40 + 1024 + 1152 =
  // 2216.
  const size_t dataSize = kHeaderSize + kPaletteSize + imageBytes;

  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<uint8_t>(icon.width & 0xFF));  // 256 is written as 0
  out.push_back(static_cast<uint8_t>(icon.height & 0xFF));
  out.push_back(0);  // 256 colours
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, static_cast<uint32_t>(dataSize));
  Put32(out, kDirectorySize);

  Put32(out, kHeaderSize);
  Put32(out, static_cast<uint32_t>(icon.width));
  // The height is doubled because the format counts the colour rows and the mask rows together: 32
  // is stored as 64.
  Put32(out, static_cast<uint32_t>(icon.height * 2));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(imageBytes));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 256);
  Put32(out, 0);
  for (uint32_t c : icon.palette) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(0);
  }
  // Rows are stored from the bottom up, in the mask below as well.
  for (int y = icon.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < icon.width; ++x) {
      out.push_back(icon.indexes[static_cast<size_t>(y * icon.width + x)]);
    }
    // Fills the row up to its padded length: 17 pixels get 3 zero bytes to make 20.
    out.resize(start + colorRow, 0);
  }
  for (int y = icon.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < icon.width; ++x) {
      if (icon.transparent[static_cast<size_t>(y * icon.width + x)]) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

IconImage DecodeIcon(std::span<const uint8_t> bytes) {
  if (bytes.size() < kDirectorySize) Fail("truncated directory");
  if (Get16(bytes, 0) != 0 || Get16(bytes, 2) != 1) Fail("no icon file");
  if (Get16(bytes, 4) != 1) Fail("not exactly one image");
  IconImage icon;
  icon.width = bytes[6] == 0 ? 256 : bytes[6];
  icon.height = bytes[7] == 0 ? 256 : bytes[7];
  if (Get16(bytes, 12) != 8) Fail("not 8 bits per pixel");
  const uint32_t size = Get32(bytes, 14);
  const uint32_t offset = Get32(bytes, 18);
  // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids the
  // overflow that offset + size could have in 32 bits.
  if (offset > bytes.size() || size > bytes.size() - offset) Fail("image data outside the file");
  auto image = bytes.subspan(offset, size);
  if (image.size() < kHeaderSize + kPaletteSize) Fail("truncated image header");
  if (Get32(image, 0) != kHeaderSize || Get32(image, 4) != static_cast<uint32_t>(icon.width) ||
      Get32(image, 8) != static_cast<uint32_t>(icon.height * 2) || Get16(image, 14) != 8 ||
      Get32(image, 16) != 0) {
    Fail("unsupported image header");
  }
  const size_t colorRow = RowBytes(icon.width, 8);
  const size_t maskRow = RowBytes(icon.width, 1);
  const size_t pixels = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
  // The loops below index the image without further checks and rely on this one.
  if (image.size() < kHeaderSize + kPaletteSize + (colorRow + maskRow) * size_t(icon.height)) {
    Fail("truncated pixels");
  }
  for (size_t i = 0; i < 256; ++i) {
    const size_t at = kHeaderSize + i * 4;
    // Entries are stored blue, green, red; the fourth byte is ignored.
    icon.palette[i] = uint32_t{image[at + 2]} << 16 | uint32_t{image[at + 1]} << 8 | image[at];
  }
  icon.indexes.resize(pixels);
  icon.transparent.resize(pixels);
  const size_t colors = kHeaderSize + kPaletteSize;
  const size_t mask = colors + colorRow * static_cast<size_t>(icon.height);
  for (int y = 0; y < icon.height; ++y) {
    // Undoes the bottom-up order: with height 32, y = 0 reads stored row 31.
    const size_t row = static_cast<size_t>(icon.height - 1 - y);
    for (int x = 0; x < icon.width; ++x) {
      const size_t i = static_cast<size_t>(y * icon.width + x);
      icon.indexes[i] = image[colors + row * colorRow + static_cast<size_t>(x)];
      const uint8_t bits = image[mask + row * maskRow + static_cast<size_t>(x / 8)];
      icon.transparent[i] = (bits & (0x80 >> (x % 8))) != 0 ? 1 : 0;
    }
  }
  return icon;
}

}  // namespace player
