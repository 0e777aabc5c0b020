#pragma once
// Which file may include which: the layers player/ above anigif/ above
// platform/ (tools/ beside player/, above anigif/), the rooms of player/
// (app above window above the rest; the viewer's state, desktop/, standing
// alone), and the parts of a layer that stay free of the toolkit.
#include <string>
#include <string_view>
#include <vector>

namespace layering {

// Files under `in`, but not under any of `notIn`, never include a path that
// begins with one of `banned` unless it also begins with one of `allowed`.
// All paths are from the source folder; an angle-bracket name is matched as
// written (<gtk/gtk.h> is "gtk/gtk.h").
struct IncludeRule {
  std::string_view name;  // names the test that checks the rule
  std::string_view why;   // the rule in words, for the failure message
  std::string_view in;
  std::vector<std::string_view> notIn;
  std::vector<std::string_view> banned;
  std::vector<std::string_view> allowed;
};

const std::vector<IncludeRule>& ProjectRules();

// Whether the rule governs the file (a path from the source folder).
bool Governs(const IncludeRule& rule, std::string_view file);
// Whether the file including target (a path from the source folder, or an
// angle-bracket name) breaks the rule.
bool Breaks(const IncludeRule& rule, std::string_view file, std::string_view target);
// The names of the rules that the include breaks, in table order.
std::vector<std::string> BrokenRules(const std::vector<IncludeRule>& rules, std::string_view file,
                                     std::string_view target);

}  // namespace layering
