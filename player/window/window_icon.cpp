/*
 * Turns an icon's packed 32-bit pixels into a new pixbuf, reordering each pixel into the R, G, B,
 * A bytes GdkPixbuf stores.
 */
#include "player/window/window_icon.h"

namespace player {

GdkPixbuf* IconPixbuf(const IconImage& icon) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height);
  if (pixbuf == nullptr) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  const std::vector<uint32_t> argb = icon.Argb();
  for (int y = 0; y < icon.height; ++y) {
    // Rows may carry padding at their end, so each one is found by the stride and not by width *
    // 4.
    guchar* row = out + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < icon.width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y * icon.width + x)];
      row[x * 4 + 0] = static_cast<guchar>(p >> 16);
      row[x * 4 + 1] = static_cast<guchar>(p >> 8);
      row[x * 4 + 2] = static_cast<guchar>(p);
      row[x * 4 + 3] = static_cast<guchar>(p >> 24);
    }
  }
  return pixbuf;
}

}  // namespace player
