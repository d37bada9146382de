#pragma once

#include "platform/foundation/trash.h"
#include "web/capture/web_capture_history_store.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

// The web-capture history as the capture lists see it, over real files: an entry resolves while
// its file exists. Records what was revealed.
class WebCaptureHistoryStoreDouble : public WebCaptureHistoryStore {
 public:
  QList<Entry> stored;
  QStringList revealed;

  Entry add(const QString& path, const QDateTime& date, qint64 size = 100) {
    Entry e;
    e.id = QUuid::createUuid();
    e.fileName = QFileInfo(path).fileName();
    e.saveLocation = QFileInfo(path).absolutePath();
    e.date = date;
    e.fileSize = size;
    stored.append(e);
    return e;
  }
  void changed() { notifyObservers(); }

  std::optional<QString> resolvedURL(const Entry& entry) override {
    const QString path = QDir(entry.saveLocation).filePath(entry.fileName);
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
  }
  QList<Entry> availableEntries() override {
    QList<Entry> available;
    for (const Entry& e : stored)
      if (resolvedURL(e)) available.append(e);
    return available;
  }
  bool isFileAvailable(const Entry& entry) override {
    const auto path = resolvedURL(entry);
    return path && !Trash::isPathInTrash(*path);
  }
  void revealInFinder(const Entry& entry) override {
    if (const auto path = resolvedURL(entry)) revealed << *path;
  }
  QString formattedDate(const QDateTime& date) const override { return date.toString(QStringLiteral("d MMM yyyy, HH:mm")); }

  // The library's changes are not what the lists' tests look at.
  QList<Entry> entries() const override { return stored; }
  bool isReconciling() const override { return false; }
  QStringList availableFileURLs() override {
    QStringList files;
    for (const Entry& e : availableEntries()) files << *resolvedURL(e);
    return files;
  }
  void addEntry(const QString&) override {}
  CaptureHistoryFileRenamer::Result rename(const Entry&, const QString&) override { return {}; }
  std::optional<CaptureHistoryFileTrasherError> moveToTrash(const Entry&) override { return std::nullopt; }
  void clearAll() override {}
  void scheduleReconcile(bool) override {}
};
