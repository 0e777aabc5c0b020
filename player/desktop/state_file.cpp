/*
 * Moves the viewer's record between memory and its file, leaving the text format to
 * ParseViewerState and FormatViewerState. Load passes one `why` first to ReadWhole and then to the
 * parser, so a failed read and damaged content end in the same single report. Save formats the
 * whole record each time and lets GLib replace the file. Only the path is kept between calls.
 */
#include "player/desktop/state_file.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace player {

namespace {

// A descriptor closed on every path out.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  // Two copies would close the same descriptor number twice, and the second close could hit a file
  // opened in between.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string ErrnoText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The file's text, or nullopt with `why` set (left empty when there is no
// file). The file is opened before it is looked at, so that what is checked
// is what is read; O_NONBLOCK keeps a FIFO from stalling the start.
std::optional<std::string> ReadWhole(const std::string& path, std::string& why) {
  const OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.fd() < 0) {
    // Only ENOENT stays silent, which covers a missing folder as well as a missing file, so a
    // first start reports nothing.
    if (errno != ENOENT) why = ErrnoText("cannot be opened", errno);
    return std::nullopt;
  }
  struct stat st;
  if (fstat(file.fd(), &st) != 0) {
    why = ErrnoText("cannot be examined", errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  // One byte more than allowed tells a file that is too big.
  std::string text(kMaxStateBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = read(file.fd(), text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = ErrnoText("cannot be read", errno);
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // The limit is 65536 bytes and the buffer 65537: a file of exactly 65536 stops at end of file
  // and passes, one byte more fills the buffer and is refused.
  if (filled > kMaxStateBytes) {
    why = "larger than " + std::to_string(kMaxStateBytes / 1024) + " KiB";
    return std::nullopt;
  }
  text.resize(filled);
  return text;
}

}  // namespace

StateFile::StateFile(std::string path) : path_(std::move(path)) {}

std::string StateFile::DefaultPath() {
  gchar* path = g_build_filename(g_get_user_state_dir(), "velmora", "state", nullptr);
  std::string text(path);
  g_free(path);
  return text;
}

ViewerState StateFile::Load() {
  std::string why;
  ViewerState state;
  if (const std::optional<std::string> text = ReadWhole(path_, why)) {
    state = ParseViewerState(*text, &why);
  }
  if (!why.empty()) {
    std::fprintf(stderr, "velmora: the state file %s is damaged (%s); starting afresh\n",
                 path_.c_str(), why.c_str());
  }
  return state;
}

bool StateFile::Save(const ViewerState& state) {
  std::string why;
  gchar* folder = g_path_get_dirname(path_.c_str());
  // Succeeds too when the folder is already there. From here on an empty `why` means success, so
  // each failure has to put some text in it.
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    why = ErrnoText("its folder cannot be made", errno);
  } else {
    const std::string text = FormatViewerState(state);
    GError* error = nullptr;
    if (!g_file_set_contents_full(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  static_cast<GFileSetContentsFlags>(
                                      G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                                  0600, &error)) {
      why = error->message;
      g_error_free(error);
    }
  }
  g_free(folder);
  if (why.empty()) return true;
  std::fprintf(stderr, "velmora: cannot save the state file %s (%s)\n", path_.c_str(), why.c_str());
  return false;
}

}  // namespace player
