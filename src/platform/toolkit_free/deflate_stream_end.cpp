#include "platform/toolkit_free/deflate_stream_end.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace deflate_walk {

// LSB-first bit reader over a buffer with 8 readable bytes past its end (see find()); the walk
// checks its position against the end itself.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  uint64_t position() const { return m_position; }
  uint64_t limit() const { return uint64_t(m_size) * 8; }
  bool overrun() const { return m_position > limit(); }

  // At most 25 bits; past the end (a malformed stream) whatever the padding holds.
  uint32_t peek(int count) const {
    if (m_position > limit()) return 0;
    uint64_t word = 0;
    std::memcpy(&word, m_data + (m_position >> 3), 8);
    word >>= (m_position & 7);
    return uint32_t(word & ((uint64_t(1) << count) - 1));
  }
  uint32_t take(int count) {
    const uint32_t value = count ? peek(count) : 0;
    m_position += uint64_t(count);
    return value;
  }
  void skip(uint64_t count) { m_position += count; }
  void alignToByte() { m_position = (m_position + 7) & ~uint64_t(7); }
  size_t bytePosition() const { return size_t(m_position >> 3); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  uint64_t m_position = 0;
};

// A canonical Huffman code as a two-level table: the next kPrimaryBits bits (LSB first) index
// the primary table, whose entries hold a symbol and its code length, or, for longer codes, the
// subtable their remaining bits index. Small enough to stay in the first-level cache.
class HuffmanTable {
 public:
  static constexpr int kPrimaryBits = 10;
  static constexpr uint32_t kSubtableFlag = 0x80000000u;

  bool build(const uint8_t* lengths, int count) {
    std::array<int, 16> perLength{};
    for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    m_maxLength = 0;
    for (int length = 1; length <= 15; ++length)
      if (perLength[length]) m_maxLength = length;
    int left = 1;
    for (int length = 1; length <= 15; ++length) {
      left = (left << 1) - perLength[length];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint32_t, 16> next{};
    uint32_t code = 0;
    for (int length = 1; length <= 15; ++length) {
      code = (code + uint32_t(perLength[length - 1])) << 1;
      next[length] = code;
    }
    m_primaryBits = std::min(m_maxLength, kPrimaryBits);
    m_subtableBits = m_maxLength - m_primaryBits;
    m_primary.assign(size_t(1) << m_primaryBits, 0);
    m_subtables.clear();
    const uint32_t primaryMask = (1u << m_primaryBits) - 1;
    for (int symbol = 0; symbol < count; ++symbol) {
      const int length = lengths[symbol];
      if (!length) continue;
      const uint32_t canonical = next[length]++;
      uint32_t reversed = 0;
      for (int bit = 0; bit < length; ++bit) reversed |= ((canonical >> bit) & 1u) << (length - 1 - bit);
      const uint32_t entry = uint32_t(symbol) | (uint32_t(length) << 16);
      if (length <= m_primaryBits) {
        for (uint32_t index = reversed; index < m_primary.size(); index += (1u << length)) m_primary[index] = entry;
        continue;
      }
      uint32_t& slot = m_primary[reversed & primaryMask];
      if (!(slot & kSubtableFlag)) {
        slot = kSubtableFlag | uint32_t(m_subtables.size() >> m_subtableBits);
        m_subtables.resize(m_subtables.size() + (size_t(1) << m_subtableBits), 0);
      }
      uint32_t* subtable = m_subtables.data() + (size_t(slot & ~kSubtableFlag) << m_subtableBits);
      const int rest = length - m_primaryBits;
      for (uint32_t index = reversed >> m_primaryBits; index < (1u << m_subtableBits); index += (1u << rest))
        subtable[index] = entry;
    }
    return true;
  }

  // The next symbol, or -1 for a bit pattern no code starts with.
  int decode(BitReader& reader) const {
    const uint32_t bits = reader.peek(m_maxLength);
    uint32_t entry = m_primary[bits & ((1u << m_primaryBits) - 1)];
    if (entry & kSubtableFlag)
      entry = m_subtables[(size_t(entry & ~kSubtableFlag) << m_subtableBits) + (bits >> m_primaryBits)];
    const int length = int(entry >> 16);
    if (!length) return -1;
    reader.skip(uint64_t(length));
    return int(entry & 0xffffu);
  }

 private:
  std::vector<uint32_t> m_primary;
  std::vector<uint32_t> m_subtables;
  int m_maxLength = 0;
  int m_primaryBits = 0;
  int m_subtableBits = 0;
};

constexpr std::array<uint8_t, 29> kLengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, 30> kDistanceExtraBits{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool skipCompressedData(BitReader& reader, const HuffmanTable& literals, const HuffmanTable& distances) {
  for (;;) {
    if (reader.overrun()) return false;
    const int symbol = literals.decode(reader);
    if (symbol < 0) return false;
    if (symbol < 256) continue;
    if (symbol == 256) return !reader.overrun();
    if (symbol > 285) return false;
    reader.skip(kLengthExtraBits[size_t(symbol - 257)]);
    const int distance = distances.decode(reader);
    if (distance < 0 || distance > 29) return false;
    reader.skip(kDistanceExtraBits[size_t(distance)]);
  }
}

bool readDynamicTables(BitReader& reader, HuffmanTable& literals, HuffmanTable& distances) {
  static constexpr std::array<uint8_t, 19> kOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const int literalCount = int(reader.take(5)) + 257;
  const int distanceCount = int(reader.take(5)) + 1;
  const int codeLengthCount = int(reader.take(4)) + 4;
  if (literalCount > 286 || distanceCount > 30) return false;
  std::array<uint8_t, 19> codeLengthLengths{};
  for (int i = 0; i < codeLengthCount; ++i) codeLengthLengths[kOrder[size_t(i)]] = uint8_t(reader.take(3));
  HuffmanTable codeLengths;
  if (!codeLengths.build(codeLengthLengths.data(), 19)) return false;
  std::array<uint8_t, 286 + 30> lengths{};
  const int total = literalCount + distanceCount;
  for (int i = 0; i < total;) {
    if (reader.overrun()) return false;
    const int symbol = codeLengths.decode(reader);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[size_t(i++)] = uint8_t(symbol);
      continue;
    }
    int repeat = 0;
    uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[size_t(i - 1)];
      repeat = 3 + int(reader.take(2));
    } else if (symbol == 17) {
      repeat = 3 + int(reader.take(3));
    } else {
      repeat = 11 + int(reader.take(7));
    }
    if (i + repeat > total) return false;
    while (repeat--) lengths[size_t(i++)] = value;
  }
  if (lengths[256] == 0) return false;  // no end-of-block code
  return literals.build(lengths.data(), literalCount) &&
         distances.build(lengths.data() + literalCount, distanceCount);
}

const HuffmanTable& fixedLiterals() {
  static const HuffmanTable table = [] {
    std::array<uint8_t, 288> lengths{};
    for (int i = 0; i < 288; ++i) lengths[size_t(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    HuffmanTable built;
    built.build(lengths.data(), 288);
    return built;
  }();
  return table;
}

const HuffmanTable& fixedDistances() {
  static const HuffmanTable table = [] {
    std::array<uint8_t, 32> lengths{};
    lengths.fill(5);
    HuffmanTable built;
    built.build(lengths.data(), 32);
    return built;
  }();
  return table;
}

}  // namespace deflate_walk

namespace DeflateStreamEnd {

std::optional<Ends> find(const uint8_t* data, size_t size) {
  using namespace deflate_walk;
  BitReader reader(data, size);
  HuffmanTable literals;
  HuffmanTable distances;
  for (;;) {
    const uint64_t header = reader.position();
    if (header + 3 > reader.limit()) return std::nullopt;
    const bool final = reader.take(1) != 0;
    const uint32_t type = reader.take(2);
    if (type == 0) {
      reader.alignToByte();
      const size_t at = reader.bytePosition();
      if (at + 4 > size) return std::nullopt;
      const uint32_t length = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8);
      const uint32_t complement = uint32_t(data[at + 2]) | (uint32_t(data[at + 3]) << 8);
      if ((length ^ 0xffffu) != complement) return std::nullopt;
      reader.skip(32 + uint64_t(length) * 8);
      if (reader.overrun()) return std::nullopt;
    } else if (type == 1) {
      if (!skipCompressedData(reader, fixedLiterals(), fixedDistances())) return std::nullopt;
    } else if (type == 2) {
      if (!readDynamicTables(reader, literals, distances)) return std::nullopt;
      if (!skipCompressedData(reader, literals, distances)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (final) return Ends{header, reader.position()};
  }
}

}  // namespace DeflateStreamEnd
