#pragma once
// The text form description of the stored layout: one [form NAME] section with
// the window's settings, then one [control NAME] or [control NAME(INDEX)]
// section per control, from the front of the stacking order to the back.
// Lines are `key = value`; a value is an integer, a 0x hex number, a list of
// integers, a word, @resource (an entry of the resource file) or a quoted text
// with \" and \\ escapes. Lengths are twips. '#' starts a comment line.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace player {

class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Settings {
  std::vector<std::pair<std::string, std::string>> entries;  // in order, values as written

  std::optional<std::string> Find(std::string_view key) const;
  // Typed reads; each raises LayoutError naming the key when it is missing or malformed.
  std::string Text(std::string_view key) const;  // a quoted value, unescaped
  std::string Word(std::string_view key) const;  // an unquoted value as written
  int32_t Integer(std::string_view key) const;
  uint32_t Color(std::string_view key) const;
  std::vector<int32_t> Integers(std::string_view key, size_t count) const;
  void Set(std::string key, std::string rawValue);
};

struct ControlSpec {
  std::string name;
  int index = -1;  // element of a control array, -1 when the control is no array element
  std::string kind;
  int32_t left = 0, top = 0, width = 0, height = 0;  // twips
  Settings settings;                                 // everything but kind and rect

  std::string DisplayName() const;  // "Image2(1)"
};

struct FormSpec {
  std::string name;
  Settings settings;
  std::vector<ControlSpec> controls;  // front to back

  const ControlSpec* Find(std::string_view name, int index = -1) const;
};

FormSpec ParseFormDescription(std::string_view text);
std::string WriteFormDescription(const FormSpec& form);

// A text value as written: quoted, with quotes and backslashes escaped. Raises
// LayoutError for a line break, which the line-based format cannot hold.
std::string QuoteText(std::string_view text);

}  // namespace player
