#pragma once
// The host's property store: named, typed values with the three rules the
// control relies on (a value equal to its default is not written; an absent key
// reads its default; keys compare without regard to letter case) and a
// documented, versioned binary serialisation (see property_bag_format.md).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/variant.h"

namespace store {

class StoreFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PropertyBag {
 public:
  Variant ReadProperty(const std::string& name, const Variant& defaultValue) const;
  // Always writes.
  void WriteProperty(const std::string& name, Variant value);
  // Writes unless value equals defaultValue (in which case an existing entry is removed).
  void WriteProperty(const std::string& name, Variant value, const Variant& defaultValue);

  bool Contains(const std::string& name) const;
  std::vector<std::string> Keys() const;  // in the order written, spelled as first written
  size_t size() const { return entries_.size(); }

  // Same keys (spelling included) in the same order, each with a value of the same
  // type that compares equal: what a serialisation round trip must preserve.
  bool operator==(const PropertyBag& other) const;

  // Serialised contents; Parse raises StoreFormatError for bytes that are no valid store.
  // Contents raises StoreFormatError for a store too large for the format (a length
  // past 32 bits).
  std::vector<uint8_t> Contents() const;
  static PropertyBag Parse(const uint8_t* bytes, size_t count);

 private:
  struct Entry {
    std::string name;
    Variant value;
  };
  const Entry* Find(const std::string& name) const;
  Entry* Find(const std::string& name);
  std::vector<Entry> entries_;
};

}  // namespace store
