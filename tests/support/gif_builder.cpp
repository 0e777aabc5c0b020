/*
 * Builds GIF files in memory, byte by byte, both well-formed ones and ones broken on purpose. The
 * chained calls append to one buffer in call order and nothing checks that order, so the caller
 * must write signature, screen, optional extensions, images and trailer in sequence, with a
 * graphic control block just before its image. Image carries the main path: it puts pixels into
 * stored row order, packs them as LZW codes and splits the result into length-prefixed sub-blocks.
 * Offsets of control blocks and images are noted in the same buffer's terms as they are written.
 * The free functions supply tables and row orders, and the last two assemble whole animations.
 */
#include "gif_builder.h"

#include <algorithm>

namespace testsupport {

// Setting rawData makes Image skip the pixel path, so w and h can be large without any pixel
// buffer being allocated.
ImageSpec StubImage(uint16_t x, uint16_t y, uint16_t w, uint16_t h, std::vector<Rgb> localTable) {
  ImageSpec s;
  s.left = x;
  s.top = y;
  s.width = w;
  s.height = h;
  s.localTable = std::move(localTable);
  s.minCodeSize = 2;
  s.rawData = std::vector<uint8_t>{0x44, 0x01};
  return s;
}

// Channels wrap modulo 256 and the seed shifts each by a different amount, so tables with
// different seeds differ. With seed 11, entry 0 is {11, 32, 55}, the 32 being 255 + 33 wrapped. A
// negative n gives an empty table.
std::vector<Rgb> RampTable(int n, uint8_t seed) {
  std::vector<Rgb> t(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    t[i] = Rgb{static_cast<uint8_t>(i + seed), static_cast<uint8_t>(255 - i + seed * 3),
               static_cast<uint8_t>(i * 7 + seed * 5)};
  }
  return t;
}

std::vector<Rgb> GrayTable(int n) {
  std::vector<Rgb> t(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // Spreads the greys over the full range, so n = 4 gives 0, 85, 170, 255. A single entry is
    // black, which also avoids dividing by zero.
    const auto v = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
    t[i] = Rgb{v, v, v};
  }
  return t;
}

// Disposal sits in bits 2 to 4 and is masked to three bits so that it cannot spill into its
// neighbours. GcePacked(1, true) without user input gives 5.
uint8_t GcePacked(int disposal, bool transparent, bool userInput) {
  return static_cast<uint8_t>(((disposal & 7) << 2) | (userInput ? 2 : 0) | (transparent ? 1 : 0));
}

// Smallest power of two that holds n entries, limited to 1..8 bits: 5 entries need 3 bits, and
// anything above 256 still gives 8. The packed bytes store this value minus one, and Table pads to
// the same size, so header and table length agree only while both use this function.
int TableSizeBits(size_t n) {
  int bits = 1;
  while (bits < 8 && (size_t{1} << bits) < n) ++bits;
  return bits;
}

// Four passes over the rows, each filling gaps left by the earlier ones. Height 10 gives 0, 8,
// then 4, then 2, 6, then 1, 3, 5, 7, 9. Passes that start below the image add nothing.
std::vector<int> InterlaceRowOrder(int height) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(std::max(height, 0)));
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  }
  return rows;
}

std::vector<int> StoredRowOrder(int height, bool interlaced) {
  if (interlaced) return InterlaceRowOrder(height);
  std::vector<int> rows(static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = y;
  return rows;
}

// Counts the unbroken run of rows from the top once the first `stored` rows of the stream are in.
// Interlaced at height 10, five stored rows (0, 8, 4, 2, 6) give 1 because row 1 is missing; a
// sixth brings row 1 and the result jumps to 3.
int RowsArrivedFromTop(int stored, int height, bool interlaced) {
  const std::vector<int> order = StoredRowOrder(height, interlaced);
  std::vector<bool> arrived(order.size(), false);
  for (int k = 0; k < std::min(stored, height); ++k) arrived[static_cast<size_t>(order[k])] = true;
  int y = 0;
  while (y < height && arrived[static_cast<size_t>(y)]) ++y;
  return y;
}

namespace {

// badAt: the pixel whose code is replaced by one no table holds (none past the end).
std::vector<uint8_t> LiteralLzw(const std::vector<uint8_t>& indexes, int minCodeSize,
                                size_t badAt) {
  // No string matching is done: each index goes out as its own literal code, cut to m bits. Index
  // 0 with m = 2 becomes the codes 4 (clear), 0, 5 (end), which pack into the bytes 0x44, 0x01.
  const int m = std::clamp(minCodeSize, 2, 8);
  const uint32_t clear = 1u << m;
  const uint32_t eoi = clear + 1;
  const int width = m + 1;
  // After a clear, each literal but the first adds a table entry; stopping
  // well before the entry that would widen the codes keeps every decoder
  // (with or without the early width change) at m + 1 bits.
  const size_t perClear = std::max<size_t>(1, (size_t{1} << m) - 3);

  std::vector<uint8_t> out;
  out.reserve(indexes.size() * width / 8 + 16);
  uint32_t acc = 0;
  int bits = 0;
  // Codes are packed from the lowest bit up. Fewer than 8 bits are left over between calls and a
  // code has at most 9, so the 32-bit accumulator cannot overflow.
  auto emit = [&](uint32_t code) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  // Starting at the limit makes the first pixel emit the opening clear code. Empty input never
  // enters the loop, hence the separate clear after it.
  size_t sinceClear = perClear;
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (sinceClear == perClear) {
      emit(clear);
      sinceClear = 0;
    }
    // At most perClear - 1 entries since the clear: the largest code is none of them.
    emit(i == badAt ? (1u << width) - 1 : indexes[i] & (clear - 1));
    ++sinceClear;
  }
  if (indexes.empty()) emit(clear);
  emit(eoi);
  // The last partial byte goes out with its unused high bits zero.
  if (bits > 0) out.push_back(static_cast<uint8_t>(acc & 0xFF));
  return out;
}

}  // namespace

std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& indexes, int minCodeSize) {
  return LiteralLzw(indexes, minCodeSize, indexes.size());
}

std::vector<uint8_t> LzwEncodeWithBadCode(const std::vector<uint8_t>& indexes, int minCodeSize,
                                          size_t at) {
  return LiteralLzw(indexes, minCodeSize, at);
}

GifBuilder& GifBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::Byte(uint8_t b) {
  bytes_.push_back(b);
  return *this;
}

GifBuilder& GifBuilder::Word(uint16_t w) {
  bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(w >> 8));
  return *this;
}

GifBuilder& GifBuilder::Text(std::string_view text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

GifBuilder& GifBuilder::Signature(std::string_view text) {
  return Text(text);
}

// Pads with default entries up to the power of two that the packed byte announces; entries beyond
// 256 are dropped.
GifBuilder& GifBuilder::Table(const std::vector<Rgb>& table) {
  const size_t n = size_t{1} << TableSizeBits(table.size());
  for (size_t i = 0; i < n; ++i) {
    const Rgb c = i < table.size() ? table[i] : Rgb{};
    bytes_.push_back(c.r);
    bytes_.push_back(c.g);
    bytes_.push_back(c.b);
  }
  return *this;
}

// Writes the packed byte as given and no table, so a caller can announce a table that is absent or
// of another size. When the table flag is set, the caller appends the table itself.
GifBuilder& GifBuilder::ScreenPacked(uint16_t width, uint16_t height, uint8_t packed,
                                     uint8_t background, uint8_t aspect) {
  Word(width).Word(height).Byte(packed).Byte(background).Byte(aspect);
  return *this;
}

GifBuilder& GifBuilder::Screen(uint16_t width, uint16_t height, const std::vector<Rgb>& globalTable,
                               uint8_t background, uint8_t aspect) {
  uint8_t packed = 0x70;  // 8 bits of colour resolution
  // The high bit announces the table and the low three bits hold its size: 256 entries give 0xF7.
  if (!globalTable.empty()) packed |= 0x80 | (TableSizeBits(globalTable.size()) - 1);
  ScreenPacked(width, height, packed, background, aspect);
  if (!globalTable.empty()) Table(globalTable);
  return *this;
}

GifBuilder& GifBuilder::Header(uint16_t width, uint16_t height, const std::vector<Rgb>& globalTable,
                               uint8_t background) {
  return Signature("GIF89a").Screen(width, height, globalTable, background);
}

GifBuilder& GifBuilder::Loop(uint16_t count, uint8_t subBlockSize, std::string_view name) {
  Byte(0x21).Byte(0xFF).Byte(static_cast<uint8_t>(name.size())).Text(name);
  std::vector<uint8_t> block{1, static_cast<uint8_t>(count & 0xFF),
                             static_cast<uint8_t>(count >> 8)};
  // The length byte and the data stay consistent for any size: a smaller one cuts the count short,
  // a larger one pads with zeros.
  block.resize(subBlockSize, 0);
  Byte(subBlockSize).Raw(block);
  return Byte(0);
}

GifBuilder& GifBuilder::Application(std::string_view identifier,
                                    const std::vector<std::vector<uint8_t>>& subBlocks) {
  Byte(0x21).Byte(0xFF).Byte(static_cast<uint8_t>(identifier.size())).Text(identifier);
  // Each block's length must fit in one byte, as blocks are not split here. An empty block writes
  // a zero length, which a reader takes as the end of the extension.
  for (const auto& b : subBlocks) Byte(static_cast<uint8_t>(b.size())).Raw(b);
  return Byte(0);
}

// Four payload bytes follow whatever blockSize says, so a value other than 4 produces a block that
// misstates its own length.
GifBuilder& GifBuilder::Gce(uint8_t packed, uint16_t delayCs, uint8_t transparentIndex,
                            uint8_t blockSize) {
  gceStarts_.push_back(bytes_.size());
  Byte(0x21).Byte(0xF9).Byte(blockSize).Byte(packed).Word(delayCs).Byte(transparentIndex);
  return Byte(0);
}

GifBuilder& GifBuilder::Control(int disposal, uint16_t delayCs,
                                std::optional<uint8_t> transparent) {
  return Gce(GcePacked(disposal, transparent.has_value()), delayCs, transparent.value_or(0));
}

GifBuilder& GifBuilder::Extension(uint8_t label,
                                  const std::vector<std::vector<uint8_t>>& subBlocks) {
  Byte(0x21).Byte(label);
  for (const auto& b : subBlocks) Byte(static_cast<uint8_t>(b.size())).Raw(b);
  return Byte(0);
}

GifBuilder& GifBuilder::Comment(std::string_view text) {
  Byte(0x21).Byte(0xFE);
  SubBlocks(std::vector<uint8_t>(text.begin(), text.end()), 255);
  return Byte(0);
}

GifBuilder& GifBuilder::PlainText(std::string_view text) {
  // The 12 announced bytes are the four words and four single bytes that follow; the text comes
  // after them in its own sub-blocks.
  Byte(0x21).Byte(0x01).Byte(12);
  Word(0).Word(0).Word(64).Word(16).Byte(8).Byte(16).Byte(1).Byte(0);
  SubBlocks(std::vector<uint8_t>(text.begin(), text.end()), 255);
  return Byte(0);
}

GifBuilder& GifBuilder::Zeros(int count) {
  for (int i = 0; i < count; ++i) Byte(0);
  return *this;
}

// Writes no terminating zero, which is left to the callers so that Image can omit it. 600 bytes at
// the maximum of 255 become blocks of 255, 255 and 90; empty data writes nothing.
void GifBuilder::SubBlocks(const std::vector<uint8_t>& data, int maxBlock) {
  const size_t step = static_cast<size_t>(std::clamp(maxBlock, 1, 255));
  for (size_t at = 0; at < data.size(); at += step) {
    const size_t n = std::min(step, data.size() - at);
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), data.begin() + at, data.begin() + at + n);
  }
}

GifBuilder& GifBuilder::Image(const ImageSpec& spec) {
  imageStarts_.push_back(bytes_.size());
  uint8_t packed = 0;
  if (!spec.localTable.empty()) packed |= 0x80 | (TableSizeBits(spec.localTable.size()) - 1);
  if (spec.interlaced) packed |= 0x40;
  // The override changes only this byte. The local table and the row order still follow localTable
  // and interlaced, so the header can contradict the data behind it.
  if (spec.packedOverride) packed = *spec.packedOverride;
  Byte(0x2C).Word(spec.left).Word(spec.top).Word(spec.width).Word(spec.height).Byte(packed);
  if (!spec.localTable.empty()) Table(spec.localTable);

  if (spec.rawData) {
    // Raw data needs no pixels: an image may announce any size over a few bytes.
    Byte(static_cast<uint8_t>(spec.minCodeSize == 0 ? 2 : spec.minCodeSize));
    SubBlocks(*spec.rawData, spec.subBlockSize);
  } else {
    // Widening to size_t first matters: 65535 x 65535 would overflow int.
    const size_t count = size_t{spec.width} * spec.height;
    std::vector<uint8_t> rows;
    if (spec.pixels.empty()) {
      rows.assign(count, 0);
    } else if (spec.interlaced) {
      rows.reserve(count);
      // The pixels are given top to bottom and reordered here into the order the stream stores
      // them. Missing ones become index 0, as in the plain case below.
      for (int y : InterlaceRowOrder(spec.height)) {
        const size_t at = size_t{spec.width} * y;
        for (size_t x = 0; x < spec.width; ++x)
          rows.push_back(at + x < spec.pixels.size() ? spec.pixels[at + x] : 0);
      }
    } else {
      rows = spec.pixels;
      rows.resize(count, 0);
    }
    int m = spec.minCodeSize;
    // Zero means choose the smallest code size that holds the largest index, at least 2: a top
    // index of 50 needs 6 bits, since 32 is too small and 64 is enough.
    if (m == 0) {
      uint8_t top = 0;
      for (uint8_t v : rows) top = std::max(top, v);
      m = 2;
      while (m < 8 && (1 << m) <= top) ++m;
    }
    Byte(static_cast<uint8_t>(m));
    SubBlocks(LzwEncode(rows, m), spec.subBlockSize);
  }
  if (!spec.omitTerminator) Byte(0);
  // Taken after the terminator, or right after the last sub-block when the terminator is omitted.
  imageEnds_.push_back(bytes_.size());
  return *this;
}

GifBuilder& GifBuilder::SolidImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                   uint8_t index) {
  ImageSpec s;
  s.left = left;
  s.top = top;
  s.width = width;
  s.height = height;
  s.pixels.assign(size_t{width} * height, index);
  return Image(s);
}

GifBuilder& GifBuilder::Trailer() {
  return Byte(0x3B);
}

// An n past the end returns the whole buffer.
std::vector<uint8_t> GifBuilder::Truncated(size_t n) const {
  return std::vector<uint8_t>(bytes_.begin(), bytes_.begin() + std::min(n, bytes_.size()));
}

// ---- Ready-made animations ----

std::vector<LogoLayout::Patch> LogoLayout::Patches() {
  // Each patch becomes one frame, and its position in the list feeds that frame's pixel pattern,
  // so inserting or reordering patches changes the pixels of other frames too.
  return {
      {0, 0, 599, 464, 50}, {100, 80, 40, 30, 50},    {300, 200, 1, 1, 50},  {10, 10, 64, 48, 50},
      {598, 463, 1, 1, 20}, {200, 150, 120, 90, 20},  {0, 0, 1, 1, 20},      {450, 300, 80, 60, 20},
      {250, 230, 1, 1, 20}, {50, 400, 100, 40, 20},   {520, 20, 60, 60, 20}, {300, 300, 16, 16, 20},
      {1, 462, 1, 1, 20},   {150, 100, 300, 200, 20},
  };
}

std::vector<uint8_t> PlayerLogoGif() {
  GifBuilder g;
  g.Header(LogoLayout::kWidth, LogoLayout::kHeight, RampTable(256, 11), 255).Loop(0);
  int frame = 0;
  for (const auto& p : LogoLayout::Patches()) {
    ImageSpec s;
    s.left = p.left;
    s.top = p.top;
    s.width = p.width;
    s.height = p.height;
    s.pixels.resize(size_t{p.width} * p.height);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        // A light pattern with transparent holes, as a logo over a background.
        const int v = ((x / 8) + (y / 8) * 3 + frame * 17) % 254;
        s.pixels[size_t{p.width} * y + x] =
            static_cast<uint8_t>(((x + y + frame) % 11 == 0) ? 255 : v);
      }
    }
    g.Gce(GcePacked(1, true), p.delayCs, 255);
    g.Image(s);
    ++frame;
  }
  g.Trailer();
  return g.Bytes();
}

std::vector<uint8_t> LargeAnimationGif(int frames) {
  constexpr int W = LargeLayout::kWidth, H = LargeLayout::kHeight;
  GifBuilder g;
  g.Header(W, H, RampTable(256, 3), 0).Loop(0);
  for (int i = 0; i < frames; ++i) {
    ImageSpec s;
    // Every 25th frame, starting with the first, covers the whole canvas; the others are patches
    // that move with i.
    if (i % 25 == 0) {
      s.width = W;
      s.height = H;
    } else {
      s.width = 160;
      s.height = 120;
      // The modulus keeps the patch inside the canvas, which requires the canvas to be wider than
      // 160 and taller than 120.
      s.left = static_cast<uint16_t>((i * 37) % (W - 160));
      s.top = static_cast<uint16_t>((i * 23) % (H - 120));
    }
    // Frames 3, 7, 11 and so on carry their own table, seeded by the frame number. They are all
    // odd, so they also have the transparent flag set.
    if (i % 4 == 3) s.localTable = RampTable(256, static_cast<uint8_t>(i));
    const bool transparent = i % 2 == 1;
    s.pixels.resize(size_t{s.width} * s.height);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        s.pixels[size_t{s.width} * y + x] =
            static_cast<uint8_t>((x * 3 + y * 5 + i * 7) ^ (y >> 3));
      }
    }
    // Disposal runs 1, 1, 2 while transparency alternates, so the combinations repeat every six
    // frames.
    g.Gce(GcePacked(i % 3 == 2 ? 2 : 1, transparent), 4, transparent ? 0 : 0);
    g.Image(s);
  }
  g.Trailer();
  return g.Bytes();
}

}  // namespace testsupport
