#pragma once

// The bit-level tools the repeat writers share: NAL units in and out of their escaped form,
// Exp-Golomb fields, and the arithmetic coder as far as a picture of skipped blocks needs it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace RepeatPictureBits {

// The arithmetic coder H.264 and HEVC share: codIRangeLPS by probability state and quantised range, and the
// states that follow a least probable symbol.
inline constexpr uint8_t kRangeLps[64][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205}, {116, 142, 169, 195},
    {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166}, {95, 116, 137, 158},  {90, 110, 130, 150},
    {85, 104, 123, 142},  {81, 99, 117, 135},   {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},
    {66, 80, 95, 110},    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},     {41, 50, 59, 69},
    {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},     {33, 41, 48, 56},     {32, 39, 46, 53},
    {30, 37, 43, 50},     {29, 35, 41, 48},     {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},
    {23, 28, 33, 39},     {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},     {14, 18, 21, 24},
    {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},     {12, 14, 17, 20},     {11, 14, 16, 19},
    {11, 13, 15, 18},     {10, 12, 15, 17},     {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},
    {8, 10, 12, 14},      {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2}};
inline constexpr uint8_t kNextStateAfterLps[64] = {0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12,
                                            13, 13, 15, 15, 16, 16, 18, 18, 19, 19, 21, 21, 22, 22, 23, 24,
                                            24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30, 31, 32, 32, 33,
                                            33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63};

// The bits of a NAL unit's payload with its emulation prevention bytes taken out.
inline std::vector<uint8_t> unescape(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && data[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = data[i] == 0 ? zeros + 1 : 0;
    out.push_back(data[i]);
  }
  return out;
}

inline void appendEscaped(std::vector<uint8_t>* out, const std::vector<uint8_t>& rbsp) {
  static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
  out->insert(out->end(), kStartCode, kStartCode + 4);
  int zeros = 0;
  for (uint8_t byte : rbsp) {
    if (zeros >= 2 && byte <= 3) {
      out->push_back(3);
      zeros = 0;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    out->push_back(byte);
  }
  if (!rbsp.empty() && rbsp.back() == 0) out->push_back(3);
}

class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes, size_t firstBit = 0) : m_bytes(bytes), m_pos(firstBit) {}
  bool failed() const { return m_failed; }
  size_t position() const { return m_pos; }
  uint32_t u(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | bit();
    return v;
  }
  uint32_t ue() {
    int zeros = 0;
    while (!bit()) {
      if (++zeros > 31 || m_failed) {
        m_failed = true;
        return 0;
      }
    }
    return zeros ? ((1u << zeros) - 1 + u(zeros)) : 0;
  }
  int32_t se() {
    const uint32_t k = ue();
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }

 private:
  uint32_t bit() {
    if (m_pos >= m_bytes.size() * 8) {
      m_failed = true;
      return 0;
    }
    const uint32_t b = (m_bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1;
    ++m_pos;
    return b;
  }
  const std::vector<uint8_t>& m_bytes;
  size_t m_pos;
  bool m_failed = false;
};

class BitWriter {
 public:
  void put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
  }
  void ue(uint32_t v) {
    const uint32_t code = v + 1;
    int length = 0;
    while ((code >> length) > 1) ++length;
    put(0, length);
    put(code, length + 1);
  }
  void se(int32_t v) { ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
  void bit(uint32_t b) {
    if (m_used == 0) m_bytes.push_back(0);
    if (b) m_bytes.back() |= uint8_t(0x80 >> m_used);
    m_used = (m_used + 1) % 8;
  }
  bool aligned() const { return m_used == 0; }
  std::vector<uint8_t>& bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  int m_used = 0;  // bits used in the last byte
};

// One context of the arithmetic coder, set up for a slice from its (m, n) pair and QP.
struct CabacContext {
  int state = 0;
  int mps = 0;
  CabacContext(int m, int n, int sliceQp) {
    const int pre = std::clamp(((m * std::clamp(sliceQp, 0, 51)) >> 4) + n, 1, 126);
    state = pre <= 63 ? 63 - pre : pre - 64;
    mps = pre <= 63 ? 0 : 1;
  }
};

// The arithmetic coder of one slice, as far as a slice of skipped blocks needs it.
class CabacWriter {
 public:
  explicit CabacWriter(BitWriter& out) : m_out(out) {}
  void decision(CabacContext& context, int bin) {
    const int lps = kRangeLps[context.state][(m_range >> 6) & 3];
    m_range -= uint32_t(lps);
    if (bin != context.mps) {
      m_low += m_range;
      m_range = uint32_t(lps);
      if (context.state == 0) context.mps = 1 - context.mps;
      context.state = kNextStateAfterLps[context.state];
    } else {
      context.state = std::min(context.state + 1, 62);
    }
    renormalise();
  }
  // The end of slice flag; its last bit written at the end is the slice's stop bit.
  void terminate(bool last) {
    m_range -= 2;
    if (!last) {
      renormalise();
      return;
    }
    m_low += m_range;
    m_range = 2;
    renormalise();
    putBit((m_low >> 9) & 1);
    m_out.put(((m_low >> 7) & 3) | 1, 2);
  }

 private:
  void renormalise() {
    while (m_range < 256) {
      if (m_low < 256) {
        putBit(0);
      } else if (m_low >= 512) {
        m_low -= 512;
        putBit(1);
      } else {
        m_low -= 256;
        ++m_outstanding;
      }
      m_range <<= 1;
      m_low <<= 1;
    }
  }
  void putBit(uint32_t b) {
    if (m_firstBit) m_firstBit = false;
    else m_out.bit(b);
    for (; m_outstanding > 0; --m_outstanding) m_out.bit(1 - b);
  }
  BitWriter& m_out;
  uint32_t m_low = 0;
  uint32_t m_range = 510;
  bool m_firstBit = true;
  int m_outstanding = 0;
};

// The NAL units of an Annex B buffer, each without its start code.
template <typename Visit>
inline void forEachNal(const uint8_t* data, size_t size, Visit visit) {
  size_t i = 0;
  auto startCodeAt = [&](size_t at) { return at + 3 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1; };
  while (i < size && !startCodeAt(i)) ++i;
  while (i < size) {
    const size_t begin = i + 3;
    size_t end = begin;
    while (end < size && !startCodeAt(end)) ++end;
    size_t last = end;
    // The zero of a four-byte start code, and trailing zeros, are not the unit's.
    while (last > begin && data[last - 1] == 0 && end < size) --last;
    if (last > begin) visit(data + begin, last - begin);
    i = end;
  }
}

inline bool isAnnexB(const uint8_t* data, int size) {
  return size >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

}  // namespace RepeatPictureBits
