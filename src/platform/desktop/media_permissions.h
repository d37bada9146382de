#pragma once

#include <functional>

// Whether this process may record from the microphone. On X11 every client may, so the answer is
// always authorised; the interface stays for a desktop portal later, and tests install a double
// to drive the refused and not-yet-asked paths.
class MediaPermissions {
 public:
  enum class Status { notDetermined, restricted, denied, authorized };

  virtual ~MediaPermissions() = default;
  virtual Status audioAuthorizationStatus() const { return Status::authorized; }
  // Asks the user; the completion runs exactly once, on any thread, with whether access was granted.
  virtual void requestAudioAccess(std::function<void(bool granted)> completion) {
    if (completion) completion(audioAuthorizationStatus() == Status::authorized);
  }

  static MediaPermissions& current();
  // Not owned; nullptr restores the X11 answer.
  static void install(MediaPermissions* permissions);
};
