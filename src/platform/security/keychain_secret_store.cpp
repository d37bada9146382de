#include "platform/security/keychain_secret_store.h"

#include <QMetaObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <qt6keychain/keychain.h>

struct KeychainSecretStore::Pending {
  QMutex mutex;
  QWaitCondition answered;
  bool finished = false;
  bool abandoned = false;
  Result result;
};

KeychainSecretStore::KeychainSecretStore() {
  m_thread.setObjectName(QStringLiteral("Keychain"));
  m_context = new QObject;
  m_context->moveToThread(&m_thread);
  QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
  // The thread starts with the first job: a copy that never reads a secret never holds it.
}

KeychainSecretStore::~KeychainSecretStore() {
  m_thread.quit();
  // A job stuck in the backend is not worth hanging the exit for.
  m_thread.wait(kWaitMs);
}

KeychainSecretStore& KeychainSecretStore::shared() {
  static KeychainSecretStore* store = new KeychainSecretStore;  // outlives every static caller
  return *store;
}

SecretStore::Result KeychainSecretStore::run(JobFactory makeJob) {
  if (m_overdue.load() > 0) return Result{Status::failed, -1, {}};
  std::call_once(m_started, [this] { m_thread.start(); });
  auto pending = std::make_shared<Pending>();
  QObject* context = m_context;
  std::atomic<int>* overdue = &m_overdue;
  QMetaObject::invokeMethod(m_context, [pending, context, overdue, makeJob] {
    QKeychain::Job* job = makeJob(context);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context, [pending, overdue](QKeychain::Job* done) {
      Result result;
      result.code = int(done->error());
      switch (done->error()) {
        case QKeychain::NoError:
          result.status = Status::success;
          if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) result.value = read->textData().toUtf8();
          break;
        case QKeychain::EntryNotFound: result.status = Status::itemNotFound; break;
        default: result.status = Status::failed; break;
      }
      QMutexLocker lock(&pending->mutex);
      pending->result = result;
      pending->finished = true;
      if (pending->abandoned) overdue->fetch_sub(1);
      pending->answered.wakeAll();
    });
    job->start();
  }, Qt::QueuedConnection);

  QMutexLocker lock(&pending->mutex);
  QDeadlineTimer deadline(kWaitMs);
  while (!pending->finished)
    if (!pending->answered.wait(&pending->mutex, deadline)) break;
  if (pending->finished) return pending->result;
  // Still running: later calls fail fast until it ends.
  pending->abandoned = true;
  overdue->fetch_add(1);
  return Result{Status::failed, -1, {}};
}

SecretStore::Result KeychainSecretStore::read(const QString& service, const QString& account) {
  return run([service, account](QObject* parent) {
    auto* job = new QKeychain::ReadPasswordJob(service, parent);
    job->setKey(account);
    return job;
  });
}

SecretStore::Result KeychainSecretStore::write(const QString& service, const QString& account, const QByteArray& value) {
  return run([service, account, value](QObject* parent) {
    auto* job = new QKeychain::WritePasswordJob(service, parent);
    job->setKey(account);
    job->setTextData(QString::fromUtf8(value));
    return job;
  });
}

SecretStore::Result KeychainSecretStore::remove(const QString& service, const QString& account) {
  return run([service, account](QObject* parent) {
    auto* job = new QKeychain::DeletePasswordJob(service, parent);
    job->setKey(account);
    return job;
  });
}
