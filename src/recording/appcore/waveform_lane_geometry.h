#pragma once

#include "recording/appcore/app_core_waveform_bucket.h"

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// One bar of a waveform lane: where it is drawn and whether it lies in the played part.
struct WaveformLaneBar {
  QRectF rect;
  double cornerRadius = 0;
  bool played = false;
};

// The bars of a lane of width × height, one per bucket, evenly spaced: each touches the centre
// line, upwards for a positive peak and downwards for a negative one, at least 1 high, 0.7 of
// its slot wide (at least 0.5). With a played fraction, the bars whose centre lies at or before
// the playhead are marked played. Peaks beyond full scale are drawn at full scale.
std::vector<WaveformLaneBar> waveformLaneBars(const std::vector<AppCoreWaveformBucket>& buckets, double width,
                                              double height, std::optional<double> progress);

// The fraction of the lane's width a pointer at x stands for, clamped to 0…1; none for a lane
// without width.
std::optional<double> waveformLaneSeekFraction(double x, double width);

// The elapsed-time read-out: "mm:ss" below an hour, "h:mm:ss" from an hour on, of the whole
// seconds (negative or not finite: 00:00).
QString formatElapsedTime(double seconds);
