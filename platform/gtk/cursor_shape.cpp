/*
 * Checks pointer shape numbers and translates them to cursor names through one table, whose length
 * also sets the range both functions accept.
 */
#include "platform/gtk/cursor_shape.h"

#include <array>
#include <cstddef>

namespace gtkhost {

namespace {
// Index = shape number 0..15.
constexpr std::array<const char*, 16> kNames = {
    nullptr,       "default",   "crosshair",   "text",       "default",  "move",
    "nesw-resize", "ns-resize", "nwse-resize", "ew-resize",  "n-resize", "wait",
    "not-allowed", "progress",  "help",        "all-scroll",
};
}  // namespace

bool IsPointerShape(int16_t pointer) {
  return (pointer >= 0 && pointer < static_cast<int16_t>(kNames.size())) ||
         pointer == kPointerCustom;
}

const char* CursorName(int16_t pointer) {
  // The custom shape, 99, also ends here: it is valid but has no name.
  if (pointer < 0 || pointer >= static_cast<int16_t>(kNames.size())) return nullptr;
  return kNames[static_cast<size_t>(pointer)];
}

}  // namespace gtkhost
