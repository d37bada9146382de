#include "platform/desktop/media_permissions.h"

#include <atomic>

namespace {
std::atomic<MediaPermissions*> installedMediaPermissions{nullptr};
}  // namespace

MediaPermissions& MediaPermissions::current() {
  static MediaPermissions x11;
  MediaPermissions* installed = installedMediaPermissions.load();
  return installed ? *installed : x11;
}

void MediaPermissions::install(MediaPermissions* permissions) { installedMediaPermissions.store(permissions); }
