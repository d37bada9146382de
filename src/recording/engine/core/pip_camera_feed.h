#pragma once

#include "platform/foundation/service_slot.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <optional>

struct MobilityCoreOptions;

// The camera a screen or AppCore recording lays over its frames (picture-in-picture). The camera
// area implements it (the headless camera stream) and the application installs it at start-up;
// with nothing installed a recording goes on without the camera. Readers may call from any thread.
class PipCameraFeed : public ServiceSlot<PipCameraFeed> {
 public:
  virtual ~PipCameraFeed() = default;

  // Starts the camera for a recording when its options allow it; logs and swallows every failure,
  // so the recording goes on without the camera.
  virtual void setUp(const MobilityCoreOptions& options, const QString& logPrefix) = 0;
  // Leaves the camera (the hardware goes when nobody else uses it) and forgets the frame.
  virtual void stop() = 0;
  // How often a camera switch went off so far; read with the switch when a recording's options
  // are made (MobilityCoreOptions::cameraSwitchOffsSeen). Main thread.
  virtual quint64 switchOffs() const { return 0; }
  virtual bool isDeliveringFrames() const = 0;
  // The newest frame while it is fresh.
  virtual std::optional<PixelBuffer> latestFrame() const = 0;
};
