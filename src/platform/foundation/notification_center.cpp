#include "platform/foundation/notification_center.h"

#include <QMutexLocker>
#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // outlives every observer
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Handler handler,
                                                          QObject* object, QObject* context) {
  auto entry = std::make_shared<Entry>();
  entry->name = name;
  entry->object = object;
  entry->filtersObject = object != nullptr;
  entry->context = context;
  entry->handler = std::move(handler);
  Token token;
  {
    QMutexLocker lock(&m_mutex);
    token = m_nextToken++;
    entry->token = token;
    m_entries.push_back(entry);
  }
  if (context) {
    QObject::connect(context, &QObject::destroyed, context, [this, token] { removeObserver(token); },
                     Qt::DirectConnection);
  }
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  QMutexLocker lock(&m_mutex);
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [token](const auto& e) { return e->token == token; });
  if (it == m_entries.end()) return;
  (*it)->alive = false;
  m_entries.erase(it);
}

void NotificationCenter::removeObservers(QObject* context) {
  QMutexLocker lock(&m_mutex);
  for (auto& e : m_entries)
    if (e->context == context) e->alive = false;
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [context](const auto& e) { return e->context == context; }),
                  m_entries.end());
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Entry>> targets;
  {
    QMutexLocker lock(&m_mutex);
    for (const auto& e : m_entries) {
      if (!e->name.isEmpty() && e->name != notification.name) continue;
      if (e->filtersObject && (e->object.isNull() || e->object.data() != notification.sender())) continue;
      targets.push_back(e);
    }
  }
  // Handlers run without the lock so that they can post, add and remove observers themselves.
  for (const auto& e : targets) {
    if (e->alive) e->handler(notification);
  }
}
