#pragma once
// The player window's layout as a form designer would store it: the form's
// settings and its controls from the front of the stacking order to the back,
// positions in twips, pictures and property stores in the resource file.
#include "player/layout/form_description.h"
#include "player/layout/resource_file.h"

namespace layoutgen {

struct StoredLayout {
  player::FormSpec form;
  player::ResourceWriter resources;
};

// Draws the pictures and fills ucAniGIF1's store through the control.
StoredLayout BuildForm1Layout();

}  // namespace layoutgen
