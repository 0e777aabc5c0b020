#pragma once
// Single-image GIF fixtures written with giflib's encoder, so the loader is fed
// streams that a real encoder made rather than hand-made bytes.
#include <gif_lib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace picture_test {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct GifSpec {
  int screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<Rgb> globalTable;  // empty: none; else a power of two from 2 to 256 entries
  std::vector<Rgb> localTable;   // likewise
  std::vector<uint8_t> indexes;  // width * height, rows top to bottom
  bool interlace = false;
  int transparentIndex = -1;  // -1: a graphic control extension without transparency
  bool graphicControl = true;
};

namespace detail {

inline int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

inline ColorMapObject* MakeMap(const std::vector<Rgb>& table) {
  if (table.empty()) return nullptr;
  std::vector<GifColorType> colours;
  for (const Rgb& c : table) colours.push_back({c.r, c.g, c.b});
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) throw std::invalid_argument("colour table size is not a power of two");
  return map;
}

inline void Check(int result, const char* what) {
  if (result == GIF_ERROR) throw std::runtime_error(what);
}

}  // namespace detail

inline std::vector<uint8_t> WriteGif(const GifSpec& spec) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, detail::AppendToVector, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen");
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = detail::MakeMap(spec.globalTable);
  ColorMapObject* local = detail::MakeMap(spec.localTable);
  detail::Check(EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global),
                "EGifPutScreenDesc");
  if (spec.graphicControl) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = spec.transparentIndex;
    GifByteType block[4];
    EGifGCBToExtension(&gcb, block);
    detail::Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block), "EGifPutExtension");
  }
  detail::Check(
      EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlace, local),
      "EGifPutImageDesc");
  std::vector<int> rows;
  if (spec.interlace) {
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = start[pass]; row < spec.height; row += step[pass]) rows.push_back(row);
    }
  } else {
    for (int row = 0; row < spec.height; ++row) rows.push_back(row);
  }
  std::vector<uint8_t> pixels = spec.indexes;
  for (int row : rows) {
    detail::Check(
        EGifPutLine(gif, pixels.data() + static_cast<size_t>(row) * spec.width, spec.width),
        "EGifPutLine");
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out;
}

// The index colour table in GIF form: entry i is (0, 0, i).
inline std::vector<Rgb> IndexTable(int n) {
  std::vector<Rgb> table;
  for (int i = 0; i < n; ++i) table.push_back({0, 0, static_cast<uint8_t>(i)});
  return table;
}

// A ramp of n colours whose entry i is (i, 255 - i, i / 2).
inline std::vector<Rgb> RampTable(int n) {
  std::vector<Rgb> table;
  for (int i = 0; i < n; ++i) {
    table.push_back(
        {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
  }
  return table;
}

}  // namespace picture_test
