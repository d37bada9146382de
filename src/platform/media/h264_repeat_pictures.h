#pragma once

#include "platform/media/repeat_pictures.h"

#include <cstdint>
#include <vector>

// A picture that repeats the one before it, written into an H.264 stream without its encoder: a
// P picture whose every macroblock is skipped (no residual, no motion), which decodes to exactly
// the reference it follows. It is a reference picture itself (the stream's picture order follows
// its frame numbers, which allows no two non-reference pictures in a row), so every picture the
// encoder writes after it, up to the next IDR, has its frame number moved on by the repeats in
// between. That is sound only while each encoded picture predicts from the one picture before it
// and nothing is reordered: start() refuses any other stream, whose repeats the encoder encodes.
class H264RepeatPictures : public RepeatPictures {
 public:
  // Reads the stream's parameter sets (Annex B, or an avcC record); false when a repeat cannot
  // be written this way (more than one reference picture, frame numbers that do not order
  // pictures, fields, slice groups...).
  bool start(const uint8_t* parameterSets, int size) override;
  bool active() const override { return m_active; }

  // Follows one encoded access unit (Annex B): true with its bytes in `rewritten` when its
  // frame numbers had to move, false when it stays as it is.
  bool follow(const uint8_t* data, int size, std::vector<uint8_t>* rewritten) override;
  // The next repeat, one access unit in Annex B.
  std::vector<uint8_t> nextRepeat() override;

 private:
  bool m_active = false;
  int m_log2MaxFrameNum = 4;
  int m_picSizeInMbs = 0;
  int m_ppsId = 0;
  int m_chromaArrayType = 1;
  int m_sliceQp = 26;
  bool m_cabac = false;
  bool m_weightedPred = false;
  bool m_deblockingControl = false;
  int m_inserted = 0;  // repeats since the last IDR, modulo MaxFrameNum
  int m_lastRefFrameNum = 0;
};
