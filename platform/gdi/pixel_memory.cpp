#include "platform/gdi/pixel_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace gdi {

namespace {

// From this size on a block is mapped rather than taken from the heap. Below
// it, clearing heap memory whose pages are already present costs less than
// the page faults of a fresh mapping (a logo's 420 KiB strip, written at
// once); above it the mapping wins, most of all for a block that is not
// written at once: a logo's 820 KiB canvas costs nothing until it is painted.
constexpr size_t kMapFromBytes = size_t{512} << 10;

}  // namespace

PixelMemory PixelMemory::Zeroed(size_t words) {
  if (words == 0) words = 1;
  if (words > SIZE_MAX / sizeof(uint32_t)) throw std::bad_alloc();
  PixelMemory m;
  m.bytes_ = words * sizeof(uint32_t);
  if (m.bytes_ >= kMapFromBytes) {
    void* p = mmap(nullptr, m.bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    m.words_ = static_cast<uint32_t*>(p);
    m.mapped_ = true;
  } else {
    m.words_ = static_cast<uint32_t*>(std::calloc(words, sizeof(uint32_t)));
    if (m.words_ == nullptr) throw std::bad_alloc();
  }
  return m;
}

PixelMemory::~PixelMemory() {
  Release();
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    Release();
    words_ = std::exchange(other.words_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PixelMemory::Release() {
  if (words_ == nullptr) return;
  if (mapped_) {
    munmap(words_, bytes_);
  } else {
    std::free(words_);
  }
  words_ = nullptr;
}

}  // namespace gdi
