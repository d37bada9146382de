#include "history/log_manager.h"

#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"

namespace {
LogManager* g_sharedLogManager = nullptr;
}

LogManager& LogManager::shared() {
  static LogManager* instance = g_sharedLogManager = new LogManager(defaultStorePath());
  return *instance;
}

void LogManager::flushSharedWrites() {
  if (g_sharedLogManager) g_sharedLogManager->flushWrites();
}

QString LogManager::defaultStorePath() {
  return StandardFolders::applicationSupport() + QStringLiteral("/QuilloraLogs/activity.json");
}

HistoryFileStoreStyle LogManager::historyStyle() {
  HistoryFileStoreStyle style;
  style.typing = HistoryFileCodec::Typing::typed;
  style.tag = QStringLiteral("[QuilloraTCC] ");
  style.storeName = QStringLiteral("LogManager");
  style.reconcileName = QStringLiteral("reconcileEvents");
  style.countName = QStringLiteral("eventCount");
  style.protectedRecordReason = QStringLiteral("capture history entry in protected folder without scope");
  style.loadFailure = QStringLiteral("Failed to load log events: ");
  style.saveFailure = QStringLiteral("Failed to save log events: ");
  style.damagedAside = QStringLiteral("⚠️ LogManager: Damaged capture history kept aside as ");
  style.queueLabel = QStringLiteral("com.quillora.logManager.reconcile");
  style.writesInBackground = true;
  style.writeQueueLabel = QStringLiteral("com.quillora.logManager.write");
  return style;
}

LogManager::LogManager(const QString& storePath, QObject* parent)
    : LogManager(storePath, CaptureHistoryAccess::standard(), Scheduler::main(), parent) {}

LogManager::LogManager(const QString& storePath, CaptureHistoryAccess access, Scheduler& scheduler, QObject* parent)
    : HistoryFileStore(historyStyle(), storePath, std::move(access), scheduler, parent) {}

QString LogManager::typeName(EventType type) {
  return type == EventType::recording ? QStringLiteral("recording") : QStringLiteral("screenshot");
}

QStringList LogManager::availableFilesOfType(EventType type) {
  QStringList files;
  for (const LogEvent& event : events()) {
    if (event.type != type || !isFileAvailable(event)) continue;
    files.append(*resolvedFileURL(event));
  }
  return files;
}

QStringList LogManager::availableRecordings() { return availableFilesOfType(EventType::recording); }
QStringList LogManager::availableScreenshots() { return availableFilesOfType(EventType::screenshot); }
