/*
 * Carries out the narrow and wide file calls on POSIX descriptors: either kind of name ends up as
 * a UTF-8 path, and attributes, opening, size, seeking, reading and closing share one set of
 * helpers. A handle is the descriptor itself and is valid only while it is in g_open, so opening
 * adds it and the later calls look it up first. g_counts tallies the calls that take a name and
 * mirrors the size of g_open. Both globals are unlocked, so calls must not overlap on several
 * threads.
 */
#include "platform/file/file_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace file {

namespace {

CallCounts g_counts;
std::set<HANDLE> g_open;

DWORD AttributesOf(const std::string& path) {
  struct stat st {};
  // An empty path and a failed stat give the same value; stat follows symbolic links, so a link to
  // a directory counts as a directory.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

HANDLE OpenForReading(const std::string& path, DWORD access, DWORD disposition) {
  if (access != GENERIC_READ || disposition != OPEN_EXISTING || path.empty()) {
    return INVALID_HANDLE_VALUE;
  }
  // Without O_NONBLOCK, opening a FIFO would wait for a writer forever; only
  // regular files are handed out, so the flag changes nothing for them.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st {};
  // Testing the descriptor and not the path ties the check to the very file that was opened. A
  // directory can be opened read-only too, so it is turned away here, and closed because it never
  // enters g_open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  g_open.insert(fd);
  g_counts.openHandles = static_cast<int>(g_open.size());
  return fd;
}

// Keeps a number that OpenForReading did not hand out, such as 0 for standard input, away from the
// system calls.
bool Known(HANDLE h) {
  return g_open.count(h) != 0;
}

}  // namespace

DWORD GetFileAttributesA(const std::string& name) {
  ++g_counts.narrow;
  return AttributesOf(name);
}

DWORD GetFileAttributesW(const std::u16string& name) {
  ++g_counts.wide;
  return AttributesOf(Utf16ToUtf8(name));
}

HANDLE CreateFileA(const std::string& name, DWORD access, DWORD, void*, DWORD disposition, DWORD,
                   HANDLE) {
  ++g_counts.narrow;
  return OpenForReading(name, access, disposition);
}

HANDLE CreateFileW(const std::u16string& name, DWORD access, DWORD, void*, DWORD disposition, DWORD,
                   HANDLE) {
  ++g_counts.wide;
  return OpenForReading(Utf16ToUtf8(name), access, disposition);
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
  if (!Known(handle)) return 0xFFFFFFFF;
  struct stat st {};
  if (::fstat(static_cast<int>(handle), &st) != 0) return 0xFFFFFFFF;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD SetFilePointer(HANDLE handle, int32_t distance, int32_t* high, DWORD method) {
  if (!Known(handle) || method != FILE_BEGIN) return 0xFFFFFFFF;
  // The distance is the unsigned low half of a 64-bit offset: distance 5 with *high 1 seeks to
  // 4294967301. A negative *high makes the offset negative, which lseek refuses.
  int64_t offset = static_cast<uint32_t>(distance);
  if (high) offset |= static_cast<int64_t>(*high) << 32;
  if (::lseek(static_cast<int>(handle), offset, SEEK_SET) < 0) return 0xFFFFFFFF;
  return static_cast<DWORD>(offset & 0xFFFFFFFF);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*) {
  if (read) *read = 0;
  if (!Known(handle) || (!buffer && toRead != 0)) return 0;
  DWORD total = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // One read may return less than asked, so the loop runs until the request is met or the file
  // ends. The end of the file is a success with a short count; an error leaves *read at 0 even if
  // earlier passes filled part of the buffer.
  while (total < toRead) {
    ssize_t got = ::read(static_cast<int>(handle), out + total, toRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 0;
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read) *read = total;
  return 1;
}

BOOL CloseHandle(HANDLE handle) {
  if (!Known(handle)) return 0;
  g_open.erase(handle);
  g_counts.openHandles = static_cast<int>(g_open.size());
  return ::close(static_cast<int>(handle)) == 0;
}

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
    }
    for (size_t k = 1; k < len; ++k) {
      // A byte that is not a continuation (10xxxxxx) cuts the sequence short before it: E2 82 41
      // gives one U+FFFD for the first two bytes, and 41 is then read afresh as "A".
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        len = k;
        break;
      }
    }
    i += len;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 leaves 0xF600 here, which splits into the surrogates D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // A high surrogate followed by a low one is joined into one code point and uses up both units;
    // a half on its own becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

CallCounts GetCallCounts() {
  return g_counts;
}
void ResetCallCounts() {
  // Open handles outlive a reset, so their count must still match g_open.
  const int open = g_counts.openHandles;
  g_counts = CallCounts{};
  g_counts.openHandles = open;
}

}  // namespace file
