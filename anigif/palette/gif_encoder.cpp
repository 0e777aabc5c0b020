#include "anigif/palette/gif_encoder.h"

#include <array>
#include <cstring>

namespace anigif {
namespace {

constexpr int32_t kHashSize = 5003;
constexpr int32_t kHashShift = 4;  // hash factor 16: 5003 doubled 4 times reaches 65536
constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFreeCode = 258;
constexpr int32_t kCodeLimit = 4096;  // one past the largest 12-bit code
constexpr int32_t kMinCodeSize = 8;
constexpr int32_t kPacketData = 254;  // data bytes of a full sub-block
constexpr size_t kRoomNeeded = 260;   // grow when fewer than this many bytes are left
constexpr size_t kRoomStep = 512;

// What WriteGifCode reads and updates: where the next sub-block goes, the bits
// not yet stored (at most 7 between codes), the code width and the next free
// data byte of the packet.
struct GifCodeState {
  size_t outputPos = 0;
  uint32_t pendingBits = 0;
  int32_t pendingCount = 0;
  int32_t codeWidth = 9;
  int32_t packetPos = 1;  // 1..254
};

// Byte 0 receives the size of the sub-block being filled, bytes 1..254 its
// data. Byte 255 is slack: a code may store one byte past the data before the
// packet goes out.
using Packet = std::array<uint8_t, kPacketData + 2>;

// Grows the output, zero-filled, when fewer than kRoomNeeded bytes are left
// after `at`. resize keeps the contents; the vector's own capacity doubling
// keeps the growth linear overall.
void MakeRoom(std::vector<uint8_t>& output, size_t at) {
  if (output.size() - 1 < at + kRoomNeeded) output.resize(at + kRoomStep + 1);
}

// Appends the first `count` packet bytes to the output; returns the new position.
[[gnu::noinline]] size_t PutPacket(std::vector<uint8_t>& output, size_t at, const Packet& packet,
                                   size_t count) {
  MakeRoom(output, at);
  std::memcpy(output.data() + at, packet.data(), count);
  return at + count;
}

// code >= 0 packs the code at the current width, least significant bit first,
// into the packet, which goes out whenever its 254 data bytes are full; -1
// writes out the pending bits and the last, partly filled sub-block.
inline void WriteGifCode(int32_t code, GifCodeState& s, Packet& packet,
                         std::vector<uint8_t>& output) {
  if (code >= 0) {
    // At most 7 pending bits plus a code of 9 to 12 bits: one or two whole
    // bytes are ready. Both are stored; the position advances past the whole ones.
    s.pendingBits |= static_cast<uint32_t>(code) << s.pendingCount;
    s.pendingCount += s.codeWidth;
    const int32_t whole = s.pendingCount >> 3;
    packet[static_cast<size_t>(s.packetPos)] = static_cast<uint8_t>(s.pendingBits);
    packet[static_cast<size_t>(s.packetPos) + 1] = static_cast<uint8_t>(s.pendingBits >> 8);
    s.packetPos += whole;
    s.pendingBits >>= 8 * whole;
    s.pendingCount &= 7;
    if (s.packetPos > kPacketData) {
      packet[0] = static_cast<uint8_t>(kPacketData);
      s.outputPos = PutPacket(output, s.outputPos, packet, kPacketData + 1);
      packet[1] = packet[kPacketData + 1];  // a byte that went past the full packet
      s.packetPos -= kPacketData;
    }
    return;
  }
  if (s.pendingCount != 0) {
    packet[static_cast<size_t>(s.packetPos)] = static_cast<uint8_t>(s.pendingBits);
    ++s.packetPos;
    s.pendingBits = 0;
    s.pendingCount = 0;
  }
  const int32_t m = s.packetPos - 1;
  if (m >= 1) {
    packet[0] = static_cast<uint8_t>(m);
    s.outputPos = PutPacket(output, s.outputPos, packet, static_cast<size_t>(m) + 1);
  }
  // Room also when nothing was left to write: the block terminator and the
  // trailer follow at the output position.
  MakeRoom(output, s.outputPos);
  s.packetPos = 1;
}

// The hash table and the code table side by side, so a lookup touches one
// cache line. A free entry has key -1 (every byte 0xFF).
struct HashEntry {
  int32_t key;
  int32_t code;
};
using HashTable = std::array<HashEntry, kHashSize>;

void ResetHashTable(HashTable& table) {
  std::memset(table.data(), 0xFF, sizeof(table));
}

// Encodes the pixels into LZW sub-blocks from `at` on; returns where they end.
size_t EncodePixels(const FramePixels& pixels, std::vector<uint8_t>& output, size_t at) {
  HashTable table;
  ResetHashTable(table);
  Packet packet{};
  GifCodeState s;
  s.outputPos = at;
  int32_t nextFree = kFirstFreeCode;
  int32_t largest = (1 << s.codeWidth) - 1;
  WriteGifCode(kClearCode, s, packet, output);

  int32_t prefix = pixels.topRow[0];
  for (int32_t r = 0; r < pixels.height; ++r) {
    const uint8_t* row = pixels.topRow + static_cast<intptr_t>(r) * pixels.rowStep;
    for (int32_t x = r == 0 ? 1 : 0; x < pixels.width; ++x) {
      const int32_t c = row[x];
      const int32_t key = (c << 12) + prefix;
      int32_t i = (c << kHashShift) ^ prefix;
      int32_t k = table[static_cast<size_t>(i)].key;
      if (k != key && k >= 0) {
        // Secondary probe. Past the first entry, one holding 0 ends the chain
        // as a free one does.
        const int32_t step = i == 0 ? 1 : kHashSize - i;
        do {
          i -= step;
          i += (i >> 31) & kHashSize;  // i < 0: wrap around
          k = table[static_cast<size_t>(i)].key;
        } while ((k != key) & (k > 0));
      }
      if (k == key) {
        prefix = table[static_cast<size_t>(i)].code;
        continue;
      }
      WriteGifCode(prefix, s, packet, output);
      prefix = c;
      table[static_cast<size_t>(i)] = HashEntry{key, nextFree};
      if (nextFree > largest) {
        if (nextFree == kCodeLimit) {
          WriteGifCode(kClearCode, s, packet, output);  // at 12 bits: the width changes after it
          ResetHashTable(table);
          s.codeWidth = 9;
          largest = (1 << 9) - 1;
          nextFree = kFirstFreeCode - 1;
        } else {
          ++s.codeWidth;
          largest = (1 << s.codeWidth) - 1;
        }
      }
      ++nextFree;
    }
  }
  WriteGifCode(prefix, s, packet, output);
  WriteGifCode(kEndCode, s, packet, output);
  WriteGifCode(-1, s, packet, output);
  return s.outputPos;
}

void PutWord(std::vector<uint8_t>& out, size_t at, int32_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodeFrameGif(const FramePixels& pixels, const int32_t* colors, int32_t n,
                                    bool transparent, uint8_t transIndex) {
  const int32_t w = pixels.width;
  const int32_t h = pixels.height;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || pixels.topRow == nullptr) return {};
  if (n < 0 || colors == nullptr) n = 0;
  if (n > 256) n = 256;

  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) + 801, 0);
  static constexpr uint8_t kSignature[6] = {'G', 'I', 'F', '8', '9', 'a'};
  std::memcpy(out.data(), kSignature, sizeof(kSignature));
  PutWord(out, 6, w);
  PutWord(out, 8, h);
  out[10] = 0x87;  // global table of 256 entries
  out[11] = 0;     // background index
  out[12] = 0;     // aspect ratio
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t rgb = static_cast<uint32_t>(colors[i]);
    uint8_t* entry = out.data() + kGifColorTableOffset + 3 * i;
    entry[0] = static_cast<uint8_t>(rgb >> 16);
    entry[1] = static_cast<uint8_t>(rgb >> 8);
    entry[2] = static_cast<uint8_t>(rgb);
  }

  size_t p = kGifControlExtensionOffset;
  if (transparent) {
    static constexpr uint8_t kControl[kGifControlExtensionSize] = {0x21, 0xF9, 0x04, 0x01,
                                                                   0x00, 0x00, 0x00, 0x00};
    std::memcpy(out.data() + p, kControl, sizeof(kControl));
    out[p + 6] = transIndex;
    p += kGifControlExtensionSize;
  }
  out[p] = 0x2C;  // image separator; left and top stay 0
  std::memcpy(out.data() + p + 5, out.data() + 6, 4);
  out[p + 9] = 0;  // no local table, not interlaced
  out[p + 10] = kMinCodeSize;

  const size_t e = EncodePixels(pixels, out, p + 11);
  out[e] = 0x00;      // block terminator
  out[e + 1] = 0x3B;  // trailer
  out.resize(e + 2);
  return out;
}

}  // namespace anigif
