/*
 * Turns a picture's 256 colour indexes into values for a target bitmap, once per picture instead
 * of once per pixel. Indexed targets get the table entry with the same colour, or failing that the
 * nearest one; 24 and 32 bit targets get the packed colour itself.
 */
#include "platform/picture/colour_translation.h"

#include <algorithm>
#include <utility>

namespace picture {
namespace {

// Must pack in the same order as rgb in BuildColourTranslation, or exact matches are missed.
uint32_t Packed(const gdi::RGBQUAD& q) {
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

}  // namespace

int NearestTableEntry(const gdi::RGBQUAD* table, int count, GifColour colour) {
  int best = 0;
  // Negative means no entry has been measured yet. The largest real distance, 3 * 255 * 255 =
  // 195075, fits an int.
  int bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const int dr = int{table[i].rgbRed} - colour.red;
    const int dg = int{table[i].rgbGreen} - colour.green;
    const int db = int{table[i].rgbBlue} - colour.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

bool BuildColourTranslation(const GifFirstImage& image, int bitCount, const gdi::RGBQUAD* table,
                            int tableCount, ColourTranslation* out) {
  const bool indexed = bitCount == 1 || bitCount == 8;
  if (!indexed && bitCount != 24 && bitCount != 32) return false;
  if (indexed) {
    const int usable = bitCount == 1 ? 2 : 256;
    // Also keeps the sorted copy below within its 256 places.
    if (tableCount > usable) tableCount = usable;
    if (table == nullptr || tableCount <= 0) return false;
  }
  // Exact matches through a sorted copy of the table (first index of each colour),
  // so an index table costs a lookup per entry rather than a search.
  std::array<std::pair<uint32_t, int>, 256> exact{};
  if (indexed) {
    for (int i = 0; i < tableCount; ++i) exact[i] = {Packed(table[i]), i};
    std::sort(exact.begin(), exact.begin() + tableCount);
  }
  for (int i = 0; i < 256; ++i) {
    const GifColour c = image.colours[i];
    const uint32_t rgb = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    if (indexed) {
      // Index -1 sorts before every real index, so the search lands on the lowest entry of that
      // colour: with white at 3 and 7 it finds 3.
      auto hit = std::lower_bound(exact.begin(), exact.begin() + tableCount,
                                  std::pair<uint32_t, int>{rgb, -1});
      const bool found = hit != exact.begin() + tableCount && hit->first == rgb;
      out->value[i] =
          static_cast<uint32_t>(found ? hit->second : NearestTableEntry(table, tableCount, c));
    } else {
      out->value[i] = rgb;
    }
    // A transparent index of -1 equals no i, so every colour is drawn.
    out->drawn[i] = i != image.transparentIndex;
  }
  return true;
}

}  // namespace picture
