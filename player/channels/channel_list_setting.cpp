/*
 * Works out the channel-list address in two steps: ProcessChannelListSources gathers the
 * environment and the configuration text, and ChannelListAddress picks from them without touching
 * the system. A full address from either source beats any host, and within each kind the
 * environment beats the file.
 */
#include "player/channels/channel_list_setting.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace player {

namespace {
// Bigger files are no configuration of ours; they are not read.
constexpr gsize kMaxConfigBytes = 64 * 1024;

// Carriage returns go too, so a file with CRLF line ends reads the same.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<std::string> NonEmpty(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
}  // namespace

std::optional<std::string> ConfigValue(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = Trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != key) continue;
    const std::string_view value = Trim(line.substr(equals + 1));
    // A later empty line undoes an earlier value: "url=a" followed by "url=" gives nothing.
    found = value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  return found;
}

std::string ChannelListAddress(const ChannelListSources& sources) {
  if (auto url = NonEmpty(sources.urlVariable)) return *url;
  if (sources.configText) {
    if (auto url = ConfigValue(*sources.configText, "url")) return *url;
  }
  std::string host = kDefaultChannelListHost;
  if (auto h = NonEmpty(sources.hostVariable)) {
    host = *h;
  } else if (sources.configText) {
    if (auto fromFile = ConfigValue(*sources.configText, "host")) host = *fromFile;
  }
  return "http://" + host + kChannelListPath;
}

ChannelListSources ProcessChannelListSources() {
  ChannelListSources sources;
  sources.urlVariable = Environment("VELMORA_CHANNEL_LIST_URL");
  sources.hostVariable = Environment("VELMORA_CHANNEL_LIST_HOST");
  gchar* path = g_build_filename(g_get_user_config_dir(), "velmora", "velmora.conf", nullptr);
  gchar* contents = nullptr;
  gsize length = 0;
  GStatBuf st;
  // The type and size are checked before opening, so a directory, a pipe that could block or an
  // oversized file is never read.
  if (g_stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<gsize>(st.st_size) <= kMaxConfigBytes &&
      g_file_get_contents(path, &contents, &length, nullptr)) {
    sources.configText = std::string(contents, length);
  }
  // Still null when a check above failed, which g_free accepts.
  g_free(contents);
  g_free(path);
  return sources;
}

}  // namespace player
