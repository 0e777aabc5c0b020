#pragma once
// A typed value of the host's property store, and the host's conversions from
// it (which raise type mismatch, 13, or overflow, 6, as the host does).
#include <cstdint>
#include <string>
#include <variant>

#include "platform/base/safe_array.h"
#include "platform/picture/picture.h"

namespace store {

struct Empty {
  bool operator==(const Empty&) const = default;
};
// A colour value (0x00BBGGRR, or 0x80000000 + n for system colour n).
struct Color {
  uint32_t value = 0;
  bool operator==(const Color&) const = default;
};

// Alternatives in a fixed order: the serialised form stores the index.
using Variant = std::variant<Empty, bool, int16_t, int32_t, Color, std::string, vb::ByteArray,
                             picture::PicturePtr>;

enum class VarType : uint8_t {
  Empty = 0,
  Boolean = 1,
  Integer = 2,  // 16-bit
  Long = 3,     // 32-bit
  Color = 4,
  String = 5,
  ByteArray = 6,
  Picture = 7,
};
inline VarType TypeOf(const Variant& v) {
  return static_cast<VarType>(v.index());
}

// Compared by value across the numeric types (a 16-bit 0 equals a 32-bit 0, false
// equals 0 and true -1, a colour is its 32-bit value); Empty equals 0, "" and no
// picture. Texts, byte arrays (bounds and bytes) and pictures (the same object or
// the same source bytes) equal only their own kind.
bool ValuesEqual(const Variant& a, const Variant& b);

// Conversions: numbers across widths (out of range: overflow, 6); a text holding a
// decimal number converts to a number (fractions round to nearest, ties to even),
// "True"/"False" to a boolean; Empty gives 0, false, "" and no picture; anything
// else is a type mismatch (13).
bool CBool(const Variant& v);
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
uint32_t CColor(const Variant& v);
std::string CStr(const Variant& v);
vb::ByteArray CByteArray(const Variant& v);
vb::ByteArray CByteArray(Variant&& v);  // moves the array out of a temporary value
picture::PicturePtr CPicture(const Variant& v);

}  // namespace store
