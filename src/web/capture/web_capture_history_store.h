#pragma once

#include "platform/foundation/service_slot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <map>
#include <optional>

// The saved web captures as the capture history's lists see them. The web-capture library
// implements the store and installs it at start-up; while none is installed there are no web
// captures to list. Main thread only.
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
