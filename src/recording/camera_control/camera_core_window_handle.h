#pragma once

#include <QRect>
#include <optional>

class CameraCoreController;

// A CameraCore capture window as the recording manager opens and controls it (it sits below the
// windows); its session's camera controller records. The camera windows implement it.
class CameraCoreWindowHandle {
 public:
  virtual ~CameraCoreWindowHandle() = default;

  virtual CameraCoreController& cameraCoreController() = 0;
  // Shows the window (key and front, or front only when pinned) and activates the application.
  virtual void present() = 0;
  // The window exists (it may be hidden).
  virtual bool hasWindow() const = 0;
  virtual bool isWindowVisible() const = 0;
  virtual QRect windowFrame() const = 0;
  virtual void orderOut() = 0;
  // Ends the camera work of the window (a running recording finalised, the session stopped).
  virtual void performCloseTeardown() {}
};
