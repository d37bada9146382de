#include "platform/media/h264_repeat_pictures.h"
#include "platform/media/repeat_picture_bits.h"

#include <algorithm>
#include <array>
#include <cstddef>

bool H264RepeatPictures::start(const uint8_t* parameterSets, int size) {
  m_active = false;
  if (!parameterSets || size < 8) return false;
  std::vector<std::vector<uint8_t>> sps, pps;
  auto take = [&](const uint8_t* nal, size_t length) {
    if (length < 2) return;
    const int type = nal[0] & 0x1f;
    if (type == 7) sps.push_back(RepeatPictureBits::unescape(nal, length));
    if (type == 8) pps.push_back(RepeatPictureBits::unescape(nal, length));
  };
  if (RepeatPictureBits::isAnnexB(parameterSets, size)) {
    RepeatPictureBits::forEachNal(parameterSets, size_t(size), take);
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

  RepeatPictureBits::BitReader s(sps[0], 8);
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

  RepeatPictureBits::BitReader p(pps[0], 8);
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
  if (!m_active || !RepeatPictureBits::isAnnexB(data, size)) return false;
  const int maxFrameNum = 1 << m_log2MaxFrameNum;
  bool changed = false;
  std::vector<uint8_t> out;
  RepeatPictureBits::forEachNal(data, size_t(size), [&](const uint8_t* nal, size_t length) {
    const int type = nal[0] & 0x1f;
    const bool reference = (nal[0] >> 5) & 3;
    if (type == 5) {
      m_inserted = 0;
      m_lastRefFrameNum = 0;
    }
    if (type != 1 || m_inserted == 0) {
      if (type == 1 && reference) {
        std::vector<uint8_t> rbsp = RepeatPictureBits::unescape(nal, std::min<size_t>(length, 16));
        RepeatPictureBits::BitReader r(rbsp, 8);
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
    std::vector<uint8_t> rbsp = RepeatPictureBits::unescape(nal, length);
    RepeatPictureBits::BitReader r(rbsp, 8);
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
    RepeatPictureBits::appendEscaped(&out, rbsp);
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

  RepeatPictureBits::BitWriter w;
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
    RepeatPictureBits::CabacContext skip(23, 33, m_sliceQp);
    RepeatPictureBits::CabacWriter cabac(w);
    for (int mb = 0; mb < m_picSizeInMbs; ++mb) {
      cabac.decision(skip, 1);
      cabac.terminate(mb == m_picSizeInMbs - 1);
    }
  } else {
    w.ue(uint32_t(m_picSizeInMbs));
    w.bit(1);
  }
  while (!w.aligned()) w.bit(0);
  std::vector<uint8_t> out;
  RepeatPictureBits::appendEscaped(&out, w.bytes());
  return out;
}
