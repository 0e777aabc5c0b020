#pragma once
// The control's pointer shapes (0 default .. 15 size-all, 99 custom icon) as
// cursor names of the desktop's cursor theme.
#include <cstdint>

namespace gtkhost {

inline constexpr int16_t kPointerCustom = 99;

bool IsPointerShape(int16_t pointer);
// The theme name for a shape; nullptr for the default (the parent's cursor) and custom.
const char* CursorName(int16_t pointer);

}  // namespace gtkhost
