#pragma once
// The control's type information as a designer reads it: every property with
// its type, setter argument, default, accepted values, change notice, stored key
// and description; every method and event with its arguments and description.
#include <span>
#include <string_view>

namespace anigif {

struct PropertyInfo {
  std::string_view Name;
  std::string_view Type;
  std::string_view Access;  // "read", "read, write"
  std::string_view SetterArgument;
  std::string_view Default;
  std::string_view Accepted;
  std::string_view ChangeNotice;  // empty: none
  std::string_view StoredKey;     // empty: not stored
  std::string_view Description;
};

struct MethodInfo {
  std::string_view Name;
  std::string_view Arguments;
  std::string_view Result;
  std::string_view Description;
};

struct EventInfo {
  std::string_view Name;
  std::string_view Arguments;
  std::string_view Description;
};

// In the order of the control's interface.
std::span<const PropertyInfo> PropertyTable();
std::span<const MethodInfo> MethodTable();
std::span<const EventInfo> EventTable();
const PropertyInfo* FindProperty(std::string_view name);

}  // namespace anigif
