#pragma once

#include <QString>

// What a recording's files received against what their streams were asked for: every tick of a
// stream either brought a frame that was written, or is counted as skipped (the capture came
// late, every buffer was still busy, the read failed, or the frame was let go before the writer).
struct RecordingFrameCounts {
  qint64 written = 0;
  qint64 skipped = 0;
  double requestedFps = 0;
  double seconds = 0;  // recorded time (pauses left out), summed over the files
  // A file's writer failed (a full disk) and what it kept ends before the stop: the counts are
  // those of the kept part, and this is where it ends, the latest of the files' (0: none did).
  double stoppedEarlyAt = 0;

  void add(const RecordingFrameCounts& other);
  // Frames per second the files got, and their share of the frames asked for (1 when unknown).
  double writtenFps() const { return seconds > 0 ? double(written) / seconds : 0; }
  double writtenShare() const;
  // Below this share of the asked-for rate a run's transcript carries a warning.
  static constexpr double kLowRateShare = 0.8;
  bool isLowRate() const { return seconds > 0 && writtenShare() < kLowRateShare; }
  // "1200 frames written, 300 skipped: 48.0 of 60 fps over 25.0 s", and after it
  // "; the recording stopped early, at 25.02 s" when it did.
  QString summary() const;
};
