/*
 * Reads the line-based layout text into a FormSpec and writes one back as text. The parser checks
 * structure, names and quoting but keeps setting values as raw text; the typed reads of Settings
 * interpret them later, so a bad number in an ordinary setting shows up only when it is read. Kind
 * and rect are the exception: FinishControl moves them into the control's own fields once its
 * section is complete. Malformed input ends in a LayoutError, naming the line where the parser
 * knows it and the key where a typed read fails.
 */
#include "player/layout/form_description.h"

#include <charconv>
#include <limits>

namespace player {

namespace {

// '\r' counts as blank, so text with CRLF line ends parses like text with plain newlines.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw LayoutError("form description, line " + std::to_string(line) + ": " + what);
}

[[noreturn]] void FailKey(std::string_view key, const std::string& what) {
  throw LayoutError("form description: setting '" + std::string(key) + "' " + what);
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// An integer in decimal (with an optional sign) or 0x hex; the whole text must be used.
std::optional<int64_t> ParseNumber(std::string_view s) {
  int64_t value = 0;
  int base = 10;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // from_chars does not know the 0x prefix, so it is removed here. A bare "0x" is too short for
  // this branch and fails as decimal because the x is left over.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // Without the end test "12px" would pass as 12.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

// Unescapes a quoted value; nullopt for one that is not a well-formed quoted text.
std::optional<std::string> Unquote(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\\') {
      // A backslash right before the last quote escapes that quote, which leaves the text without
      // an end.
      if (i + 2 >= raw.size()) return std::nullopt;
      c = raw[++i];
      if (c != '\\' && c != '"') return std::nullopt;
    } else if (c == '"') {
      return std::nullopt;
    }
    out.push_back(c);
  }
  return out;
}

// "Name" or "Name(3)".
void ParseControlName(std::string_view s, size_t line, ControlSpec& control) {
  // For "Image2(1)" open is 6 and the size 9, so the name is the first 6 characters and the index
  // the 9 - 6 - 2 = 1 character after the parenthesis. Without a parenthesis the index stays -1,
  // the mark of a control outside any array.
  const auto open = s.find('(');
  if (open == std::string_view::npos) {
    if (!IsName(s)) Fail(line, "bad control name '" + std::string(s) + "'");
    control.name = std::string(s);
    return;
  }
  if (s.back() != ')') Fail(line, "bad control index in '" + std::string(s) + "'");
  const std::string_view name = s.substr(0, open);
  const auto index = ParseNumber(s.substr(open + 1, s.size() - open - 2));
  if (!IsName(name) || !index || *index < 0 || *index > std::numeric_limits<int16_t>::max()) {
    Fail(line, "bad control name '" + std::string(s) + "'");
  }
  control.name = std::string(name);
  control.index = static_cast<int>(*index);
}

// Runs only when the section's lines are all in, since kind and rect may stand anywhere among
// them. The line passed is that of the section's header, as something missing has no line of its
// own.
void FinishControl(ControlSpec& control, size_t line) {
  const auto kind = control.settings.Find("kind");
  const auto rect = control.settings.Find("rect");
  if (!kind || !IsName(*kind)) Fail(line, control.DisplayName() + " has no kind");
  if (!rect) Fail(line, control.DisplayName() + " has no rect");
  const std::vector<int32_t> r = control.settings.Integers("rect", 4);
  if (r[2] < 0 || r[3] < 0) Fail(line, control.DisplayName() + " has a negative size");
  control.kind = *kind;
  control.left = r[0];
  control.top = r[1];
  control.width = r[2];
  control.height = r[3];
  // Kind and rect now live in fields; left among the settings, WriteFormDescription would write
  // them twice and the parser would refuse the repeated key.
  std::erase_if(control.settings.entries,
                [](const auto& e) { return e.first == "kind" || e.first == "rect"; });
}

}  // namespace

// Gives a copy of the raw value, with quotes and escapes still in it.
std::optional<std::string> Settings::Find(std::string_view key) const {
  for (const auto& [k, v] : entries) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::string Settings::Text(std::string_view key) const {
  const auto raw = Find(key);
  if (!raw) FailKey(key, "is missing");
  auto text = Unquote(*raw);
  if (!text) FailKey(key, "is no quoted text");
  return *text;
}

std::string Settings::Word(std::string_view key) const {
  const auto raw = Find(key);
  if (!raw) FailKey(key, "is missing");
  return *raw;
}

// Hex goes by value, not by bit pattern: 0xFFFFFFFF is 4294967295 and is refused here, while Color
// accepts it.
int32_t Settings::Integer(std::string_view key) const {
  const auto raw = Find(key);
  if (!raw) FailKey(key, "is missing");
  const auto n = ParseNumber(*raw);
  if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) {
    FailKey(key, "is no 32-bit integer");
  }
  return static_cast<int32_t>(*n);
}

uint32_t Settings::Color(std::string_view key) const {
  const auto raw = Find(key);
  if (!raw) FailKey(key, "is missing");
  const auto n = ParseNumber(*raw);
  if (!n || *n < 0 || *n > std::numeric_limits<uint32_t>::max()) FailKey(key, "is no colour");
  return static_cast<uint32_t>(*n);
}

std::vector<int32_t> Settings::Integers(std::string_view key, size_t count) const {
  const auto raw = Find(key);
  if (!raw) FailKey(key, "is missing");
  std::vector<int32_t> values;
  std::string_view rest = *raw;
  // rest is a view into raw, which has to stay alive through the loop. Trimming on each round lets
  // several blanks separate two numbers; an empty value gives no numbers and then fails the count,
  // unless count is 0.
  while (!(rest = Trim(rest)).empty()) {
    const auto space = rest.find_first_of(" \t");
    const auto n = ParseNumber(rest.substr(0, space));
    if (!n || *n < std::numeric_limits<int32_t>::min() ||
        *n > std::numeric_limits<int32_t>::max()) {
      FailKey(key, "holds something that is no 32-bit integer");
    }
    values.push_back(static_cast<int32_t>(*n));
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space);
  }
  if (values.size() != count) FailKey(key, "needs " + std::to_string(count) + " integers");
  return values;
}

// A known key keeps its place in the order, a new one goes to the end. The value is stored
// unchecked in its written form, so a text has to go through QuoteText first.
void Settings::Set(std::string key, std::string rawValue) {
  for (auto& [k, v] : entries) {
    if (k == key) {
      v = std::move(rawValue);
      return;
    }
  }
  entries.emplace_back(std::move(key), std::move(rawValue));
}

std::string ControlSpec::DisplayName() const {
  return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

// Name and index must both match: with the default index -1, "Image2" does not find "Image2(1)".
// The pointer goes into the controls vector and is invalid once that grows.
const ControlSpec* FormSpec::Find(std::string_view controlName, int controlIndex) const {
  for (const auto& c : controls) {
    if (c.name == controlName && c.index == controlIndex) return &c;
  }
  return nullptr;
}

FormSpec ParseFormDescription(std::string_view text) {
  FormSpec form;
  enum class Section { None, Form, Control } section = Section::None;
  bool sawForm = false;
  size_t lineNo = 0;
  size_t sectionLine = 0;
  while (!text.empty()) {
    ++lineNo;
    const auto newline = text.find('\n');
    std::string_view line = Trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.empty() || line.front() == '#') continue;

    if (line.front() == '[') {
      if (line.back() != ']') Fail(lineNo, "unclosed section header");
      // The next header is what ends a control. This has to come before sectionLine is overwritten
      // below, or an error would name the new section's line.
      if (section == Section::Control) FinishControl(form.controls.back(), sectionLine);
      const std::string_view header = Trim(line.substr(1, line.size() - 2));
      const auto space = header.find(' ');
      const std::string_view what = header.substr(0, space);
      const std::string_view name =
          space == std::string_view::npos ? std::string_view{} : Trim(header.substr(space));
      sectionLine = lineNo;
      if (what == "form") {
        if (sawForm) Fail(lineNo, "a second form section");
        if (!IsName(name)) Fail(lineNo, "bad form name");
        form.name = std::string(name);
        sawForm = true;
        section = Section::Form;
      } else if (what == "control") {
        if (!sawForm) Fail(lineNo, "a control before the form section");
        ControlSpec control;
        ParseControlName(name, lineNo, control);
        // The name alone may repeat: Image2(0) and Image2(1) are different controls.
        if (form.Find(control.name, control.index) != nullptr) {
          Fail(lineNo, "control " + control.DisplayName() + " appears twice");
        }
        form.controls.push_back(std::move(control));
        section = Section::Control;
      } else {
        Fail(lineNo, "unknown section '" + std::string(what) + "'");
      }
      continue;
    }

    const auto equals = line.find('=');
    if (equals == std::string_view::npos) Fail(lineNo, "expected key = value");
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (!IsName(key)) Fail(lineNo, "bad key");
    // The quoting is checked here, though the value is stored raw, because the line number is
    // still known.
    if (!value.empty() && value.front() == '"' && !Unquote(value)) Fail(lineNo, "bad quoted text");
    if (section == Section::None) Fail(lineNo, "a setting outside any section");
    // Section::None was refused above and Section::Control is set only after a push_back, so
    // back() has an element.
    Settings& target = section == Section::Form ? form.settings : form.controls.back().settings;
    if (target.Find(key)) Fail(lineNo, "key '" + std::string(key) + "' appears twice");
    target.entries.emplace_back(std::string(key), std::string(value));
  }
  if (!sawForm) throw LayoutError("form description: no form section");
  // No header follows the last control, so it is finished here.
  if (section == Section::Control) FinishControl(form.controls.back(), sectionLine);
  return form;
}

// Reverses Unquote: a"b becomes "a\"b", and reading it with Settings::Text gives a"b again.
std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n' || c == '\r')
      throw LayoutError("form description: a text cannot hold a line break");
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Controls are written in vector order, which is the stacking order. Values go out as stored,
// while rect is rebuilt from the fields in decimal, so 0x10 comes back as 16; comment lines of a
// parsed text are not kept.
std::string WriteFormDescription(const FormSpec& form) {
  std::string out = "[form " + form.name + "]\n";
  for (const auto& [k, v] : form.settings.entries) out += k + " = " + v + "\n";
  for (const auto& c : form.controls) {
    out += "\n[control " + c.DisplayName() + "]\n";
    out += "kind = " + c.kind + "\n";
    out += "rect = " + std::to_string(c.left) + " " + std::to_string(c.top) + " " +
           std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
    for (const auto& [k, v] : c.settings.entries) out += k + " = " + v + "\n";
  }
  return out;
}

}  // namespace player
