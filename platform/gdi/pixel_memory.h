#pragma once
// Zeroed pixel memory of a bitmap. Large blocks are mapped straight from the
// system: they arrive as zero pages that are only made resident where pixels
// are written, and go back to the system as soon as the bitmap is deleted, so
// a frame strip is neither cleared before it is overwritten nor kept resident
// in the allocator after its GIF is gone. Small blocks come from calloc.
#include <cstddef>
#include <cstdint>

namespace gdi {

class PixelMemory {
 public:
  PixelMemory() = default;
  // `words` zeroed 32-bit words (at least one); throws std::bad_alloc when
  // the memory cannot be had.
  static PixelMemory Zeroed(size_t words);
  ~PixelMemory();
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  uint32_t* get() const { return words_; }
  // A mapped block's pages arrive only as they are first written.
  bool mapped() const { return mapped_; }

 private:
  void Release();
  uint32_t* words_ = nullptr;
  size_t bytes_ = 0;
  bool mapped_ = false;
};

}  // namespace gdi
