/*
 * Draws simple shapes and pixel-font text as palette indexes into a row-major byte buffer. The
 * shapes come down to Set or FillRect, which discard what falls outside, so callers may pass
 * shapes that lie partly off the picture. Later calls overwrite earlier pixels without blending,
 * so the order of drawing decides what stays visible.
 */
#include "player/layoutgen/index_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/layoutgen/pixel_font.h"

namespace layoutgen {

// The buffer size uses the clamped members, which works because they are declared before pixels_;
// a negative size gives an empty picture.
IndexCanvas::IndexCanvas(int width, int height, uint8_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

uint8_t IndexCanvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void IndexCanvas::Set(int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = index;
}

void IndexCanvas::FillRect(int x, int y, int w, int h, uint8_t index) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, height_); ++yy) {
    for (int xx = std::max(x, 0); xx < std::min(x + w, width_); ++xx) Set(xx, yy, index);
  }
}

void IndexCanvas::GradientRect(int x, int y, int w, int h, uint8_t first, uint8_t last) {
  if (h <= 0) return;
  for (int row = 0; row < h; ++row) {
    // Dividing by h - 1 makes the last row hit last exactly, and a single row avoids 0 / 0. From
    // 120 to 70 over 15 rows, row 7 has t = 0.5 and index 95.
    const double t = h == 1 ? 0.0 : static_cast<double>(row) / (h - 1);
    const auto index = static_cast<uint8_t>(std::lround(first + (last - first) * t));
    FillRect(x, y + row, w, 1, index);
  }
}

void IndexCanvas::FillRoundRect(int x, int y, int w, int h, int radius, uint8_t index) {
  radius = std::clamp(radius, 0, std::min(w, h) / 2);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      // Distance from the nearest corner centre, for pixels inside a corner square.
      const int cx = xx < radius ? radius - 1 - xx : (xx >= w - radius ? xx - (w - radius) : -1);
      const int cy = yy < radius ? radius - 1 - yy : (yy >= h - radius ? yy - (h - radius) : -1);
      // Both are non-negative only inside a corner square. With radius 4 the outermost pixel has
      // cx = cy = 3, and 3.5² + 3.5² = 24.5 exceeds 16, so it is left out; one step inwards on
      // both axes gives 12.5 and is drawn.
      if (cx >= 0 && cy >= 0) {
        const double dx = cx + 0.5, dy = cy + 0.5;
        if (dx * dx + dy * dy > static_cast<double>(radius) * radius) continue;
      }
      Set(x + xx, y + yy, index);
    }
  }
}

void IndexCanvas::FrameRect(int x, int y, int w, int h, int thickness, uint8_t index) {
  FillRect(x, y, w, thickness, index);
  FillRect(x, y + h - thickness, w, thickness, index);
  FillRect(x, y, thickness, h, index);
  FillRect(x + w - thickness, y, thickness, h, index);
}

void IndexCanvas::FillDisc(int cx, int cy, int radius, uint8_t index) {
  FillArc(cx, cy, 0, radius, 0.0, 360.0, index);
}

void IndexCanvas::FillArc(int cx, int cy, int inner, int outer, double fromDeg, double toDeg,
                          uint8_t index) {
  for (int y = cy - outer; y <= cy + outer; ++y) {
    for (int x = cx - outer; x <= cx + outer; ++x) {
      const double dx = x - cx, dy = cy - y;  // y grows downwards on the picture
      const double d2 = dx * dx + dy * dy;
      if (d2 > static_cast<double>(outer) * outer || d2 < static_cast<double>(inner) * inner) {
        continue;
      }
      double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
      // atan2 yields -180 to 180, so -90 becomes 270. A range across 0, such as 350 to 10, matches
      // no angle and has to be drawn as two arcs.
      if (angle < 0) angle += 360.0;
      if (angle < fromDeg || angle > toDeg) continue;
      Set(x, y, index);
    }
  }
}

void IndexCanvas::Line(int x0, int y0, int x1, int y1, int thickness, uint8_t index) {
  // One step per pixel of the longer axis leaves no gaps; the minimum of 1 avoids dividing by zero
  // when both ends coincide.
  const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
  const int half = thickness / 2;
  for (int i = 0; i <= steps; ++i) {
    const int x = x0 + static_cast<int>(std::lround(static_cast<double>(x1 - x0) * i / steps));
    const int y = y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * i / steps));
    FillRect(x - half, y - half, thickness, thickness, index);
  }
}

void IndexCanvas::Text(int x, int y, int scale, std::string_view text, uint8_t index) {
  for (char c : text) {
    const auto rows = Glyph(c);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        // The leftmost font column is the highest of the kGlyphWidth bits, hence the reversed
        // shift.
        if (rows[static_cast<size_t>(gy)] & (1u << (kGlyphWidth - 1 - gx))) {
          FillRect(x + gx * scale, y + gy * scale, scale, scale, index);
        }
      }
    }
    x += kGlyphAdvance * scale;
  }
}

IndexCanvas IndexCanvas::Crop(int x, int y, int w, int h) const {
  IndexCanvas out(w, h, 0);
  for (int yy = 0; yy < h; ++yy) {
    // At gives 0 outside the source, so parts of the rectangle beyond the picture come out as
    // index 0.
    for (int xx = 0; xx < w; ++xx) out.Set(xx, yy, At(x + xx, y + yy));
  }
  return out;
}

int TextWidth(std::string_view text, int scale) {
  if (text.empty()) return 0;
  // The gap after the last glyph is not counted, which is why empty text needs its own case above:
  // it would come out negative if glyphs have a gap.
  return (static_cast<int>(text.size()) * kGlyphAdvance - (kGlyphAdvance - kGlyphWidth)) * scale;
}

}  // namespace layoutgen
