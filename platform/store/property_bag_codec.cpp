// Serialisation of a store (layout in property_bag_format.md). The parser trusts
// no field: every length is checked against the bytes left before anything is
// read or allocated, so hostile input ends in StoreFormatError.
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include "platform/store/byte_reader.h"
#include "platform/store/byte_writer.h"
#include "platform/store/key_compare.h"
#include "platform/store/property_bag.h"
#include "platform/store/property_bag_format.h"

namespace store {

namespace {

// Turns a PropertyBag into bytes and back. Contents writes a 20-byte header and then each entry as
// key length, key bytes, type tag and payload, with WriteValue choosing the payload layout. Parse
// checks the header, then has ReadValue decode one payload per entry through the matching readers.
// Each writer and its reader must agree on field order and widths, so a change to one needs the
// same change in the other. Failures surface as exceptions, so a caller gets either a complete
// result or none.
constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// Narrows a size to the 32-bit width of the length fields, throwing where a plain cast would
// silently drop the high bits and record a wrong length. The argument what is the subject of the
// message.
uint32_t Length32(size_t n, const char* what) {
  if (n > kU32Max) {
    throw StoreFormatError(std::string(what) + " of " + std::to_string(n) +
                           " bytes is too large for the store format");
  }
  return static_cast<uint32_t>(n);
}

// A key as it appears in a message: printable ASCII kept, other bytes escaped,
// long keys cut short.
std::string Quoted(const std::string& key) {
  std::string out = "'";
  for (size_t i = 0; i < key.size() && i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // The unsigned copy keeps bytes from 0x80 up positive, so they format as two hex digits and
    // fit buf. The quote and backslash are escaped too, so the closing quote stays unambiguous:
    // a'b becomes 'a\x27b'.
    if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (key.size() > 64) out += "...";
  return out + "'";
}

// Layout: one byte for the dimension count, a lower bound and an element count per dimension, then
// the raw elements. A count of 0 stands for an array without storage and ends the payload, which
// is why an array that has storage but reports 0 dimensions is refused.
void WriteArray(ByteWriter& w, const vb::ByteArray& a) {
  if (!a.HasStorage()) {
    w.U8(0);
    return;
  }
  if (a.Dimensions() == 0 || a.Dimensions() > format::kMaxArrayDimensions) {
    throw StoreFormatError("a byte array of " + std::to_string(a.Dimensions()) +
                           " dimensions cannot be stored");
  }
  w.U8(static_cast<uint8_t>(a.Dimensions()));
  for (int d = 1; d <= a.Dimensions(); ++d) {
    w.I32(a.Bound(d).Lower);
    w.U32(static_cast<uint32_t>(a.Bound(d).Count));
  }
  // Called only for its size check. The total is not written, because ReadArray recomputes it as
  // the product of the element counts.
  Length32(a.size(), "a byte array");
  w.Bytes(a.data(), a.size());
}

void WritePicture(ByteWriter& w, const picture::PicturePtr& p) {
  if (!p) {
    w.U32(format::kPictureNone);
    // With the kind, these five zeros fill the 24 header bytes that ReadPicture demands even for
    // no picture; it rejects the entry if one of them is not zero.
    for (int i = 0; i < 5; ++i) w.U32(0);
    return;
  }
  const std::vector<uint8_t>& src = p->SourceBytes();
  w.U32(format::kPictureGif);
  w.I32(p->PixelWidth());
  w.I32(p->PixelHeight());
  w.I32(p->Width());
  w.I32(p->Height());
  w.U32(Length32(src.size(), "a picture"));
  w.Bytes(src.data(), src.size());
}

// The tag is the index of the variant's alternative, so reordering the alternatives of Variant
// would change the meaning of stores already written. An Empty value is the tag alone.
void WriteValue(ByteWriter& w, const Variant& v) {
  w.U8(static_cast<uint8_t>(TypeOf(v)));
  switch (TypeOf(v)) {
    case VarType::Empty:
      break;
    case VarType::Boolean:
      w.U8(std::get<bool>(v) ? 1 : 0);
      break;
    case VarType::Integer:
      w.I16(std::get<int16_t>(v));
      break;
    case VarType::Long:
      w.I32(std::get<int32_t>(v));
      break;
    case VarType::Color:
      w.U32(std::get<Color>(v).value);
      break;
    case VarType::String: {
      const std::string& s = std::get<std::string>(v);
      w.U32(Length32(s.size(), "a text"));
      w.Text(s);
      break;
    }
    case VarType::ByteArray:
      WriteArray(w, std::get<vb::ByteArray>(v));
      break;
    case VarType::Picture:
      WritePicture(w, std::get<picture::PicturePtr>(v));
      break;
  }
}

vb::ByteArray ReadArray(ByteReader& r, const std::string& key) {
  const uint8_t dims = r.U8("byte array dimension count");
  vb::ByteArray a;
  if (dims == 0) return a;  // no storage
  if (dims > format::kMaxArrayDimensions) {
    throw StoreFormatError("byte array of key " + Quoted(key) + " has " + std::to_string(dims) +
                           " dimensions (at most " + std::to_string(format::kMaxArrayDimensions) +
                           ")");
  }
  // Each dimension takes 8 bytes, 4 for the lower bound and 4 for the count, so 2 dimensions need
  // 16. Checking them together comes before the vector is allocated.
  r.Need(size_t{dims} * 8, "byte array bounds");
  std::vector<vb::ArrayBound> bounds(dims);
  // Running product of the counts: 3 and 4 take it from 1 to 3 to 12. Dividing the bytes left
  // avoids the multiplication that could overflow: with 10 left, 10 / 4 is 2, and 3 > 2 refuses
  // the array.
  size_t total = 1;
  for (auto& b : bounds) {
    b.Lower = r.I32("byte array lower bound");
    const uint32_t count = r.U32("byte array element count");
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
      throw StoreFormatError("byte array of key " + Quoted(key) + " declares " +
                             std::to_string(count) + " elements in one dimension");
    }
    b.Count = static_cast<int32_t>(count);
    // Checked against the input before the product can grow past it (or overflow).
    if (count != 0 && total > r.left() / count) {
      throw StoreFormatError("truncated store: byte array of key " + Quoted(key) +
                             " declares more elements than the " + std::to_string(r.left()) +
                             " bytes left");
    }
    total *= count;
  }
  // This is the exact check. During the loop the bytes left still included the bounds not yet
  // read, so the test there was only an upper limit.
  const uint8_t* data = r.Take(total, "byte array elements");
  a.Redim(std::move(bounds));
  // An array with an empty dimension has no elements, and memcpy must not be given a null pointer
  // even for zero bytes.
  if (total != 0) std::memcpy(a.data(), data, total);
  return a;
}

// Reads all six header fields before looking at the kind, since both kinds share the same header.
// Returns null only for a stored "no picture"; source bytes that fail to load raise an error
// instead, so the two cases stay distinct.
picture::PicturePtr ReadPicture(ByteReader& r, const std::string& key) {
  r.Need(format::kPictureHeaderSize, "picture header");
  const uint32_t kind = r.U32("picture kind");
  const int32_t pixelWidth = r.I32("picture pixel width");
  const int32_t pixelHeight = r.I32("picture pixel height");
  const int32_t width = r.I32("picture width");
  const int32_t height = r.I32("picture height");
  const uint32_t length = r.U32("picture source length");
  if (kind == format::kPictureNone) {
    if (pixelWidth != 0 || pixelHeight != 0 || width != 0 || height != 0 || length != 0) {
      throw StoreFormatError("empty picture of key " + Quoted(key) + " has non-zero fields");
    }
    return nullptr;
  }
  if (kind != format::kPictureGif) {
    throw StoreFormatError("picture of key " + Quoted(key) + " has unknown kind " +
                           std::to_string(kind));
  }
  const uint8_t* src = r.Take(length, "picture source bytes");
  picture::PicturePtr p = picture::LoadPicture(src, length);
  if (!p) throw StoreFormatError("picture of key " + Quoted(key) + " does not load");
  // The sizes in the header are redundant with the source bytes. They are compared with the loaded
  // picture and never used to build it.
  if (p->PixelWidth() != pixelWidth || p->PixelHeight() != pixelHeight || p->Width() != width ||
      p->Height() != height) {
    throw StoreFormatError("picture of key " + Quoted(key) +
                           " does not have the size its header declares");
  }
  return p;
}

Variant ReadValue(ByteReader& r, const std::string& key) {
  const uint8_t tag = r.U8("type tag");
  // VarType has uint8_t as its underlying type, so casting any tag is well defined; one without a
  // case leaves the switch and reaches the throw below.
  switch (static_cast<VarType>(tag)) {
    case VarType::Empty:
      return Empty{};
    case VarType::Boolean: {
      const uint8_t b = r.U8("boolean");
      if (b > 1) {
        throw StoreFormatError("boolean of key " + Quoted(key) + " is " + std::to_string(b) +
                               " (0 or 1 expected)");
      }
      // The comparison yields a bool, which selects the Boolean alternative of Variant.
      return b == 1;
    }
    case VarType::Integer:
      return r.I16("16-bit integer");
    case VarType::Long:
      return r.I32("32-bit integer");
    case VarType::Color:
      return Color{r.U32("colour")};
    case VarType::String: {
      const uint32_t length = r.U32("text length");
      const uint8_t* p = r.Take(length, "text");
      return std::string(reinterpret_cast<const char*>(p), length);
    }
    case VarType::ByteArray:
      return ReadArray(r, key);
    case VarType::Picture:
      return ReadPicture(r, key);
  }
  throw StoreFormatError("unknown type tag " + std::to_string(tag) + " for key " + Quoted(key));
}

}  // namespace

// Entries go out in their stored order and with their stored spelling, both of which operator==
// compares. An oversized length throws midway, and the partial buffer is discarded.
std::vector<uint8_t> PropertyBag::Contents() const {
  std::vector<uint8_t> out;
  out.reserve(256);  // also keeps g++ -O3 from a false stringop-overflow on the first insert
  ByteWriter w(out);
  w.Bytes(format::kMagic, sizeof format::kMagic);
  w.U16(format::kVersion);
  w.U16(0);  // flags
  w.U32(Length32(entries_.size(), "an entry count"));
  // The body length is known only after the entries are written, so its position is kept: 8 + 2 +
  // 2 + 4 = 16 bytes into the header.
  const size_t bodyLengthAt = w.size();
  w.U32(0);  // body length, patched below
  for (const Entry& e : entries_) {
    w.U32(Length32(e.name.size(), "a key"));
    w.Text(e.name);
    WriteValue(w, e.value);
  }
  // The header is not counted. One entry with key "A" and a Long value takes 4 + 1 + 1 + 4 = 10
  // bytes, so the buffer holds 30 and 10 is patched in.
  w.PatchU32(bodyLengthAt, Length32(out.size() - format::kHeaderSize, "a store body"));
  return out;
}

PropertyBag PropertyBag::Parse(const uint8_t* bytes, size_t count) {
  // A null pointer with count 0 passes here and is left to the header size check.
  if (bytes == nullptr && count != 0) throw StoreFormatError("no input bytes");
  ByteReader r(bytes, count);
  r.Need(format::kHeaderSize, "header");
  if (std::memcmp(r.Take(sizeof format::kMagic, "magic"), format::kMagic, sizeof format::kMagic) !=
      0) {
    throw StoreFormatError("not a property store: bad magic");
  }
  const uint16_t version = r.U16("version");
  if (version != format::kVersion) {
    throw StoreFormatError("unsupported store version " + std::to_string(version) +
                           " (this host reads version " + std::to_string(format::kVersion) + ")");
  }
  const uint16_t flags = r.U16("flags");
  if (flags != 0) throw StoreFormatError("unknown store flags " + std::to_string(flags));
  const uint32_t entryCount = r.U32("entry count");
  const uint32_t bodyLength = r.U32("body length");
  // Together with the next test this requires the body to be exactly the rest of the input.
  // Excluding the larger case first also keeps both subtractions and messages meaningful.
  if (bodyLength > r.left()) {
    throw StoreFormatError("truncated store: header announces " + std::to_string(bodyLength) +
                           " body bytes, " + std::to_string(r.left()) + " present");
  }
  if (bodyLength < r.left()) {
    throw StoreFormatError(std::to_string(r.left() - bodyLength) +
                           " bytes follow the announced end of the store");
  }
  // Rejects an impossible count before the loop starts: 12 body bytes hold at most 12 / 5 = 2
  // entries, so a count of 3 fails. The product in the message is widened to 64 bits so that it
  // cannot wrap.
  if (entryCount > r.left() / format::kMinEntrySize) {
    throw StoreFormatError("truncated store: entry count " + std::to_string(entryCount) +
                           " needs at least " +
                           std::to_string(uint64_t{entryCount} * format::kMinEntrySize) +
                           " body bytes, " + std::to_string(r.left()) + " present");
  }

  PropertyBag bag;
  std::unordered_set<std::string> seen;
  for (uint32_t i = 0; i < entryCount; ++i) {
    const uint32_t keyLength = r.U32("key length");
    const uint8_t* k = r.Take(keyLength, "key");
    std::string key(reinterpret_cast<const char*>(k), keyLength);
    // The in-memory store never holds two keys that match, so neither may its bytes.
    if (!seen.insert(FoldedKey(key)).second) {
      throw StoreFormatError("duplicate key " + Quoted(key));
    }
    Variant value = ReadValue(r, key);
    // Appends directly instead of going through WriteProperty, which would replace a matching
    // entry and search the list each time. The set of folded keys is therefore what keeps keys
    // unique here. The key is moved only after ReadValue has used it for its messages.
    bag.entries_.push_back(Entry{std::move(key), std::move(value)});
  }
  // The count check above is only a lower bound on the body size, so surplus bytes show up here,
  // including a non-empty body with an entry count of 0.
  if (r.left() != 0) {
    throw StoreFormatError(std::to_string(r.left()) + " bytes follow the last of " +
                           std::to_string(entryCount) + " entries");
  }
  return bag;
}

}  // namespace store
