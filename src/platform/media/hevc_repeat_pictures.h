#pragma once

#include "platform/media/repeat_pictures.h"

#include <cstdint>
#include <deque>
#include <vector>

// A picture that repeats the one before it, written into an HEVC stream without its encoder: a P
// picture whose every coding block is skipped with no motion (merge candidates cut to one, which
// with no temporal predictor is the zero vector on the nearest reference), sample adaptive offset
// off and nothing for the deblocking filter to do, so it decodes to exactly the picture it
// follows. One slice per row of coding tree blocks, so that a stream coded in wavefronts needs
// no entry points.
//
// A repeat takes a picture order count of its own, so every picture the encoder writes after it,
// up to the next IDR, has its count moved on by the repeats in between and the reference set in
// its slice headers stated again in the moved counts. Each repeat keeps the pictures the
// encoder's last one kept (as many as the decoded picture buffer holds), predicts from that last
// one and is itself referenced by nothing. start() refuses streams whose pictures this cannot
// follow: temporal motion vector prediction (a skipped block would take its motion from the
// picture before), reordering, long-term references, tiles, reference sets kept in the sequence
// parameter set, and extensions that add to the slice header. The encoder must also predict each
// picture from one reference only (x265's ref=1, which its parameter sets do not show): a motion
// vector predicted from a block that refers to another picture is scaled by the pictures'
// distances, which the repeats in between change.
class HevcRepeatPictures : public RepeatPictures {
 public:
  bool start(const uint8_t* parameterSets, int size) override;
  bool active() const override { return m_active; }
  bool follow(const uint8_t* data, int size, std::vector<uint8_t>* rewritten) override;
  std::vector<uint8_t> nextRepeat() override;
  // Picture order counts are sent modulo 2^n and must stay within half of that of the oldest
  // reference kept: the encoder's pictures keep the counts of a run in bounds.
  int longestRun() const override;

 private:
  bool m_active = false;
  // Sequence and picture parameter sets.
  int m_width = 0, m_height = 0;
  int m_log2Ctb = 6, m_log2MinCb = 3;
  int m_log2MaxPocLsb = 8;
  int m_maxReferences = 1;  // sps_max_dec_pic_buffering_minus1: the pictures a repeat keeps
  bool m_chroma = true;
  bool m_sao = false;
  int m_ppsId = 0;
  bool m_dependentSlices = false;
  bool m_outputFlag = false;
  int m_extraSliceHeaderBits = 0;
  bool m_cabacInitPresent = false;
  int m_initQp = 26;
  bool m_sliceChromaQpOffsets = false;
  bool m_weightedPred = false;
  bool m_entryPoints = false;  // wavefronts
  bool m_loopFilterAcrossSlices = false;
  bool m_deblockingOverride = false;
  bool m_deblockingDisabled = false;
  bool m_headerExtension = false;
  int m_defaultRefsL0 = 1;

  // The encoder's pictures since the last IDR: their own counts and the ones they are written with.
  struct Written {
    int64_t encoderPoc;
    int64_t poc;
  };
  std::deque<Written> m_history;
  int64_t m_encoderPoc = 0;          // the encoder's last picture, in its own counts
  int64_t m_lastPoc = 0;             // the last picture written, repeats included
  std::vector<int64_t> m_kept;       // what the encoder's last picture referenced or is (written counts, nearest first)
};
