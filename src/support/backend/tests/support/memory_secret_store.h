#pragma once

#include "platform/security/secret_store.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

// A Secret Service stand-in for tests that run side by side (the session's one keyring would be
// shared between them). `failWrites` makes every write fail, as without a daemon.
class MemorySecretStore final : public SecretStore {
 public:
  Result read(const QString& service, const QString& account) override {
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("read ") + account;
    const QString key = service + QLatin1Char('/') + account;
    if (!m_items.contains(key)) return {Status::itemNotFound, 1, {}};
    return {Status::success, 0, m_items.value(key)};
  }
  Result write(const QString& service, const QString& account, const QByteArray& value) override {
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("write ") + account;
    if (failWrites) return {Status::failed, 2, {}};
    m_items.insert(service + QLatin1Char('/') + account, value);
    return {Status::success, 0, {}};
  }
  Result remove(const QString& service, const QString& account) override {
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("remove ") + account;
    return m_items.remove(service + QLatin1Char('/') + account) ? Result{Status::success, 0, {}}
                                                               : Result{Status::itemNotFound, 1, {}};
  }
  QStringList calls() const {
    QMutexLocker lock(&m_mutex);
    return m_calls;
  }
  bool failWrites = false;

 private:
  mutable QMutex m_mutex;
  QHash<QString, QByteArray> m_items;
  QStringList m_calls;
};
