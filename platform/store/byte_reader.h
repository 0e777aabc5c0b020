#pragma once
// Reads little-endian fields from a bounded input; every read checks the bytes
// left first and raises StoreFormatError, naming the field and its offset,
// instead of reading past the end.
#include <cstdint>
#include <string>

#include "platform/store/property_bag.h"

namespace store {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t count) : data_(data), left_(count) {}

  size_t left() const { return left_; }
  size_t offset() const { return pos_; }

  // Raises unless `count` more bytes are present.
  void Need(size_t count, const char* what) const {
    if (count > left_) {
      throw StoreFormatError("truncated store: " + std::string(what) + " at offset " +
                             std::to_string(pos_) + " needs " + std::to_string(count) + " bytes, " +
                             std::to_string(left_) + " left");
    }
  }
  const uint8_t* Take(size_t count, const char* what) {
    Need(count, what);
    const uint8_t* p = data_ + pos_;
    pos_ += count;
    left_ -= count;
    return p;
  }
  uint8_t U8(const char* what) { return *Take(1, what); }
  uint16_t U16(const char* what) {
    const uint8_t* p = Take(2, what);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t U32(const char* what) {
    const uint8_t* p = Take(4, what);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  int16_t I16(const char* what) { return static_cast<int16_t>(U16(what)); }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }

 private:
  const uint8_t* data_;
  size_t left_;
  size_t pos_ = 0;
};

}  // namespace store
