// The three store rules: a value equal to its default is not written, an absent
// key reads its default, keys match without regard to ASCII letter case.
#include "platform/store/property_bag.h"

#include <utility>

#include "platform/store/key_compare.h"

namespace store {

const PropertyBag::Entry* PropertyBag::Find(const std::string& name) const {
  for (const Entry& e : entries_) {
    if (KeysEqual(e.name, name)) return &e;
  }
  return nullptr;
}

PropertyBag::Entry* PropertyBag::Find(const std::string& name) {
  return const_cast<Entry*>(std::as_const(*this).Find(name));
}

Variant PropertyBag::ReadProperty(const std::string& name, const Variant& defaultValue) const {
  const Entry* e = Find(name);
  return e ? e->value : defaultValue;
}

void PropertyBag::WriteProperty(const std::string& name, Variant value) {
  // Replacing in place keeps the key's first spelling and its position.
  if (Entry* e = Find(name)) {
    e->value = std::move(value);
    return;
  }
  entries_.push_back(Entry{name, std::move(value)});
}

void PropertyBag::WriteProperty(const std::string& name, Variant value,
                                const Variant& defaultValue) {
  if (!ValuesEqual(value, defaultValue)) {
    WriteProperty(name, std::move(value));
    return;
  }
  // The reader gets the default back from an absent key, so an older entry
  // must not shadow it.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (KeysEqual(it->name, name)) {
      entries_.erase(it);
      return;
    }
  }
}

bool PropertyBag::Contains(const std::string& name) const {
  return Find(name) != nullptr;
}

std::vector<std::string> PropertyBag::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& e : entries_) keys.push_back(e.name);
  return keys;
}

bool PropertyBag::operator==(const PropertyBag& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& a = entries_[i];
    const Entry& b = other.entries_[i];
    if (a.name != b.name || TypeOf(a.value) != TypeOf(b.value) || !ValuesEqual(a.value, b.value)) {
      return false;
    }
  }
  return true;
}

}  // namespace store
