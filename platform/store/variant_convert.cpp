// The host's conversions from a store value. Numbers convert across widths and
// overflow (6) when out of range; fractions from text round to the nearest
// integer, ties to even; conversions that make no sense are a type mismatch (13).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/base/runtime_error.h"
#include "platform/store/key_compare.h"
#include "platform/store/numeric_text.h"
#include "platform/store/variant.h"

namespace store {

namespace {

double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double diff = x - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

bool TextEqualsWord(const std::string& text, std::string_view word) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return KeysEqual(std::string_view(text).substr(b, e - b), word);
}

// Any numeric value, or a text holding a number, as a whole number in range.
int64_t WholeNumber(const Variant& v, int64_t lowest, int64_t highest) {
  int64_t n = 0;
  switch (TypeOf(v)) {
    case VarType::Empty:
      n = 0;
      break;
    case VarType::Boolean:
      n = std::get<bool>(v) ? -1 : 0;
      break;
    case VarType::Integer:
      n = std::get<int16_t>(v);
      break;
    case VarType::Long:
      n = std::get<int32_t>(v);
      break;
    case VarType::Color:
      n = static_cast<int32_t>(std::get<Color>(v).value);
      break;
    case VarType::String: {
      const auto parsed = ParseNumericText(std::get<std::string>(v));
      if (!parsed) vb::RaiseTypeMismatch();
      const double r = RoundHalfEven(*parsed);
      // Checked in double before the cast, which would be undefined out of range.
      if (!(r >= static_cast<double>(lowest) && r <= static_cast<double>(highest))) {
        vb::RaiseOverflow();
      }
      return static_cast<int64_t>(r);
    }
    default:
      vb::RaiseTypeMismatch();
  }
  if (n < lowest || n > highest) vb::RaiseOverflow();
  return n;
}

}  // namespace

bool CBool(const Variant& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (TextEqualsWord(*s, "true")) return true;
    if (TextEqualsWord(*s, "false")) return false;
    const auto parsed = ParseNumericText(*s);
    if (!parsed) vb::RaiseTypeMismatch();
    return *parsed != 0.0;
  }
  return WholeNumber(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()) !=
         0;
}

int16_t CInt(const Variant& v) {
  return static_cast<int16_t>(
      WholeNumber(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t CLng(const Variant& v) {
  return static_cast<int32_t>(
      WholeNumber(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint32_t CColor(const Variant& v) {
  if (const auto* c = std::get_if<Color>(&v)) return c->value;
  // A colour is a 32-bit value: negative numbers are the system-colour range.
  return static_cast<uint32_t>(CLng(v));
}

std::string CStr(const Variant& v) {
  switch (TypeOf(v)) {
    case VarType::Empty:
      return "";
    case VarType::Boolean:
      return std::get<bool>(v) ? "True" : "False";
    case VarType::Integer:
      return std::to_string(std::get<int16_t>(v));
    case VarType::Long:
      return std::to_string(std::get<int32_t>(v));
    case VarType::Color:
      return std::to_string(static_cast<int32_t>(std::get<Color>(v).value));
    case VarType::String:
      return std::get<std::string>(v);
    default:
      vb::RaiseTypeMismatch();
  }
}

vb::ByteArray CByteArray(const Variant& v) {
  if (const auto* a = std::get_if<vb::ByteArray>(&v)) return *a;
  vb::RaiseTypeMismatch();
}

vb::ByteArray CByteArray(Variant&& v) {
  if (auto* a = std::get_if<vb::ByteArray>(&v)) return std::move(*a);
  vb::RaiseTypeMismatch();
}

picture::PicturePtr CPicture(const Variant& v) {
  if (const auto* p = std::get_if<picture::PicturePtr>(&v)) return *p;
  if (TypeOf(v) == VarType::Empty) return nullptr;
  vb::RaiseTypeMismatch();
}

}  // namespace store
