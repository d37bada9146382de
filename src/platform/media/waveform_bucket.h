#pragma once

// One bucket of a waveform: the lowest and highest sample it spans, on the sample scale
// (full scale -1 … 1), never normalised.
struct WaveformBucket {
  float min = 0;
  float max = 0;
};
