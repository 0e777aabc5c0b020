#pragma once
// Store keys compare without regard to ASCII letter case; other bytes (UTF-8
// sequences included) must match exactly.
#include <string>
#include <string_view>

namespace store {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool KeysEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The form under which two keys that compare equal are the same string.
inline std::string FoldedKey(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

}  // namespace store
