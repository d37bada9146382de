#include "platform/media/hevc_repeat_pictures.h"
#include "platform/media/repeat_picture_bits.h"

#include <algorithm>
#include <functional>

namespace HevcRepeatBits {

using RepeatPictureBits::BitReader;
using RepeatPictureBits::BitWriter;

// A context's (m, n) from its initialisation value in the standard's tables.
RepeatPictureBits::CabacContext context(int initValue, int sliceQp) {
  return RepeatPictureBits::CabacContext((initValue >> 4) * 5 - 45, ((initValue & 15) << 3) - 16, sliceQp);
}

// The initialisation values of a P slice without cabac_init_flag (initType 1).
constexpr int kSplitCuInit[3] = {107, 139, 126};
constexpr int kCuSkipInit[3] = {197, 185, 201};

int ceilLog2(int64_t v) {
  int bits = 0;
  while ((int64_t(1) << bits) < v) ++bits;
  return bits;
}

void copyBits(BitWriter& w, const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  for (size_t bit = from; bit < to; ++bit) w.bit((bytes[bit / 8] >> (7 - bit % 8)) & 1);
}

constexpr int kIdrWithLeading = 19;
constexpr int kIdrAlone = 20;
constexpr int kSequenceParameterSet = 33;
constexpr int kPictureParameterSet = 34;

int nalType(const uint8_t* nal) { return (nal[0] >> 1) & 0x3f; }

}  // namespace HevcRepeatBits

bool HevcRepeatPictures::start(const uint8_t* parameterSets, int size) {
  using HevcRepeatBits::BitReader;
  m_active = false;
  if (!parameterSets || size < 8 || !RepeatPictureBits::isAnnexB(parameterSets, size)) return false;
  std::vector<std::vector<uint8_t>> sps, pps;
  RepeatPictureBits::forEachNal(parameterSets, size_t(size), [&](const uint8_t* nal, size_t length) {
    if (length < 3) return;
    if (HevcRepeatBits::nalType(nal) == HevcRepeatBits::kSequenceParameterSet)
      sps.push_back(RepeatPictureBits::unescape(nal, length));
    if (HevcRepeatBits::nalType(nal) == HevcRepeatBits::kPictureParameterSet)
      pps.push_back(RepeatPictureBits::unescape(nal, length));
  });
  if (sps.size() != 1 || pps.size() != 1) return false;

  BitReader s(sps[0], 16);
  s.u(4);
  if (s.u(3) != 0) return false;  // temporal sub-layers
  s.u(1);
  s.u(3);
  const uint32_t profile = s.u(5);
  // Main and Main 10: no extension of the slice header's syntax.
  if (profile != 1 && profile != 2) return false;
  s.u(32);
  s.u(32);
  s.u(16);
  s.u(8);  // level
  const uint32_t spsId = s.ue();
  const uint32_t chromaFormat = s.ue();
  if (chromaFormat == 3 && s.u(1)) return false;  // separate colour planes
  m_chroma = chromaFormat != 0;
  m_width = int(s.ue());
  m_height = int(s.ue());
  if (s.u(1))
    for (int i = 0; i < 4; ++i) s.ue();
  s.ue();
  s.ue();
  m_log2MaxPocLsb = int(s.ue()) + 4;
  s.u(1);
  m_maxReferences = int(s.ue());
  const uint32_t reordered = s.ue();
  s.ue();
  m_log2MinCb = int(s.ue()) + 3;
  m_log2Ctb = m_log2MinCb + int(s.ue());
  for (int i = 0; i < 4; ++i) s.ue();  // transform sizes and depths
  if (s.u(1) && s.u(1)) return false;  // scaling lists of the sequence's own
  s.u(1);
  m_sao = s.u(1);
  if (s.u(1)) {  // PCM: never in a skipped block, its fields only read past
    s.u(8);
    s.ue();
    s.ue();
    s.u(1);
  }
  const uint32_t storedReferenceSets = s.ue();
  const uint32_t longTerm = s.u(1);
  const uint32_t temporalMvp = s.u(1);
  if (s.failed() || reordered != 0 || storedReferenceSets != 0 || longTerm || temporalMvp || m_maxReferences < 1 ||
      m_log2MaxPocLsb > 16 || m_width <= 0 || m_height <= 0 || m_log2Ctb > 6 || m_log2Ctb < m_log2MinCb)
    return false;

  BitReader p(pps[0], 16);
  m_ppsId = int(p.ue());
  if (p.ue() != spsId) return false;
  m_dependentSlices = p.u(1);
  m_outputFlag = p.u(1);
  m_extraSliceHeaderBits = int(p.u(3));
  p.u(1);
  m_cabacInitPresent = p.u(1);
  m_defaultRefsL0 = int(p.ue()) + 1;
  p.ue();
  m_initQp = 26 + p.se();
  p.u(1);
  p.u(1);
  if (p.u(1)) p.ue();  // QP deltas: never in a skipped block
  p.se();
  p.se();
  m_sliceChromaQpOffsets = p.u(1);
  m_weightedPred = p.u(1);
  p.u(1);
  const bool bypass = p.u(1);
  const bool tiles = p.u(1);
  m_entryPoints = p.u(1);
  m_loopFilterAcrossSlices = p.u(1);
  m_deblockingOverride = false;
  m_deblockingDisabled = false;
  if (p.u(1)) {
    m_deblockingOverride = p.u(1);
    m_deblockingDisabled = p.u(1);
    if (!m_deblockingDisabled) {
      p.se();
      p.se();
    }
  }
  const bool scalingLists = p.u(1);
  const bool listModification = p.u(1);
  p.ue();
  m_headerExtension = p.u(1);
  const bool extension = p.u(1);
  if (p.failed() || bypass || tiles || scalingLists || listModification || extension) return false;

  m_history.clear();
  m_kept.clear();
  m_encoderPoc = 0;
  m_lastPoc = 0;
  m_active = true;
  return true;
}

int HevcRepeatPictures::longestRun() const {
  // A picture and the oldest reference it keeps lie at most (run + 1) × references apart.
  return std::max(0, (1 << m_log2MaxPocLsb) / (2 * std::max(1, m_maxReferences)) - 2);
}

bool HevcRepeatPictures::follow(const uint8_t* data, int size, std::vector<uint8_t>* rewritten) {
  using HevcRepeatBits::BitReader;
  using HevcRepeatBits::BitWriter;
  if (!m_active || !RepeatPictureBits::isAnnexB(data, size)) return false;
  const int64_t maxLsb = int64_t(1) << m_log2MaxPocLsb;
  const int widthCtbs = (m_width + (1 << m_log2Ctb) - 1) >> m_log2Ctb;
  const int heightCtbs = (m_height + (1 << m_log2Ctb) - 1) >> m_log2Ctb;
  bool changed = false;
  std::vector<uint8_t> out;
  int64_t pictureEncoderPoc = m_encoderPoc;
  int64_t picturePoc = m_history.empty() ? 0 : m_history.back().poc;
  RepeatPictureBits::forEachNal(data, size_t(size), [&](const uint8_t* nal, size_t length) {
    static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
    auto keep = [&] {
      out.insert(out.end(), kStartCode, kStartCode + 4);
      out.insert(out.end(), nal, nal + length);
    };
    const int type = length >= 3 ? HevcRepeatBits::nalType(nal) : 63;
    if (type == HevcRepeatBits::kIdrWithLeading || type == HevcRepeatBits::kIdrAlone) {
      // Counts start again; nothing before is referenced.
      if (nal[2] & 0x80) {
        m_history.assign(1, Written{0, 0});
        m_kept.assign(1, 0);
        m_encoderPoc = m_lastPoc = 0;
        pictureEncoderPoc = picturePoc = 0;
      }
      keep();
      return;
    }
    if (type > 21 || (type >= 10 && type <= 15) || (type >= 16 && type <= 18)) {
      keep();  // not a picture (or one that starts counts anew, which the encoder here never writes)
      return;
    }
    std::vector<uint8_t> rbsp = RepeatPictureBits::unescape(nal, length);
    BitReader r(rbsp, 16);
    const bool first = r.u(1);
    if (type >= 16) r.u(1);
    r.ue();
    bool dependent = false;
    if (!first) {
      if (m_dependentSlices) dependent = r.u(1);
      r.u(HevcRepeatBits::ceilLog2(int64_t(widthCtbs) * heightCtbs));
    }
    if (dependent) {
      keep();
      return;
    }
    r.u(m_extraSliceHeaderBits);
    const uint32_t sliceType = r.ue();
    if (m_outputFlag) r.u(1);
    const size_t pocAt = r.position();
    const int64_t lsb = r.u(m_log2MaxPocLsb);
    if (r.u(1)) {  // a stored set: start() refused streams that have any
      keep();
      return;
    }
    const uint32_t negatives = r.ue();
    const uint32_t positives = r.ue();
    std::vector<int64_t> deltas;
    std::vector<bool> used;
    int64_t delta = 0;
    for (uint32_t i = 0; i < negatives && i < 16; ++i) {
      delta -= int64_t(r.ue()) + 1;
      deltas.push_back(delta);
      used.push_back(r.u(1));
    }
    const size_t rpsEnd = r.position();
    // The rest of the header, read through to where its slice data starts.
    bool saoLuma = false, saoChroma = false;
    if (m_sao) {
      saoLuma = r.u(1);
      if (m_chroma) saoChroma = r.u(1);
    }
    if (sliceType == 1) {
      int refs = m_defaultRefsL0;
      if (r.u(1)) refs = int(r.ue()) + 1;
      if (m_cabacInitPresent) r.u(1);
      if (m_weightedPred) {
        r.ue();
        if (m_chroma) r.se();
        std::vector<bool> luma(size_t(std::clamp(refs, 0, 16))), chroma(luma.size());
        for (size_t i = 0; i < luma.size(); ++i) luma[i] = r.u(1);
        if (m_chroma)
          for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = r.u(1);
        for (size_t i = 0; i < luma.size(); ++i) {
          if (luma[i]) {
            r.se();
            r.se();
          }
          if (chroma[i])
            for (int j = 0; j < 4; ++j) r.se();
        }
      }
      r.ue();
    }
    r.se();
    if (m_sliceChromaQpOffsets) {
      r.se();
      r.se();
    }
    bool deblockingDisabled = m_deblockingDisabled;
    if (m_deblockingOverride && r.u(1)) {
      deblockingDisabled = r.u(1);
      if (!deblockingDisabled) {
        r.se();
        r.se();
      }
    }
    if (m_loopFilterAcrossSlices && (saoLuma || saoChroma || !deblockingDisabled)) r.u(1);
    if (m_entryPoints) {
      const uint32_t entries = r.ue();
      if (entries) {
        const int bits = int(r.ue()) + 1;
        for (uint32_t i = 0; i < entries && !r.failed(); ++i) r.u(bits);
      }
    }
    if (m_headerExtension) {
      const uint32_t bytes = r.ue();
      for (uint32_t i = 0; i < bytes && !r.failed(); ++i) r.u(8);
    }
    const size_t headerEnd = r.position();
    if (r.failed() || positives != 0 || sliceType > 2 || sliceType == 0 || r.u(1) != 1) {
      keep();
      return;
    }

    if (first) {
      // The encoder's own count, from the lsb and its last picture (every one of its pictures is
      // a reference of the lowest sub-layer).
      const int64_t prevLsb = m_encoderPoc & (maxLsb - 1);
      int64_t msb = m_encoderPoc - prevLsb;
      if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2) msb += maxLsb;
      else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2) msb -= maxLsb;
      pictureEncoderPoc = msb + lsb;
      picturePoc = m_lastPoc + std::max<int64_t>(1, pictureEncoderPoc - m_encoderPoc);
      m_encoderPoc = pictureEncoderPoc;
      m_lastPoc = picturePoc;
      m_history.push_back(Written{pictureEncoderPoc, picturePoc});
      while (m_history.size() > 64) m_history.pop_front();
    }
    std::vector<int64_t> distances;
    for (int64_t d : deltas) {
      const int64_t reference = pictureEncoderPoc + d;
      const auto found = std::find_if(m_history.begin(), m_history.end(),
                                      [&](const Written& w) { return w.encoderPoc == reference; });
      distances.push_back(found == m_history.end() ? -d : picturePoc - found->poc);
    }
    if (first) {
      m_kept.assign(1, picturePoc);
      for (int64_t d : distances) m_kept.push_back(picturePoc - d);
      std::sort(m_kept.begin(), m_kept.end(), std::greater<>());
      m_kept.erase(std::unique(m_kept.begin(), m_kept.end()), m_kept.end());
      if (int(m_kept.size()) > m_maxReferences) m_kept.resize(size_t(m_maxReferences));
    }
    bool moved = picturePoc != pictureEncoderPoc;
    for (size_t i = 0; i < deltas.size(); ++i) moved = moved || distances[i] != -deltas[i];
    if (!moved) {
      keep();
      return;
    }

    BitWriter w;
    HevcRepeatBits::copyBits(w, rbsp, 0, pocAt);
    w.put(uint32_t(picturePoc & (maxLsb - 1)), m_log2MaxPocLsb);
    w.bit(0);
    w.ue(uint32_t(distances.size()));
    w.ue(0);
    int64_t previous = 0;
    for (size_t i = 0; i < distances.size(); ++i) {
      w.ue(uint32_t(std::max<int64_t>(0, distances[i] - previous - 1)));
      w.bit(used[i]);
      previous = distances[i];
    }
    HevcRepeatBits::copyBits(w, rbsp, rpsEnd, headerEnd);
    w.bit(1);
    while (!w.aligned()) w.bit(0);
    const size_t dataAt = (headerEnd + 8) / 8;
    std::vector<uint8_t>& bytes = w.bytes();
    bytes.insert(bytes.end(), rbsp.begin() + std::ptrdiff_t(std::min(dataAt, rbsp.size())), rbsp.end());
    RepeatPictureBits::appendEscaped(&out, bytes);
    changed = true;
  });
  if (changed) *rewritten = std::move(out);
  return changed;
}

std::vector<uint8_t> HevcRepeatPictures::nextRepeat() {
  using HevcRepeatBits::BitWriter;
  const int64_t poc = ++m_lastPoc;
  const int64_t maxLsb = int64_t(1) << m_log2MaxPocLsb;
  const int ctb = 1 << m_log2Ctb;
  const int widthCtbs = (m_width + ctb - 1) / ctb;
  const int heightCtbs = (m_height + ctb - 1) / ctb;
  const int addressBits = HevcRepeatBits::ceilLog2(int64_t(widthCtbs) * heightCtbs);
  const int minCbsAcross = (m_width >> m_log2MinCb) + 1;
  const int minCbsDown = ctb >> m_log2MinCb;

  std::vector<uint8_t> out;
  for (int row = 0; row < heightCtbs; ++row) {
    BitWriter w;
    w.put(0x02, 8);  // a trailing picture that may be referenced (none will), layer 0
    w.put(0x01, 8);  // the lowest sub-layer
    w.bit(row == 0);
    w.ue(uint32_t(m_ppsId));
    if (row) {
      if (m_dependentSlices) w.bit(0);
      w.put(uint32_t(row * widthCtbs), addressBits);
    }
    w.put(0, m_extraSliceHeaderBits);
    w.ue(1);  // P
    if (m_outputFlag) w.bit(1);
    w.put(uint32_t(poc & (maxLsb - 1)), m_log2MaxPocLsb);
    // Every picture the encoder may still predict from is kept; the nearest is the one repeated.
    w.bit(0);
    w.ue(uint32_t(m_kept.size()));
    w.ue(0);
    int64_t previous = 0;
    for (size_t i = 0; i < m_kept.size(); ++i) {
      w.ue(uint32_t(std::max<int64_t>(0, poc - m_kept[i] - previous - 1)));
      w.bit(i == 0);
      previous = poc - m_kept[i];
    }
    if (m_sao) {
      w.bit(0);
      if (m_chroma) w.bit(0);
    }
    w.bit(1);  // one reference in the list
    w.ue(0);
    if (m_cabacInitPresent) w.bit(0);
    if (m_weightedPred) {
      w.ue(0);
      if (m_chroma) w.se(0);
      w.bit(0);  // the reference's samples as they are
      if (m_chroma) w.bit(0);
    }
    w.ue(4);  // one merge candidate: no merge index to code
    w.se(0);
    if (m_sliceChromaQpOffsets) {
      w.se(0);
      w.se(0);
    }
    if (m_deblockingOverride) w.bit(0);
    if (m_loopFilterAcrossSlices && !m_deblockingDisabled) w.bit(0);
    if (m_entryPoints) w.ue(0);  // one row: one substream
    if (m_headerExtension) w.ue(0);
    w.bit(1);
    while (!w.aligned()) w.bit(0);

    RepeatPictureBits::CabacContext split[3] = {HevcRepeatBits::context(HevcRepeatBits::kSplitCuInit[0], m_initQp),
                                                HevcRepeatBits::context(HevcRepeatBits::kSplitCuInit[1], m_initQp),
                                                HevcRepeatBits::context(HevcRepeatBits::kSplitCuInit[2], m_initQp)};
    RepeatPictureBits::CabacContext skip[3] = {HevcRepeatBits::context(HevcRepeatBits::kCuSkipInit[0], m_initQp),
                                               HevcRepeatBits::context(HevcRepeatBits::kCuSkipInit[1], m_initQp),
                                               HevcRepeatBits::context(HevcRepeatBits::kCuSkipInit[2], m_initQp)};
    RepeatPictureBits::CabacWriter cabac(w);
    const int top = row * ctb;
    // The quadtree depth of each minimum block of the row, for the split flags' contexts.
    std::vector<int8_t> depth(size_t(minCbsAcross) * size_t(minCbsDown), 0);
    auto depthAt = [&](int x, int y) {
      return depth[size_t((y - top) >> m_log2MinCb) * size_t(minCbsAcross) + size_t(x >> m_log2MinCb)];
    };
    auto codingUnit = [&](int x0, int y0, int log2Size, int d) {
      cabac.decision(skip[(x0 > 0) + (y0 > top)], 1);
      const int size = 1 << log2Size;
      for (int y = y0; y < std::min(y0 + size, m_height); y += 1 << m_log2MinCb)
        for (int x = x0; x < std::min(x0 + size, m_width); x += 1 << m_log2MinCb)
          depth[size_t((y - top) >> m_log2MinCb) * size_t(minCbsAcross) + size_t(x >> m_log2MinCb)] = int8_t(d);
    };
    auto quadtree = [&](auto& self, int x0, int y0, int log2Size, int d) -> void {
      const int size = 1 << log2Size;
      if (x0 + size <= m_width && y0 + size <= m_height && log2Size > m_log2MinCb) {
        const int inc = (x0 > 0 && depthAt(x0 - 1, y0) > d) + (y0 > top && depthAt(x0, y0 - 1) > d);
        cabac.decision(split[inc], 0);
        codingUnit(x0, y0, log2Size, d);
      } else if (log2Size > m_log2MinCb) {
        const int half = size / 2;
        for (int k = 0; k < 4; ++k) {
          const int x1 = x0 + (k & 1) * half;
          const int y1 = y0 + (k >> 1) * half;
          if (x1 < m_width && y1 < m_height) self(self, x1, y1, log2Size - 1, d + 1);
        }
      } else {
        codingUnit(x0, y0, log2Size, d);
      }
    };
    for (int column = 0; column < widthCtbs; ++column) {
      quadtree(quadtree, column * ctb, top, m_log2Ctb, 0);
      cabac.terminate(column == widthCtbs - 1);
    }
    while (!w.aligned()) w.bit(0);
    RepeatPictureBits::appendEscaped(&out, w.bytes());
  }
  return out;
}
