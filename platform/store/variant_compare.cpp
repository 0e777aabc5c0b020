// Value comparison of store values. Numbers compare by value whatever their
// width (bool true is -1, a colour is its 32-bit signed value, Empty is 0);
// Empty also equals the empty string and "no picture". Texts, byte arrays and
// pictures compare with their own kind only.
#include <cstdint>
#include <optional>

#include "platform/store/variant.h"

namespace store {

namespace {

std::optional<int64_t> NumericValue(const Variant& v) {
  switch (TypeOf(v)) {
    case VarType::Empty:
      return 0;
    case VarType::Boolean:
      return std::get<bool>(v) ? -1 : 0;
    case VarType::Integer:
      return std::get<int16_t>(v);
    case VarType::Long:
      return std::get<int32_t>(v);
    case VarType::Color:
      return static_cast<int32_t>(std::get<Color>(v).value);
    default:
      return std::nullopt;
  }
}

bool ArraysEqual(const vb::ByteArray& a, const vb::ByteArray& b) {
  if (a.HasStorage() != b.HasStorage() || a.Dimensions() != b.Dimensions()) return false;
  for (int d = 1; d <= a.Dimensions(); ++d) {
    if (a.Bound(d).Lower != b.Bound(d).Lower || a.Bound(d).Count != b.Bound(d).Count) return false;
  }
  return a.storage() == b.storage();
}

bool PicturesEqual(const picture::PicturePtr& a, const picture::PicturePtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->SourceBytes() == b->SourceBytes();
}

}  // namespace

bool ValuesEqual(const Variant& a, const Variant& b) {
  const VarType ta = TypeOf(a), tb = TypeOf(b);
  if (ta == VarType::Empty && tb == VarType::Empty) return true;

  const auto na = NumericValue(a), nb = NumericValue(b);
  if (na && nb) return *na == *nb;

  // Empty against a non-numeric kind: equal to that kind's "nothing".
  if (ta == VarType::Empty || tb == VarType::Empty) {
    const Variant& other = ta == VarType::Empty ? b : a;
    if (const auto* s = std::get_if<std::string>(&other)) return s->empty();
    if (const auto* p = std::get_if<picture::PicturePtr>(&other)) return *p == nullptr;
    return false;
  }

  if (ta != tb) return false;
  switch (ta) {
    case VarType::String:
      return std::get<std::string>(a) == std::get<std::string>(b);
    case VarType::ByteArray:
      return ArraysEqual(std::get<vb::ByteArray>(a), std::get<vb::ByteArray>(b));
    case VarType::Picture:
      return PicturesEqual(std::get<picture::PicturePtr>(a), std::get<picture::PicturePtr>(b));
    default:
      return false;  // numeric kinds were handled above
  }
}

}  // namespace store
