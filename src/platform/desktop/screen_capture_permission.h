#pragma once

// Whether this process may read the screen. On X11 every client may, so the answer is always
// granted; the interface stays for a desktop portal later, and tests install a double to drive
// the picker's permission notes.
class ScreenCapturePermission {
 public:
  virtual ~ScreenCapturePermission() = default;
  virtual bool preflight() const { return true; }
  // Asks for access (may block: callers run it off the interface thread); answers preflight().
  virtual bool request() { return preflight(); }

  static ScreenCapturePermission& current();
  // Not owned; nullptr restores the X11 answer.
  static void install(ScreenCapturePermission* permission);
};
