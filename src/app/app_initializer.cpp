#include "app/app_initializer.h"

#include "notifications/notification_helper.h"
#include "app/startup_hooks.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

namespace {

bool run(const StartupHooks::Step& step) {
  if (!step) return false;
  step();
  return true;
}

}  // namespace

AppInitializer::AppInitializer(const StartupHooks& hooks, Scheduler& scheduler, UserNotificationCenter& notifications)
    : m_hooks(hooks), m_scheduler(scheduler), m_notifications(notifications) {}

void AppInitializer::initializeApp() {
  const StartupHooks& hooks = m_hooks;
  qlog(QStringLiteral("⚙️ initializeApp() called"));

  if (run(hooks.startMemoryMonitoring)) qlog(QStringLiteral("✅ Memory pressure monitoring started"));

  m_notifications.setCategories({NotificationHelper::categoryIdentifier});
  qlog(QStringLiteral("✅ Notification categories configured"));

  m_scheduler.after(500, [&hooks] {
    if (run(hooks.syncLoginLaunch)) qlog(QStringLiteral("✅ Login launch setting synced on startup"));
  });

  qlog(QStringLiteral("🔧 Starting immediate hotkey initialization"));
  if (run(hooks.initializeHotkeys)) qlog(QStringLiteral("✅ Hotkeys initialized immediately"));

  // History and its watcher expect output-folder access to be ready: keep this order.
  run(hooks.prepareRecordingOutputAccess);
  run(hooks.prepareWebCaptureOutputAccess);
  run(hooks.runLegacyCaptureFormatMigration);
  run(hooks.finishCaptureHistoryInitialization);
  if (run(hooks.startCaptureOutputWatcher))
    qlog(QStringLiteral("✅ Capture output directory watcher started (after output folder access)"));
  run(hooks.recoverCrashLeftRecordings);

  m_scheduler.async([&hooks] { run(hooks.reloadCaptureRunJournal); });
  m_scheduler.after(100, [&hooks] {
    if (run(hooks.verifyHotkeyRegistration)) qlog(QStringLiteral("✅ Hotkey verification complete"));
  });

  const QStringList missing = hooks.missingSteps();
  if (!missing.isEmpty())
    qlog(QStringLiteral("ℹ️ Start-up: not part of this build, skipped: ") + missing.join(QStringLiteral(", ")));
  qlog(QStringLiteral("✅ Quillora initialization complete"));
}
