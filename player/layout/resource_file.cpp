/*
 * Reads and writes a container of named blobs. Parse walks the input once through a bounds-checked
 * Reader and stores views into the caller's buffer, while ResourceWriter owns its blobs until
 * Bytes serialises them in the order they were added. Parsing, writing and ResourceReference share
 * one name rule, and both directions refuse a repeated name.
 */
#include "player/layout/resource_file.h"

#include <cstring>
#include <limits>

namespace player {

namespace {
constexpr char kMagic[8] = {'V', 'L', 'M', 'R', 'E', 'S', '0', '1'};
constexpr size_t kMaxNameLength = 255;

bool IsResourceName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Remaining() const { return bytes_.size() - pos_; }
  std::span<const uint8_t> Take(size_t n, const char* what) {
    // n is compared with what is left instead of being added to pos_, so a huge length from the
    // input cannot wrap the check, and pos_ never passes the end, which keeps Remaining from
    // underflowing.
    if (n > Remaining()) throw LayoutError(std::string("resource file: truncated ") + what);
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  uint32_t U32(const char* what) {
    auto b = Take(4, what);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  uint16_t U16(const char* what) {
    auto b = Take(2, what);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

ResourceFile ResourceFile::Parse(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  auto magic = in.Take(sizeof kMagic, "header");
  if (std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) {
    throw LayoutError("resource file: bad signature");
  }
  // The smallest entry is 2 bytes of name length, a 1-byte name and 4 bytes of data length, so
  // with 20 bytes left a count of 3 is refused before the loop starts.
  const uint32_t count = in.U32("entry count");
  // Each entry takes at least 7 bytes, so the count is bounded by the input itself.
  if (count > in.Remaining() / 7) throw LayoutError("resource file: entry count past the end");
  ResourceFile file;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t nameLength = in.U16("entry name length");
    auto nameBytes = in.Take(nameLength, "entry name");
    std::string name(nameBytes.begin(), nameBytes.end());
    if (!IsResourceName(name)) throw LayoutError("resource file: bad entry name");
    const uint32_t size = in.U32("entry length");
    auto data = in.Take(size, "entry data");
    // emplace leaves an existing key alone and reports false, which is how a repeated name shows
    // up.
    if (!file.entries_.emplace(name, data).second) {
      throw LayoutError("resource file: entry '" + name + "' appears twice");
    }
  }
  if (in.Remaining() != 0) throw LayoutError("resource file: bytes after the last entry");
  return file;
}

std::span<const uint8_t> ResourceFile::Get(const std::string& name) const {
  auto found = entries_.find(name);
  if (found == entries_.end()) throw LayoutError("resource file: no entry '" + name + "'");
  return found->second;
}

std::vector<std::string> ResourceFile::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : entries_) names.push_back(name);
  return names;
}

void ResourceWriter::Add(const std::string& name, std::vector<uint8_t> data) {
  if (!IsResourceName(name)) throw LayoutError("resource file: bad entry name '" + name + "'");
  for (const auto& e : entries_) {
    if (e.first == name) throw LayoutError("resource file: entry '" + name + "' appears twice");
  }
  // Bytes casts the size to 32 bits, so this check keeps the length field equal to the data.
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    throw LayoutError("resource file: entry '" + name + "' is too large");
  }
  entries_.emplace_back(name, std::move(data));
}

std::vector<uint8_t> ResourceWriter::Bytes() const {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  PutU32(out, static_cast<uint32_t>(entries_.size()));
  for (const auto& [name, data] : entries_) {
    // The name check in Add caps the length at 255, so the high byte is always zero; a 10-byte
    // name gives 10, 0.
    out.push_back(static_cast<uint8_t>(name.size()));
    out.push_back(static_cast<uint8_t>(name.size() >> 8));
    out.insert(out.end(), name.begin(), name.end());
    PutU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

std::string ResourceReference(const std::string& rawValue) {
  // The length test runs first because substr(1) on an empty value would throw std::out_of_range
  // instead of LayoutError. "@Form1.icon" gives "Form1.icon"; a lone "@" is refused.
  if (rawValue.size() < 2 || rawValue[0] != '@' || !IsResourceName(rawValue.substr(1))) {
    throw LayoutError("form description: '" + rawValue + "' is no resource reference");
  }
  return rawValue.substr(1);
}

}  // namespace player
