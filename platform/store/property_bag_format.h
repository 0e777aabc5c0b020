#pragma once
// Constants of the serialised store (the layout is described in
// property_bag_format.md beside this file).
#include <cstddef>
#include <cstdint>

namespace store::format {

inline constexpr uint8_t kMagic[8] = {'V', 'P', 'B', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 20;  // magic, version, flags, entry count, body length

// Smallest possible entry: a 4-byte key length, an empty key and a type tag
// (Empty has no payload). Bounds how many entries an input can hold.
inline constexpr size_t kMinEntrySize = 5;

// Picture payload: kind, pixel width and height, HIMETRIC width and height,
// source length, then the source bytes.
inline constexpr size_t kPictureHeaderSize = 24;
inline constexpr uint32_t kPictureNone = 0;
inline constexpr uint32_t kPictureGif = 1;

// Byte arrays: more dimensions than this are no array this host makes.
inline constexpr uint8_t kMaxArrayDimensions = 60;

}  // namespace store::format
