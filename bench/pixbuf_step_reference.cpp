// The memory reference for the whole-process `anigif info` benchmark: a
// program that steps once through every frame of FILE with gdk-pixbuf's
// animation loader (its iterator advanced by each frame's delay), fetches each
// composed frame and reads one byte of each row, and prints a checksum. The
// loader tells no frame count, so the caller gives it.
//   pixbuf_step_reference FILE FRAMES
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int frames = argc == 3 ? std::atoi(argv[2]) : 0;
  if (frames < 1) {
    std::fprintf(stderr, "usage: pixbuf_step_reference FILE FRAMES\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_file(argv[1], &error);
  if (animation == nullptr) {
    std::fprintf(stderr, "pixbuf_step_reference: %s\n", error ? error->message : "no animation");
    if (error) g_error_free(error);
    return 1;
  }
  // The iterator's interface takes the deprecated GTimeVal.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GTimeVal now{1000, 0};
  GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &now);
  uint32_t checksum = 0;
  for (int k = 0; k < frames; ++k) {
    if (k > 0) {
      const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
      if (delay < 0) break;  // a still image: nothing to step to
      g_time_val_add(&now, static_cast<glong>(delay) * 1000);
      gdk_pixbuf_animation_iter_advance(iter, &now);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) checksum += pixels[y * stride];
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  std::printf("{\"checksum\":%u}\n", checksum);
  g_object_unref(iter);
  g_object_unref(animation);
  return 0;
}
