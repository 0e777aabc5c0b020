#pragma once
// The solid background behind transparent frames.
#include <cstdint>

#include "anigif/render/placement.h"
#include "platform/gdi/gdi.h"

namespace anigif {

// A colour >= 0 is 0x00BBGGRR as it stands; a negative one names the system
// colour whose index is its low 8 bits.
gdi::COLORREF BackgroundColorRef(int32_t SolidBkgColor);

// Fills the rectangle with a brush of the colour made for the fill and deleted
// right after it: the painter keeps no drawing object between paints.
void FillBackground(gdi::HDC T, int32_t SolidBkgColor, const DrawRect& r);

}  // namespace anigif
