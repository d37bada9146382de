#pragma once

#include "camera/model/camera_core_quality.h"
#include "platform/media/camera_device.h"

#include <functional>
#include <optional>

// Choosing a camera's capture format and frame duration for the configured quality: the exact
// size at the asked rate when the camera has it, else the best rate it offers at that size, else
// (for 1080p) the same at 720p; the frame duration is then fixed inside the chosen range.
namespace CameraCoreFormatSelection {

using LogSink = std::function<void(const QString&)>;

struct Choice {
  CameraFormat format;
  double rate = 0;
};

QString resolutionText(CameraCoreResolution resolution);  // "1080p", "720p"

// Locks the device, sets its format and duration (or leaves them, logged, when nothing fits)
// and unlocks it. The lock's error when the device cannot be configured.
std::optional<PlatformError> configureDeviceFormat(CameraDevice& device, CameraCoreResolution resolution,
                                                   CameraCoreFrameRate frameRate, const LogSink& log);

std::optional<Choice> selectFormat(const std::vector<CameraFormat>& formats, CameraCoreResolution resolution,
                                   double requestedRate, const LogSink& log);
std::optional<CameraFormat> findExactFormat(const std::vector<CameraFormat>& formats, CameraCoreResolution resolution,
                                            double requestedRate);
// Sets both the minimum and maximum frame duration (a fixed rate), or logs why it cannot.
void applyFrameDuration(CameraDevice& device, const CameraFormat& format, double rate, const LogSink& log);
// The duration applyFrameDuration would set; invalid (with the log line) when it would skip.
MediaTime frameDuration(const CameraFormat& format, double rate, const LogSink& log);
double clampedFrameRate(const CameraFormat& format, double rate);

}  // namespace CameraCoreFormatSelection
