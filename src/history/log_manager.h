#pragma once

#include "history/history_file_store.h"

#include <QStringList>

// The capture history: one record per saved screenshot or recording, kept in "activity.json" in
// the "QuilloraLogs" folder of the data folder. Records are resolved to their files through the
// recording output folder access. Main thread, except where a function says otherwise.
class LogManager : public HistoryFileStore {
  Q_OBJECT
 public:
  using EventType = HistoryRecordType;
  using LogEvent = HistoryFileRecord;

  // The shared store over the standard file, created on first use.
  static LogManager& shared();
  // Waits for the shared store's pending write, when the shared store exists (termination).
  static void flushSharedWrites();
  static QString defaultStorePath();
  static HistoryFileStoreStyle historyStyle();
  // Loads the store at `storePath` with the standard folder access and the main scheduler.
  explicit LogManager(const QString& storePath, QObject* parent = nullptr);
  LogManager(const QString& storePath, CaptureHistoryAccess access, Scheduler& scheduler, QObject* parent = nullptr);

  bool isReconcilingCaptureHistory() const { return isReconciling(); }
  QString logFileURL() const { return storePath(); }

  QStringList availableRecordings();
  QStringList availableScreenshots();

  static QString typeName(EventType type);
  // The check of one run in the capture history's words (any thread).
  static ReconcileResult reconcileEvents(const QList<LogEvent>& events, const CaptureHistoryAccess& access,
                                         const QString& outputDirectory) {
    return HistoryFileStore::reconcileEvents(events, access, outputDirectory, historyStyle());
  }

 private:
  QStringList availableFilesOfType(EventType type);
};
