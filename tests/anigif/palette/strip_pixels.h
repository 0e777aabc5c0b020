#pragma once
// Reads a built frame's colour indexes back out of the control's frame strip,
// top row first, as the painter and the export see them.
#include <cstdint>
#include <vector>

#include "anigif/surface/ucAniGIF.h"
#include "platform/gdi/gdi.h"

namespace palette_test {

inline std::vector<uint8_t> StripFramePixels(const anigif::ucAniGIF& control, int32_t k) {
  gdi::DibView view;
  if (!gdi::GetDibView(control.Strip().Bitmap, &view)) return {};
  const anigif::GifFrame& f = control.FrameTable()(k);
  std::vector<uint8_t> out;
  for (int y = 0; y < f.Height; ++y) {
    const int stripRow = f.StripY + y;
    const int memRow = view.topDown ? stripRow : view.height - 1 - stripRow;
    const uint8_t* row = view.bits + static_cast<size_t>(memRow) * view.stride;
    out.insert(out.end(), row + f.Offset, row + f.Offset + f.Width);
  }
  return out;
}

}  // namespace palette_test
