#pragma once

#include "platform/media/pixel_buffer.h"

#include <QMutex>
#include <QString>
#include <optional>

struct MobilityCoreOptions;

// The camera picture a screen recording lays over its frames. Camera injection into screen
// recordings is not part of this build: the service never runs, so it never delivers a frame and
// a stop returns at once.
class CameraHeadlessCaptureService {
 public:
  static CameraHeadlessCaptureService& shared();

  bool isDeliveringFrames() const;
  std::optional<PixelBuffer> latestFrame() const;
  // Returns at once; "Already stopped" when nothing runs.
  void stop();

 private:
  mutable QMutex m_mutex;
  bool m_running = false;
};

// Prepares the camera for a screen recording's picture-in-picture when the options allow it.
void setupHeadlessCamera(const MobilityCoreOptions& options, const QString& logPrefix);
