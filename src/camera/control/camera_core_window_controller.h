#pragma once

#include <QRect>
#include <optional>

class CameraCoreController;

// A CameraCore capture window as the recording manager opens and controls it; its session's
// camera controller records. The camera windows implement it.
class CameraCoreWindowController {
 public:
  virtual ~CameraCoreWindowController() = default;

  virtual CameraCoreController& cameraCoreController() = 0;
  // Shows the window (key and front, or front only when pinned) and activates the application.
  virtual void present() = 0;
  // The window exists (it may be hidden).
  virtual bool hasWindow() const = 0;
  virtual bool isWindowVisible() const = 0;
  virtual QRect windowFrame() const = 0;
  virtual void orderOut() = 0;
};
