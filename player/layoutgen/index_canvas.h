#pragma once
// An 8-bit picture of palette indexes with the few drawing operations the
// generated skin, icon and logo need. Everything is clipped to the picture.
#include <cstdint>
#include <string_view>
#include <vector>

namespace layoutgen {

class IndexCanvas {
 public:
  IndexCanvas(int width, int height, uint8_t fill);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint8_t At(int x, int y) const;
  void Set(int x, int y, uint8_t index);

  void FillRect(int x, int y, int w, int h, uint8_t index);
  // Rows of the rectangle step through the indexes first..last (a vertical gradient).
  void GradientRect(int x, int y, int w, int h, uint8_t first, uint8_t last);
  // A rectangle whose corners are cut by circles of the given radius.
  void FillRoundRect(int x, int y, int w, int h, int radius, uint8_t index);
  void FrameRect(int x, int y, int w, int h, int thickness, uint8_t index);
  void FillDisc(int cx, int cy, int radius, uint8_t index);
  // A ring between two radii, limited to the angles [fromDeg, toDeg] (0 = right,
  // counter-clockwise).
  void FillArc(int cx, int cy, int inner, int outer, double fromDeg, double toDeg, uint8_t index);
  void Line(int x0, int y0, int x1, int y1, int thickness, uint8_t index);
  // Text in the 5x7 pixel font, each font pixel drawn as a scale x scale block.
  void Text(int x, int y, int scale, std::string_view text, uint8_t index);

  // The rectangle as a picture of its own.
  IndexCanvas Crop(int x, int y, int w, int h) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// The width of a text in the pixel font at a scale.
int TextWidth(std::string_view text, int scale);

}  // namespace layoutgen
