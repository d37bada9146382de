#pragma once

#include "platform/media/camera_device.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// A camera without hardware, for machines that have none (CI, the test session): it draws a
// moving picture at the asked size and rate with its frame counter in the top row, behind the
// same CameraDevice interface as a real camera. Its faults are switched per test.
namespace SyntheticCamera {

// Shared with the test that drives the camera.
struct Control {
  std::atomic<bool> busy{false};          // streaming fails with EBUSY
  std::atomic<bool> accessDenied{false};  // opening fails with EACCES
  std::atomic<bool> suspended{false};     // frames stop coming (an interruption) until cleared
  std::atomic<int> failWithErrno{0};      // the running stream ends with this error (EIO, ENODEV)
  std::atomic<int> streamsStarted{0};
};

struct Description {
  QString uniqueID;
  QString name;
  std::vector<CameraFormat> formats;
  bool busy = false;
  bool accessDenied = false;
};

// A format line: "1280x720@30" (one rate) or "1920x1080@15-60" (a range).
std::optional<CameraFormat> parseFormat(const QString& text);

// A "<name>.camera" file: one format per line, optionally the words "busy" or "denied"; blank
// lines and lines starting with '#' are ignored. Id "synthetic:<name>", name <name>.
std::optional<Description> readFile(const QString& path);

std::shared_ptr<CameraDevice> make(const Description& description, std::shared_ptr<Control> control = nullptr);

// The frame number drawn into a synthetic frame (its top row), or -1 when the frame has none.
qint64 frameCounter(const PixelBuffer& frame);

}  // namespace SyntheticCamera
