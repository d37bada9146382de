#include "platform/desktop/screen_capture_permission.h"

#include <atomic>

namespace {
std::atomic<ScreenCapturePermission*> installedScreenCapturePermission{nullptr};
}  // namespace

ScreenCapturePermission& ScreenCapturePermission::current() {
  static ScreenCapturePermission x11;
  ScreenCapturePermission* installed = installedScreenCapturePermission.load();
  return installed ? *installed : x11;
}

void ScreenCapturePermission::install(ScreenCapturePermission* permission) {
  installedScreenCapturePermission.store(permission);
}
