#pragma once
// The narrow and wide file functions the control's file loader calls. The
// narrow code page is UTF-8, so a narrow name is UTF-8 bytes and a wide name is
// UTF-16; both open the same file. Calls are counted per flavour for tests.
#include <cstdint>
#include <string>

namespace file {

using DWORD = uint32_t;
using HANDLE = intptr_t;
using BOOL = int;

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

DWORD GetFileAttributesA(const std::string& name);
DWORD GetFileAttributesW(const std::u16string& name);
// Opens for reading only; other access or disposition values are refused.
HANDLE CreateFileA(const std::string& name, DWORD access, DWORD share, void* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(const std::u16string& name, DWORD access, DWORD share, void* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Low 32 bits of the size; the high part goes to *high when given. 0xFFFFFFFF on failure.
DWORD GetFileSize(HANDLE handle, DWORD* high);
DWORD SetFilePointer(HANDLE handle, int32_t distance, int32_t* high, DWORD method);
BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL CloseHandle(HANDLE handle);

// UTF-8 <-> UTF-16 for file names (invalid UTF-8 bytes become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);

struct CallCounts {
  int narrow = 0;  // GetFileAttributesA + CreateFileA
  int wide = 0;    // GetFileAttributesW + CreateFileW
  int openHandles = 0;
};
CallCounts GetCallCounts();
void ResetCallCounts();

}  // namespace file
