#pragma once
// A picture area of the window (the skin and the two click areas): it shows
// its picture, if any, with the picture's transparent pixels left to the
// window's background, and reports pointer motion and clicks in twips.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

#include "platform/gtk/dib_surface.h"
#include "platform/picture/picture.h"

namespace player {

class PictureArea {
 public:
  // No picture: an invisible area that still takes pointer input.
  PictureArea(int widthPx, int heightPx, picture::PicturePtr picture, uint32_t backColor);
  ~PictureArea();
  PictureArea(const PictureArea&) = delete;
  PictureArea& operator=(const PictureArea&) = delete;

  GtkWidget* widget() const { return box_; }

  // Button (1 left, 2 right, 4 middle), shift state, x and y in twips.
  std::function<void(int16_t, int16_t, float, float)> MouseMove;
  std::function<void()> Click;

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer self);

  GtkWidget* box_;
  gtkhost::DibSurface surface_;
  bool pressed_ = false;
};

}  // namespace player
