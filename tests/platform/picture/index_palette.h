#pragma once
// Rewrites a GIF's global colour table and the first image's local table into
// the index colour table (entry i = red 0, green 0, blue i), as the control does
// with each frame it hands to the picture loader; then every drawn pixel shows
// its colour index in a DIB whose table is the index table too.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace picture_test {

inline std::vector<uint8_t> WithIndexPalette(std::vector<uint8_t> gif) {
  auto need = [&](size_t end) {
    if (end > gif.size()) throw std::out_of_range("GIF ends inside a block it announced");
  };
  auto rewriteTable = [&](size_t at, uint8_t packed) {
    const size_t count = size_t{2} << (packed & 7);
    need(at + 3 * count);
    for (size_t i = 0; i < count; ++i) {
      gif[at + 3 * i] = 0;
      gif[at + 3 * i + 1] = 0;
      gif[at + 3 * i + 2] = static_cast<uint8_t>(i);
    }
    return at + 3 * count;
  };
  need(13);
  size_t pos = 13;
  if (gif[10] & 0x80) pos = rewriteTable(13, gif[10]);
  for (;;) {
    need(pos + 1);
    if (gif[pos] == 0x21) {  // extension: label, then sub-blocks up to a 0 length
      pos += 2;
      for (;;) {
        need(pos + 1);
        const size_t length = gif[pos];
        pos += 1 + length;
        if (length == 0) break;
      }
    } else if (gif[pos] == 0x2C) {
      need(pos + 10);
      const uint8_t packed = gif[pos + 9];
      if (packed & 0x80) rewriteTable(pos + 10, packed);
      return gif;
    } else {
      return gif;  // no image: nothing more to rewrite
    }
  }
}

}  // namespace picture_test
