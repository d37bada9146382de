#include "recording/engine/core/recording_frame_counts.h"

#include <algorithm>

void RecordingFrameCounts::add(const RecordingFrameCounts& other) {
  // The rate asked for is the same for every file of a recording; the times add up per file.
  written += other.written;
  skipped += other.skipped;
  seconds += other.seconds;
  stoppedEarlyAt = std::max(stoppedEarlyAt, other.stoppedEarlyAt);
  if (other.requestedFps > 0) requestedFps = other.requestedFps;
}

double RecordingFrameCounts::writtenShare() const {
  const double asked = requestedFps * seconds;
  return asked > 0 ? double(written) / asked : 1.0;
}

QString RecordingFrameCounts::summary() const {
  QString text = QStringLiteral("%1 frames written, %2 skipped: %3 of %4 fps over %5 s")
                     .arg(written)
                     .arg(skipped)
                     .arg(QString::number(writtenFps(), 'f', 1), QString::number(requestedFps, 'f', 0),
                          QString::number(seconds, 'f', 1));
  if (stoppedEarlyAt > 0)
    text += QStringLiteral("; the recording stopped early, at %1 s").arg(QString::number(stoppedEarlyAt, 'f', 2));
  return text;
}
