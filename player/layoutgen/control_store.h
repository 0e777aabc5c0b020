#pragma once
// ucAniGIF1's stored properties, filled the way a form designer fills them:
// the control runs on a host in design mode, its AnimatedGIF property is given
// the logo as a picture, and its write handler puts its properties into a store.
#include <cstdint>
#include <vector>

namespace layoutgen {

// The serialised property store. Raises std::runtime_error when the logo is no
// picture the loader accepts.
std::vector<uint8_t> DesignTimeStore(const std::vector<uint8_t>& gif, int widthPx, int heightPx);

}  // namespace layoutgen
