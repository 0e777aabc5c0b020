#pragma once
// Hand-laid GIF headers for the cases an encoder will not write: sizes of 0,
// sizes past the bound, missing colour tables, corrupt records.
#include <cstdint>
#include <vector>

namespace picture_test {

inline void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Signature, logical screen descriptor and, if asked, a two-colour global table.
inline std::vector<uint8_t> RawHeader(uint16_t width, uint16_t height, bool globalTable) {
  std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(globalTable ? 0x80 : 0x00);  // table flag, size field 0: two entries
  out.push_back(0);                          // background
  out.push_back(0);                          // aspect
  if (globalTable) out.insert(out.end(), {0, 0, 0, 255, 255, 255});
  return out;
}

// An image descriptor, then a one-pixel LZW stream (index 0) and the trailer.
inline void AppendRawImage(std::vector<uint8_t>& out, uint16_t left, uint16_t top, uint16_t width,
                           uint16_t height) {
  out.push_back(0x2C);
  PutWord(out, left);
  PutWord(out, top);
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(0x00);                                    // no local table, not interlaced
  out.insert(out.end(), {0x02, 0x02, 0x44, 0x01, 0x00});  // clear, 0, end of information
  out.push_back(0x3B);
}

inline std::vector<uint8_t> RawGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t left,
                                   uint16_t top, uint16_t width, uint16_t height,
                                   bool globalTable = true) {
  std::vector<uint8_t> out = RawHeader(screenWidth, screenHeight, globalTable);
  AppendRawImage(out, left, top, width, height);
  return out;
}

}  // namespace picture_test
