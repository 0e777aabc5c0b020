#pragma once
// The binary resource file of the stored layout: named blobs (pictures, the
// icon, property stores) that the form description refers to as @name.
//
// Layout, little-endian: the 8 bytes "VLMRES01", a 32-bit entry count, then per
// entry a 16-bit name length, the name (1..255 bytes of [A-Za-z0-9_.]), a 32-bit
// data length and the data. Nothing may follow the last entry.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "player/layout/form_description.h"

namespace player {

class ResourceFile {
 public:
  // Raises LayoutError for bytes that are no well-formed resource file. The
  // entries point into bytes, which must outlive the object.
  static ResourceFile Parse(std::span<const uint8_t> bytes);

  // Raises LayoutError naming the entry when there is none of that name.
  std::span<const uint8_t> Get(const std::string& name) const;
  bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::span<const uint8_t>> entries_;
};

// Builds a resource file (the layout generator writes the program's with it).
class ResourceWriter {
 public:
  // Raises LayoutError for a bad or repeated name or data of 4 GiB or more.
  void Add(const std::string& name, std::vector<uint8_t> data);
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries_;
};

// "@name" as the resource's name; raises LayoutError for a value that is no reference.
std::string ResourceReference(const std::string& rawValue);

}  // namespace player
