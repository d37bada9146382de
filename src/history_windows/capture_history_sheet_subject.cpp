#include "history_windows/capture_history_sheet_subject.h"

#include "history_windows/capture_history_sheet_parts.h"
#include "platform/foundation/notification_center.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

std::optional<QString> CaptureHistorySheetSubject::availableFile() const {
  std::optional<QString> path = file();
  if (path && isPathInTrash(QDir::cleanPath(*path))) return std::nullopt;
  return path;
}

std::optional<QString> CaptureHistorySheetSubject::availableFileNow() const {
  std::optional<QString> path = freshlyResolvedFile ? freshlyResolvedFile() : file();
  if (!path || isPathInTrash(QDir::cleanPath(*path)) || !QFileInfo::exists(*path)) return std::nullopt;
  return path;
}

CaptureHistorySheetSubject CaptureHistorySheetSubject::forRecord(const LogManager::LogEvent& event,
                                                                 LogManager& logManager) {
  CaptureHistorySheetSubject subject;
  subject.id = event.id;
  subject.isRecording = event.type == HistoryRecordType::recording;
  subject.kindLabel = CaptureHistorySheetParts::kindLabel(event);
  subject.tint = CaptureHistorySheetParts::kindTint(event);
  subject.fileName = event.fileName;
  subject.date = event.date;
  subject.fileSize = event.fileSize;
  subject.saveLocation = event.saveLocation;
  QPointer<LogManager> manager(&logManager);
  subject.resolvedFile = [manager, event]() -> std::optional<QString> {
    return manager ? manager->resolvedFileURL(event) : std::nullopt;
  };
  subject.freshlyResolvedFile = [manager, id = event.id]() -> std::optional<QString> {
    return manager ? manager->freshFileURL(id) : std::nullopt;
  };
  subject.reveal = [manager, event] {
    if (manager) manager->revealInFinder(event);
  };
  subject.reconcile = [manager](bool force) {
    if (manager) manager->requestReconcile(force);
  };
  subject.rename = [manager, event](const QString& newBaseName) {
    if (!manager)
      return CaptureHistoryFileRenamer::Result{{}, CaptureHistoryFileRenamerError{CaptureHistoryFileRenamerError::Kind::fileNotFound, {}}};
    return manager->rename(event, newBaseName);
  };
  subject.moveToTrash = [manager, event]() -> std::optional<CaptureHistoryFileTrasherError> {
    if (!manager) return CaptureHistoryFileTrasherError{CaptureHistoryFileTrasherError::Kind::fileNotFound, {}};
    return manager->moveToTrash(event);
  };
  subject.recordEditedCopy = [manager](const QString& path) {
    if (!manager) return;
    manager->addEvent(path, HistoryRecordType::screenshot);
    NotificationCenter::defaultCenter().post(QStringLiteral("quilloraScreenshotDidSave"), {},
                                             {{QStringLiteral("fileURL"), QUrl::fromLocalFile(path)}});
  };
  subject.recordInPlaceEdit = [manager, event](const QString& path) {
    // The rewritten file is a new file on disk: without a fresh reference, a later move or
    // rename could not be followed.
    if (manager) manager->updateEntry(path, event.id, event.type, event.date);
  };
  return subject;
}
