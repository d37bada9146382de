#pragma once

#include <climits>
#include <cstdint>
#include <vector>

// Pictures that repeat the one before them, written into an encoder's stream without the encoder,
// and the encoder's own pictures carried on around them.
class RepeatPictures {
 public:
  virtual ~RepeatPictures() = default;
  // Reads the stream's parameter sets; false when a repeat cannot be written into this stream.
  virtual bool start(const uint8_t* parameterSets, int size) = 0;
  virtual bool active() const = 0;
  // Follows one encoded access unit (Annex B): true with its bytes in `rewritten` when it had to
  // change to stay in step with the repeats written before it, false when it stays as it is.
  virtual bool follow(const uint8_t* data, int size, std::vector<uint8_t>* rewritten) = 0;
  // The next repeat, one access unit in Annex B.
  virtual std::vector<uint8_t> nextRepeat() = 0;
  // How many repeats may follow one of the encoder's pictures in a row; the tick after them goes
  // to the encoder.
  virtual int longestRun() const { return INT_MAX; }
};
