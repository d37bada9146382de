#pragma once

#include "history/capture_history_file_renamer.h"
#include "history/capture_history_file_trasher.h"
#include "platform/foundation/service_slot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <map>
#include <optional>

// The library of saved web captures: the capture browsers enter what they save, the capture
// history's lists show it beside the capture records, and the library's sheets rename, convert
// and delete through it. The web-capture library implements the store and installs it at
// start-up; while none is installed there are no web captures. Main thread only.
class WebCaptureHistoryStore : public ServiceSlot<WebCaptureHistoryStore> {
 public:
  struct Entry {
    QUuid id;
    QString fileName;
    QDateTime date;
    qint64 fileSize = 0;
    QString saveLocation;
    QByteArray bookmarkData;
    bool operator==(const Entry& other) const = default;
  };

  virtual ~WebCaptureHistoryStore() = default;

  // Every entry in stored order (oldest first), and whether a reconciliation is running.
  virtual QList<Entry> entries() const = 0;
  virtual bool isReconciling() const = 0;

  // The entry's file, through the store's resolve caches; none when it no longer resolves.
  virtual std::optional<QString> resolvedURL(const Entry& entry) = 0;
  // The entries whose files still resolve, newest first.
  virtual QList<Entry> availableEntries() = 0;
  // The file resolves and does not lie in the Trash.
  virtual bool isFileAvailable(const Entry& entry) = 0;
  // Shows the file in the file manager; nothing when it does not resolve.
  virtual void revealInFinder(const Entry& entry) = 0;
  // The store's one date format: medium date, short time.
  virtual QString formattedDate(const QDateTime& date) const = 0;
  // The files of `availableEntries`, same order.
  virtual QStringList availableFileURLs() = 0;

  // Enters a file just saved; nothing for a file that may not be probed or does not exist.
  virtual void addEntry(const QString& filePath) = 0;
  // Gives the file a new base name (the extension stays) and rewrites its entry: the new path,
  // or the error whose text the user sees.
  virtual CaptureHistoryFileRenamer::Result rename(const Entry& entry, const QString& newBaseName) = 0;
  virtual std::optional<CaptureHistoryFileTrasherError> moveToTrash(const Entry& entry) = 0;
  // Forgets every entry; the files stay on disk.
  virtual void clearAll() = 0;
  // Asks for a check against the disk; unforced requests are throttled to one per 30 s.
  virtual void scheduleReconcile(bool force) = 0;

  // Views redraw when the entries change: the store calls every observer after each change.
  int addObserver(std::function<void()> observer) {
    m_observers.emplace(++m_lastObserver, std::move(observer));
    return m_lastObserver;
  }
  void removeObserver(int token) { m_observers.erase(token); }

 protected:
  void notifyObservers() {
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers) observer();
  }

 private:
  std::map<int, std::function<void()>> m_observers;
  int m_lastObserver = 0;
};
