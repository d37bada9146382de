#include "platform/media/h264_repeat_pictures.h"

#include <algorithm>
#include <array>
#include <cstddef>

// Named, not anonymous: the area builds as one unit, where other files' helpers live too.
namespace H264RepeatBits {

// H.264's arithmetic coder: codIRangeLPS by probability state and quantised range, and the
// states that follow a least probable symbol.
constexpr uint8_t kRangeLps[64][4] = {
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
constexpr uint8_t kNextStateAfterLps[64] = {0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12,
                                            13, 13, 15, 15, 16, 16, 18, 18, 19, 19, 21, 21, 22, 22, 23, 24,
                                            24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30, 31, 32, 32, 33,
                                            33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63};

// The bits of a NAL unit's payload with its emulation prevention bytes taken out.
std::vector<uint8_t> unescape(const uint8_t* data, size_t size) {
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

void appendEscaped(std::vector<uint8_t>* out, const std::vector<uint8_t>& rbsp) {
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

// The arithmetic coder of one slice, as far as a slice of skipped macroblocks needs it.
class CabacWriter {
 public:
  CabacWriter(BitWriter& out, int m, int n, int sliceQp) : m_out(out) {
    const int pre = std::clamp(((m * std::clamp(sliceQp, 0, 51)) >> 4) + n, 1, 126);
    m_state = pre <= 63 ? 63 - pre : pre - 64;
    m_mps = pre <= 63 ? 0 : 1;
  }
  void decision(int bin) {
    const int lps = kRangeLps[m_state][(m_range >> 6) & 3];
    m_range -= uint32_t(lps);
    if (bin != m_mps) {
      m_low += m_range;
      m_range = uint32_t(lps);
      if (m_state == 0) m_mps = 1 - m_mps;
      m_state = kNextStateAfterLps[m_state];
    } else {
      m_state = std::min(m_state + 1, 62);
    }
    renormalise();
  }
  // end_of_slice_flag; its last bit written at the end is the slice's stop bit.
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
  int m_state = 0;
  int m_mps = 0;
};

// The NAL units of an Annex B buffer, each without its start code.
template <typename Visit>
void forEachNal(const uint8_t* data, size_t size, Visit visit) {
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

bool isAnnexB(const uint8_t* data, int size) {
  return size >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

}  // namespace H264RepeatBits


bool H264RepeatPictures::start(const uint8_t* parameterSets, int size) {
  m_active = false;
  if (!parameterSets || size < 8) return false;
  std::vector<std::vector<uint8_t>> sps, pps;
  auto take = [&](const uint8_t* nal, size_t length) {
    if (length < 2) return;
    const int type = nal[0] & 0x1f;
    if (type == 7) sps.push_back(H264RepeatBits::unescape(nal, length));
    if (type == 8) pps.push_back(H264RepeatBits::unescape(nal, length));
  };
  if (H264RepeatBits::isAnnexB(parameterSets, size)) {
    H264RepeatBits::forEachNal(parameterSets, size_t(size), take);
  } else if (parameterSets[0] == 1) {
    // avcC: counted, length-prefixed sequence and then picture parameter sets.
    size_t at = 5;
    for (int set = 0; set < 2; ++set) {
      if (at >= size_t(size)) return false;
      const int count = set == 0 ? (parameterSets[at] & 0x1f) : parameterSets[at];
      ++at;
      for (int k = 0; k < count; ++k) {
        if (at + 2 > size_t(size)) return false;
        const size_t length = size_t(parameterSets[at]) << 8 | parameterSets[at + 1];
        at += 2;
        if (at + length > size_t(size)) return false;
        take(parameterSets + at, length);
        at += length;
      }
    }
  }
  // One of each is what the encoder writes; anything else is not a stream this knows.
  if (sps.size() != 1 || pps.size() != 1) return false;

  H264RepeatBits::BitReader s(sps[0], 8);
  const uint32_t profile = s.u(8);
  s.u(16);  // constraint flags, level
  const uint32_t spsId = s.ue();
  uint32_t chromaFormat = 1;
  static constexpr std::array<uint32_t, 12> kHighProfiles = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134};
  if (std::find(kHighProfiles.begin(), kHighProfiles.end(), profile) != kHighProfiles.end()) {
    chromaFormat = s.ue();
    if (chromaFormat == 3) return false;  // separate colour planes would add a field
    s.ue();                               // bit depths
    s.ue();
    s.u(1);
    if (s.u(1)) return false;  // scaling matrices: never written by the encoder here
  }
  m_log2MaxFrameNum = int(s.ue()) + 4;
  const uint32_t pocType = s.ue();
  const uint32_t refFrames = s.ue();
  s.u(1);  // gaps in frame numbers allowed
  const uint32_t widthMbs = s.ue() + 1;
  const uint32_t heightMapUnits = s.ue() + 1;
  const uint32_t frameMbsOnly = s.u(1);
  if (s.failed() || pocType != 2 || refFrames != 1 || !frameMbsOnly || m_log2MaxFrameNum > 16) return false;
  m_picSizeInMbs = int(widthMbs * heightMapUnits);
  m_chromaArrayType = int(chromaFormat);

  H264RepeatBits::BitReader p(pps[0], 8);
  m_ppsId = int(p.ue());
  if (p.ue() != spsId) return false;
  m_cabac = p.u(1);
  p.u(1);                    // bottom field order
  if (p.ue() != 0) return false;  // slice groups
  p.ue();                    // reference defaults: every repeat states its own
  p.ue();
  m_weightedPred = p.u(1);
  p.u(2);
  m_sliceQp = 26 + p.se();
  p.se();
  p.se();
  m_deblockingControl = p.u(1);
  p.u(1);
  const bool redundantPictures = p.u(1);
  if (p.failed() || redundantPictures || m_picSizeInMbs <= 0) return false;
  m_inserted = 0;
  m_lastRefFrameNum = 0;
  m_active = true;
  return true;
}

bool H264RepeatPictures::follow(const uint8_t* data, int size, std::vector<uint8_t>* rewritten) {
  if (!m_active || !H264RepeatBits::isAnnexB(data, size)) return false;
  const int maxFrameNum = 1 << m_log2MaxFrameNum;
  bool changed = false;
  std::vector<uint8_t> out;
  H264RepeatBits::forEachNal(data, size_t(size), [&](const uint8_t* nal, size_t length) {
    const int type = nal[0] & 0x1f;
    const bool reference = (nal[0] >> 5) & 3;
    if (type == 5) {
      m_inserted = 0;
      m_lastRefFrameNum = 0;
    }
    if (type != 1 || m_inserted == 0) {
      if (type == 1 && reference) {
        std::vector<uint8_t> rbsp = H264RepeatBits::unescape(nal, std::min<size_t>(length, 16));
        H264RepeatBits::BitReader r(rbsp, 8);
        r.ue();
        r.ue();
        r.ue();
        const uint32_t frameNum = r.u(m_log2MaxFrameNum);
        if (!r.failed()) m_lastRefFrameNum = int(frameNum);
      }
      static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
      out.insert(out.end(), kStartCode, kStartCode + 4);
      out.insert(out.end(), nal, nal + length);
      return;
    }
    std::vector<uint8_t> rbsp = H264RepeatBits::unescape(nal, length);
    H264RepeatBits::BitReader r(rbsp, 8);
    r.ue();  // first macroblock
    r.ue();  // slice type
    r.ue();  // picture parameter set
    const size_t at = r.position();
    const uint32_t frameNum = r.u(m_log2MaxFrameNum);
    if (r.failed()) return;
    const uint32_t moved = (frameNum + uint32_t(m_inserted)) % uint32_t(maxFrameNum);
    for (int i = 0; i < m_log2MaxFrameNum; ++i) {
      const size_t bit = at + size_t(i);
      const uint8_t mask = uint8_t(0x80 >> (bit % 8));
      if ((moved >> (m_log2MaxFrameNum - 1 - i)) & 1) rbsp[bit / 8] |= mask;
      else rbsp[bit / 8] &= uint8_t(~mask);
    }
    if (reference) m_lastRefFrameNum = int(moved);
    H264RepeatBits::appendEscaped(&out, rbsp);
    changed = true;
  });
  if (changed) *rewritten = std::move(out);
  return changed;
}

std::vector<uint8_t> H264RepeatPictures::nextRepeat() {
  const int maxFrameNum = 1 << m_log2MaxFrameNum;
  const int frameNum = (m_lastRefFrameNum + 1) % maxFrameNum;
  m_lastRefFrameNum = frameNum;
  m_inserted = (m_inserted + 1) % maxFrameNum;

  H264RepeatBits::BitWriter w;
  w.put(0x41, 8);  // a reference picture's non-IDR slice
  w.ue(0);         // from the first macroblock
  w.ue(5);         // P, as every slice of the picture
  w.ue(uint32_t(m_ppsId));
  w.put(uint32_t(frameNum), m_log2MaxFrameNum);
  w.bit(1);  // one reference picture: the one before
  w.ue(0);
  w.bit(0);  // the reference list as it is
  if (m_weightedPred) {
    w.ue(0);
    if (m_chromaArrayType != 0) w.ue(0);
    w.bit(0);  // default weights: the reference's samples as they are
    if (m_chromaArrayType != 0) w.bit(0);
  }
  w.bit(0);  // sliding window marking
  if (m_cabac) w.ue(0);
  w.se(0);
  if (m_deblockingControl) w.ue(1);  // nothing to filter between skipped macroblocks
  if (m_cabac) {
    while (!w.aligned()) w.bit(1);
    // Every neighbour of a macroblock is skipped or absent: mb_skip_flag always uses its first
    // context (cabac_init_idc 0: m 23, n 33).
    H264RepeatBits::CabacWriter cabac(w, 23, 33, m_sliceQp);
    for (int mb = 0; mb < m_picSizeInMbs; ++mb) {
      cabac.decision(1);
      cabac.terminate(mb == m_picSizeInMbs - 1);
    }
  } else {
    w.ue(uint32_t(m_picSizeInMbs));
    w.bit(1);
  }
  while (!w.aligned()) w.bit(0);
  std::vector<uint8_t> out;
  H264RepeatBits::appendEscaped(&out, w.bytes());
  return out;
}
