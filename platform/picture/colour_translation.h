#pragma once
// One translation per Render: for each of the 256 colour indexes of a picture,
// the value to store in the target DIB's format, and whether it is drawn at all.
#include <array>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/picture/gif_first_image.h"

namespace picture {

struct ColourTranslation {
  // 1 and 8 bits: the table index; 24 and 32 bits: 0x00RRGGBB.
  std::array<uint32_t, 256> value{};
  std::array<bool, 256> drawn{};  // false for the transparent index
};

// The entry of table nearest to colour (squared RGB distance; an exact match
// wins, ties go to the lower index). count must be at least 1.
int NearestTableEntry(const gdi::RGBQUAD* table, int count, GifColour colour);

// bitCount is the target's (1, 8, 24 or 32); table/tableCount its colour table
// for 1 and 8 bits. False when the target cannot be drawn into (no table).
bool BuildColourTranslation(const GifFirstImage& image, int bitCount, const gdi::RGBQUAD* table,
                            int tableCount, ColourTranslation* out);

}  // namespace picture
