#pragma once

#include <QMutex>
#include <atomic>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

// A named notification: who posted it (any value: a QObject*, a bool, nothing) and a small
// user-info map.
struct Notification {
  QString name;
  QVariant object;
  QVariantMap userInfo;

  QObject* sender() const { return object.value<QObject*>(); }
};

// Named notifications delivered synchronously, on the posting thread, to every observer of
// that name (and, when the observer gave one, only for that sender object). Observers may be
// added or removed from any thread and from inside a delivery; one removed during a delivery is
// not called afterwards.
class NotificationCenter {
 public:
  using Token = quint64;
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // name empty: every notification. object non-null: only notifications whose object is that
  // QObject. context non-null: the observer goes away with that object.
  Token addObserver(const QString& name, Handler handler, QObject* object = nullptr,
                    QObject* context = nullptr);
  void removeObserver(Token token);
  void removeObservers(QObject* context);

  void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
  void post(const Notification& notification);

 private:
  struct Entry {
    Token token = 0;
    QString name;
    QPointer<QObject> object;
    bool filtersObject = false;
    QObject* context = nullptr;
    Handler handler;
    std::atomic<bool> alive{true};
  };

  QMutex m_mutex;
  std::vector<std::shared_ptr<Entry>> m_entries;
  Token m_nextToken = 1;
};

// Observes for the lifetime of this object; the usual way for a class to hold its observers.
class NotificationObserverSet {
 public:
  explicit NotificationObserverSet(NotificationCenter& center) : m_center(&center) {}
  ~NotificationObserverSet() { clear(); }
  NotificationObserverSet(const NotificationObserverSet&) = delete;
  NotificationObserverSet& operator=(const NotificationObserverSet&) = delete;

  void add(const QString& name, NotificationCenter::Handler handler, QObject* object = nullptr) {
    m_tokens.push_back(m_center->addObserver(name, std::move(handler), object));
  }
  void clear() {
    for (auto t : m_tokens) m_center->removeObserver(t);
    m_tokens.clear();
  }

 private:
  NotificationCenter* m_center;
  std::vector<NotificationCenter::Token> m_tokens;
};
