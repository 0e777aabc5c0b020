#pragma once
// The window icon of the stored layout as a GDK picture.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "player/layout/icon_file.h"

namespace player {

// A new picture (the caller unrefs it).
GdkPixbuf* IconPixbuf(const IconImage& icon);

}  // namespace player
