#include "app/single_instance_manager.h"

#include "app/instance_channel.h"
#include "platform/desktop/single_instance_lock.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThread>

namespace {

// What a leftover lock file held, fit for one log line.
QString printable(const QString& text) {
  QString out;
  for (const QChar c : text.left(32)) out += c.isPrint() ? c : QChar(u'?');
  if (text.size() > 32) out += QStringLiteral("…");
  return out;
}

}  // namespace

const QString SingleInstanceManager::lockName = QStringLiteral("com.orbitalquarry.Quillora.SingleInstance");

SingleInstanceManager::SingleInstanceManager(const QString& folder, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_folder(folder), m_scheduler(scheduler),
      m_lock(std::make_unique<SingleInstanceLock>(lockFilePath())) {}

SingleInstanceManager::~SingleInstanceManager() = default;

SingleInstanceManager& SingleInstanceManager::shared() {
  static SingleInstanceManager* manager = new SingleInstanceManager(StandardFolders::runtime(), Scheduler::main());
  return *manager;
}

QString SingleInstanceManager::lockFilePath() const { return QDir(m_folder).filePath(lockName + QStringLiteral(".lock")); }

// Socket paths are limited to 107 bytes, so the socket takes a short name beside the lock file.
QString SingleInstanceManager::socketPath() const { return QDir(m_folder).filePath(QStringLiteral("quillora-instance.sock")); }

bool SingleInstanceManager::holdsLock() const { return m_lock->isHeld(); }

std::optional<QString> SingleInstanceManager::checkExistingInstance() const { return m_lock->ownerWhileHeldByAnother(); }

void SingleInstanceManager::refuse(const QString& owner) {
  qlog(QStringLiteral("🚫 Another instance is already running (PID: ") + printable(owner) + QStringLiteral(")"));
  showAlreadyRunningAlert();
}

bool SingleInstanceManager::acquireLock() {
  if (m_lock->isHeld()) return true;
  // A missing folder is no sign of another copy: make it (private), then look at the lock.
  if (!QDir(m_folder).exists() && QDir().mkpath(m_folder))
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (const auto owner = checkExistingInstance()) {
    refuse(*owner);
    return false;
  }
  SingleInstanceLock::Attempt attempt = m_lock->tryAcquire();
  if (attempt.outcome == SingleInstanceLock::Outcome::acquired)
    return finishAcquire(attempt.previousContent, QStringLiteral("✅ Single instance lock acquired successfully"));
  if (attempt.outcome == SingleInstanceLock::Outcome::heldByAnother) {
    refuse(attempt.ownerText);
    return false;
  }

  qlog(QStringLiteral("⚠️ Failed to acquire lock: ") + attempt.error);
  if (const auto owner = checkExistingInstance()) {
    refuse(*owner);
    return false;
  }
  // Nobody holds the lock, so whatever sits at the path (a link, a folder-less leftover) is
  // removed, never followed, and the lock is taken once more.
  m_lock->removeUnopenable();
  attempt = m_lock->tryAcquire();
  if (attempt.outcome == SingleInstanceLock::Outcome::acquired)
    return finishAcquire(attempt.previousContent, QStringLiteral("✅ Single instance lock acquired after cleanup"));
  if (attempt.outcome == SingleInstanceLock::Outcome::heldByAnother) {
    refuse(attempt.ownerText);
    return false;
  }
  qlog(QStringLiteral("❌ Failed to acquire lock after cleanup: ") + attempt.error);
  return false;
}

bool SingleInstanceManager::finishAcquire(const QString& previousContent, const QString& successLine) {
  if (!previousContent.isEmpty())
    qlog(QStringLiteral("🔒 SingleInstanceManager: Took over a lock file no running copy held (it said \"%1\")")
             .arg(printable(previousContent)));
  m_isFirstInstance = true;
  qlog(successLine);
  if (!m_server) {
    m_server = new InstanceChannelServer(this);
    connect(m_server, &InstanceChannelServer::activationRequested, this, [this](const QStringList& texts) {
      QList<QUrl> urls;
      for (const QString& text : texts) urls.append(QUrl(text, QUrl::StrictMode));
      emit handOffReceived(urls);
    });
    m_server->setActionTaker([this](const QString& action) { return m_actionTaker && m_actionTaker(action); });
  }
  QString error;
  if (!m_server->listen(socketPath(), &error))
    qlog(QStringLiteral("⚠️ SingleInstanceManager: Later copies cannot reach this one: ") + error);
  return true;
}

void SingleInstanceManager::showAlreadyRunningAlert(std::function<void()> openSettings) {
  QPointer<SingleInstanceManager> self(this);
  m_scheduler.async([self, openSettings] {
    if (!self || self->m_terminating) return;
    AlertRequest alert;
    alert.title = QStringLiteral("Quillora is Already Running");
    alert.message = QStringLiteral(
        "Quillora is already running in the system tray. You can access it by clicking the camera icon in your "
        "system tray, or open the settings window from there.");
    alert.style = AlertRequest::Style::informational;
    alert.buttons = {QStringLiteral("Open Settings"), QStringLiteral("OK")};
    alert.cancelButton = 1;
    AlertPresenter::current().present(alert, [self, openSettings](int button) {
      if (!self || button != 0) return;
      if (openSettings) openSettings();
      else self->bringExistingInstanceToFront();
    });
  });
}

bool SingleInstanceManager::bringExistingInstanceToFront(const QList<QUrl>& urls) {
  QStringList texts;
  for (const QUrl& url : urls) texts.append(url.toString(QUrl::FullyEncoded));
  QString error;
  if (!InstanceChannel::send(socketPath(), texts, handOffTimeoutMs, &error)) {
    qlog(QStringLiteral("⚠️ Failed to bring existing instance to front: ") + error);
    return false;
  }
  qlog(QStringLiteral("✅ Successfully brought existing instance to front"));
  return true;
}

bool SingleInstanceManager::handActionToExistingInstance(const QString& action, const QList<QUrl>& urls, QString* error) {
  QStringList texts;
  for (const QUrl& url : urls) texts.append(url.toString(QUrl::FullyEncoded));
  const QDeadlineTimer connecting(actionConnectRetryMs);
  QString reason;
  for (;;) {
    const InstanceChannel::HandOver outcome =
        InstanceChannel::handOverAction(socketPath(), action, texts, actionHandOffTimeoutMs, &reason);
    if (outcome == InstanceChannel::HandOver::taken) {
      qlog(QStringLiteral("✅ Handed the action %1 to the running copy").arg(action));
      return true;
    }
    // The holder takes the lock a moment before it listens: a socket not there yet is asked
    // again for as long as the lock is still held.
    if (outcome != InstanceChannel::HandOver::unreachable || connecting.hasExpired() || !checkExistingInstance()) break;
    QThread::msleep(100);
  }
  if (error) *error = reason;
  return false;
}

void SingleInstanceManager::setActionTaker(std::function<bool(const QString&)> taker) { m_actionTaker = std::move(taker); }

void SingleInstanceManager::releaseLock() {
  if (m_server) m_server->close();
  if (m_lock->isHeld()) QFile::remove(socketPath());
  m_lock->release();
  qlog(QStringLiteral("🔓 Single instance lock released"));
}
