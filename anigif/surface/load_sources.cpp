// The three ways a host gives the control a GIF besides its stored properties:
// a file, a byte array, and a remote address downloaded by the host.
//
// A source that yields no new stream (missing, unreadable, empty or short
// file; an array without storage or of three or more dimensions; a download
// that fails its size or signature test or is cancelled) leaves the control
// and its GifBuffer exactly as they were and reports failure: a failed load
// never reloads or loses the GIF already held, which in a designer is what the
// next save writes and at run time what a pending deferred build still reads.
// A download's tests look at the bytes received, and its reported total is
// trusted only as far as those bytes go.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "anigif/render/stretch_rules.h"
#include "anigif/surface/ucAniGIF.h"
#include "platform/file/file_api.h"

namespace anigif {

namespace {

// Streams larger than this are refused before any byte is read.
constexpr uint64_t kMaxStreamBytes = uint64_t{256} << 20;
constexpr uint32_t kFileFlagsAndAttributes = 0xA7;
constexpr int64_t kMinRemoteBytes = 15;
constexpr const char* kRemotePropertyName = "remoteGIF";

bool ResizesAfterLoad(int32_t mode) {
  return mode == kStretchKeepAspect || mode == kStretchShrinkOnly || mode == kStretchNatural;
}

bool HasGifSignature(const uint8_t* bytes) {
  std::string sig(reinterpret_cast<const char*>(bytes), 6);
  for (auto& c : sig) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return sig == "gif89a" || sig == "gif87a";
}

// Reads a whole file through the narrow or wide functions. Returns false,
// touching nothing, when the file is missing, unreadable, empty, too large or
// reads short.
bool ReadWholeFile(const std::string& name, bool wide, vb::ByteArray& out) {
  const std::u16string wideName = wide ? file::Utf8ToUtf16(name) : std::u16string{};
  const file::DWORD attributes =
      wide ? file::GetFileAttributesW(wideName) : file::GetFileAttributesA(name);
  if (attributes == file::INVALID_FILE_ATTRIBUTES) return false;

  const file::HANDLE handle =
      wide ? file::CreateFileW(wideName, file::GENERIC_READ, file::FILE_SHARE_READ, nullptr,
                               file::OPEN_EXISTING, kFileFlagsAndAttributes, 0)
           : file::CreateFileA(name, file::GENERIC_READ, file::FILE_SHARE_READ, nullptr,
                               file::OPEN_EXISTING, kFileFlagsAndAttributes, 0);
  if (handle == file::INVALID_HANDLE_VALUE) return false;

  bool ok = false;
  file::DWORD high = 0;
  const file::DWORD size = file::GetFileSize(handle, &high);
  if (size != 0 && size != 0xFFFFFFFF && high == 0 && size <= kMaxStreamBytes) {
    if (file::SetFilePointer(handle, 0, nullptr, file::FILE_BEGIN) != 0xFFFFFFFF) {
      // A buffer that cannot be had skips the read; the handle is closed below either way.
      try {
        // Read straight into an array indexed from 1, so the stream is held once.
        vb::ByteArray bytes = vb::ByteArray::OneDim(1, static_cast<int32_t>(size));
        file::DWORD read = 0;
        if (file::ReadFile(handle, bytes.data(), size, &read, nullptr) && read == size) {
          out = std::move(bytes);
          ok = true;
        }
      } catch (const std::bad_alloc&) {
      }
    }
  }
  file::CloseHandle(handle);
  return ok;
}

}  // namespace

bool ucAniGIF::LoadThenResize() {
  // An event handler raised by the load may destroy the control; nothing of it
  // may be touched then.
  const std::weak_ptr<int> alive = lifeToken_;
  const bool loaded = LoadGifBuffer() != 0;
  if (alive.expired()) return loaded;
  if (loaded && ResizesAfterLoad(stretchMode_)) ResizeHandler();
  return loaded;
}

bool ucAniGIF::IsAnsiPath(const std::string& Path) const {
  // True when every character lies in U+0000..U+00FF (no UTF-16 unit with a high byte).
  for (char16_t unit : file::Utf8ToUtf16(Path)) {
    if ((unit >> 8) != 0) return false;
  }
  return true;
}

bool ucAniGIF::LoadAnimatedGIF_File(const std::string& FileName) {
  const bool wide = !IsAnsiPath(FileName);
  // The narrow code page is UTF-8: a Latin-1 name goes to the narrow functions as its UTF-8 bytes.
  if (!ReadWholeFile(FileName, wide, GifBuffer)) return false;
  return LoadThenResize();
}

bool ucAniGIF::LoadAnimatedGIF_Array(vb::ByteArray& Bytes) {
  if (!Bytes.HasStorage() || Bytes.Dimensions() > 2 || Bytes.Dimensions() < 1) return false;
  uint64_t n = static_cast<uint64_t>(Bytes.Bound(1).Count);
  if (Bytes.Dimensions() == 2) n *= static_cast<uint64_t>(Bytes.Bound(2).Count);
  // The element count must fit the 32-bit size of a byte array; a larger one is
  // the overflow error, and an empty one cannot be sized 1..0.
  if (n == 0 || n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      n > kMaxStreamBytes || n > Bytes.size()) {
    return false;
  }
  GifBuffer = vb::ByteArray::FromBytes(1, Bytes.data(), static_cast<size_t>(n));
  return LoadThenResize();
}

void ucAniGIF::LoadAnimatedGIF_Remote(const std::string& RemotePath) {
  if (RemotePath.empty()) return;
  try {
    host_.AsyncRead(RemotePath, host::AsyncReadType::ByteArray, kRemotePropertyName,
                    host::vbAsyncReadGetFromCacheIfNetFail);
  } catch (const vb::RuntimeError&) {
    if (events_) events_->RemoteLoadFailure();
  }
}

void ucAniGIF::OnAsyncReadProgress(host::AsyncProperty& property) {
  if (property.StatusCode != 0) return;
  host_.CancelAsyncRead(property.PropertyName);
  if (events_) events_->RemoteLoadFailure();
}

void ucAniGIF::OnAsyncReadComplete(host::AsyncProperty& property) {
  // Never read beyond the data received, whatever total the download reports.
  const int64_t received = static_cast<int64_t>(property.Value.size());
  const int64_t total = std::min<int64_t>(property.BytesMax, received);
  if (total < kMinRemoteBytes || static_cast<uint64_t>(total) > kMaxStreamBytes) {
    if (events_) events_->RemoteLoadFailure();
    return;
  }
  const uint8_t* data = property.Value.data();
  if (!HasGifSignature(data)) {
    if (events_) events_->RemoteLoadFailure();
    return;
  }
  const float gifWidth = static_cast<float>(data[6] | (data[7] << 8));
  const float gifHeight = static_cast<float>(data[8] | (data[9] << 8));
  bool Cancel = false;
  if (events_) {
    const std::weak_ptr<int> alive = lifeToken_;
    events_->RemoteLoadComplete(ToContainerFloor(gifWidth, true, host::ScaleUnit::ContainerSize),
                                ToContainerFloor(gifHeight, false, host::ScaleUnit::ContainerSize),
                                Cancel);
    if (alive.expired()) return;  // the handler destroyed the control
  }
  // A cancelled load keeps the animation on screen and the stream it came from.
  if (Cancel) return;
  GifBuffer = vb::ByteArray::FromBytes(1, data, static_cast<size_t>(total));
  LoadThenResize();
}

}  // namespace anigif
