#include "recording/engine/core/mobility_core_permissions.h"

#include "platform/foundation/log.h"

#include <QThreadPool>

namespace MobilityCorePermissions {

void ensureMicAuthorized(bool requestIfNeeded, std::function<void(bool)> completion) {
  (void)requestIfNeeded;  // nothing to prompt for: audio capture is not gated on X11
  QThreadPool::globalInstance()->start([completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

bool hasScreenRecordingAccess() { return true; }

bool requestScreenRecordingAccess() { return true; }

void openScreenRecordingSettings() {
  qlog(QStringLiteral("⏭️ MobilityCorePermissions: No screen recording privacy settings on this desktop, skipped"));
}

}  // namespace MobilityCorePermissions
