#pragma once

#include "history/capture_history_file_renamer.h"
#include "history/capture_history_file_trasher.h"
#include "history/log_manager.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The one file a capture-history sheet works on, whichever history lists it: a record of the
// capture history or a saved web capture. The sheets reach their history only through it, so
// the web-capture library's sheets are these sheets over another store. Main thread.
struct CaptureHistorySheetSubject {
  QString id;
  bool isRecording = false;
  QString kindLabel;  // "Screenshot", "Screen recording", "Web Capture"
  QColor tint;
  // What the history stored, shown when the file no longer resolves.
  QString fileName;
  QDateTime date;
  qint64 fileSize = 0;
  QString saveLocation;

  std::function<std::optional<QString>()> resolvedFile;  // none when it no longer resolves
  std::function<void()> reveal;                          // shows the file in the file manager
  std::function<void(bool force)> reconcile;
  std::function<CaptureHistoryFileRenamer::Result(const QString& newBaseName)> rename;
  std::function<std::optional<CaptureHistoryFileTrasherError>()> moveToTrash;
  std::function<void(const QString& path)> recordEditedCopy;  // enters an edited copy in the history
  // The file was rewritten in place: its record takes the new size and reference.
  std::function<void(const QString& path)> recordInPlaceEdit;

  // The file looked up afresh, past what the history last saw; none set: resolvedFile.
  std::function<std::optional<QString>()> freshlyResolvedFile;

  std::optional<QString> file() const { return resolvedFile ? resolvedFile() : std::nullopt; }
  // The file resolves and does not lie in the Trash.
  std::optional<QString> availableFile() const;
  // The same, looked up now: where a write about to happen goes, if anywhere.
  std::optional<QString> availableFileNow() const;
  bool isAvailable() const { return availableFile().has_value(); }

  // A record of `logManager`; everything is refused once the manager is gone.
  static CaptureHistorySheetSubject forRecord(const LogManager::LogEvent& event, LogManager& logManager);
};
