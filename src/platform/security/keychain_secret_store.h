#pragma once

#include "platform/security/secret_store.h"

#include <QObject>
#include <QThread>
#include <mutex>
#include <atomic>
#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

// SecretStore over QtKeychain: items are generic passwords of a service and an account (the
// Secret Service attributes "server" and "user"). Jobs run on one keychain thread with an event
// loop; the calling thread waits on a semaphore, never in a nested event loop. A job that outlives
// its caller's wait keeps the thread busy: calls made meanwhile fail at once instead of queueing
// another five seconds behind it.
class KeychainSecretStore final : public SecretStore {
 public:
  static constexpr int kWaitMs = 5000;

  KeychainSecretStore();
  ~KeychainSecretStore() override;
  KeychainSecretStore(const KeychainSecretStore&) = delete;
  KeychainSecretStore& operator=(const KeychainSecretStore&) = delete;

  static KeychainSecretStore& shared();

  Result read(const QString& service, const QString& account) override;
  Result write(const QString& service, const QString& account, const QByteArray& value) override;
  Result remove(const QString& service, const QString& account) override;

 private:
  struct Pending;
  using JobFactory = std::function<QKeychain::Job*(QObject* parent)>;
  Result run(JobFactory makeJob);

  QThread m_thread;
  std::once_flag m_started;
  QObject* m_context = nullptr;  // lives on m_thread
  std::atomic<int> m_overdue{0};
};
