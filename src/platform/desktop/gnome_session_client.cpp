#include "platform/desktop/gnome_session_client.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>

#include <utility>

namespace GnomeSessionClient {

namespace {

const QString kService = QStringLiteral("org.gnome.SessionManager");
const QString kPath = QStringLiteral("/org/gnome/SessionManager");
const QString kManager = QStringLiteral("org.gnome.SessionManager");
const QString kClientPrivate = QStringLiteral("org.gnome.SessionManager.ClientPrivate");
// The session manager answers at once; it gives a client far longer to answer it.
constexpr int kCallTimeoutMs = 2000;
// Leaving the session at a quit of our own waits this long at most: a manager that does not
// answer drops us all the same when our connection goes.
constexpr int kUnregisterTimeoutMs = 500;

class Client : public QObject {
  Q_OBJECT
 public:
  Client(const QString& appId, Handlers handlers, QObject* parent)
      : QObject(parent), m_appId(appId), m_handlers(std::move(handlers)) {
    // What the session started us with names this start of ours; children must not reuse it.
    m_startupId = qEnvironmentVariable("DESKTOP_AUTOSTART_ID");
    qunsetenv("DESKTOP_AUTOSTART_ID");
  }

  void start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // A session manager that comes up after us, or comes back after a crash, knows nothing of us:
    // we register with each one that takes the name, and forget the one that let it go.
    auto* owners = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
              if (!oldOwner.isEmpty()) forget();
              if (!newOwner.isEmpty()) registerNow();
            });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Client::unregister);
    // Heard on every path before we register: the manager may ask at once after its answer, before
    // a rule for our own path would have reached the bus. Each slot takes only our client's.
    bus.connect(kService, QString(), kClientPrivate, QStringLiteral("QueryEndSession"), this,
                SLOT(queryEndSession(uint, QDBusMessage)));
    bus.connect(kService, QString(), kClientPrivate, QStringLiteral("EndSession"), this, SLOT(endSession(uint, QDBusMessage)));
    bus.connect(kService, QString(), kClientPrivate, QStringLiteral("CancelEndSession"), this,
                SLOT(cancelEndSession(QDBusMessage)));
    bus.connect(kService, QString(), kClientPrivate, QStringLiteral("Stop"), this, SLOT(stop(QDBusMessage)));
    registerNow();
  }

 private:
  void registerNow() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("RegisterClient"));
    // The start-up id names only the session's own start of us; a later manager gets none.
    call << m_appId << std::exchange(m_startupId, QString());
    // Only a session manager already there: nothing is started for us.
    call.setAutoStartService(false);
    const quint64 attempt = ++m_attempt;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, attempt] {
      watcher->deleteLater();
      const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
      if (reply.isError()) return;  // no such session manager: another desktop
      // The manager that answered went away (and perhaps came back) while it answered.
      if (attempt != m_attempt) return;
      forget();
      listen(reply.value().path());
    });
  }

  // The manager that knew us has gone: its client path means nothing to the next one.
  void forget() {
    ++m_attempt;
    if (m_clientPath.isEmpty()) return;
    qlog(QStringLiteral("Quillora: the session manager that knew us as %1 is gone").arg(m_clientPath));
    m_clientPath.clear();
  }

  // A quit of our own leaves the session, so that it does not count us as a client that is
  // still there (or that died). After the session's end the manager has already let us go.
  void unregister() {
    if (m_clientPath.isEmpty() || m_sessionEnding) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("UnregisterClient"));
    call << QVariant::fromValue(QDBusObjectPath(m_clientPath));
    call.setAutoStartService(false);
    // The process leaves right after this: the call has to be out before it does.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kUnregisterTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
      qlog(QStringLiteral("⚠️ Quillora: the session manager did not let us go (%1)").arg(reply.errorMessage()));
    else
      qlog(QStringLiteral("Quillora: left the session as %1").arg(m_clientPath));
    m_clientPath.clear();
  }

 public slots:
  void queryEndSession(uint, const QDBusMessage& message) {
    if (!isOurs(message)) return;
    // Quit protection guards a quit the user asked for; a logout is the user's too, and the work
    // in flight is finished at the end rather than refusing it.
    qlog(QStringLiteral("🛑 Quillora: the session asks whether it may end; it may"));
    respond([] {});
  }
  void endSession(uint, const QDBusMessage& message) {
    if (!isOurs(message)) return;
    m_sessionEnding = true;
    qlog(QStringLiteral("🛑 Quillora: the session ends; finishing the work in flight first"));
    if (!m_handlers.endSession) {
      respond([] {});
      return;
    }
    m_handlers.endSession([this](std::function<void()> leave) { respond(std::move(leave)); });
  }
  void cancelEndSession(const QDBusMessage& message) {
    if (!isOurs(message)) return;
    m_sessionEnding = false;
    qlog(QStringLiteral("Quillora: the session's end was cancelled"));
  }
  void stop(const QDBusMessage& message) {
    if (!isOurs(message)) return;
    m_sessionEnding = true;
    qlog(QStringLiteral("🛑 Quillora: the session manager stops us"));
    if (m_handlers.stop) m_handlers.stop();
  }

 private:
  // The manager's answer comes before anything it says to the client it made (one sender's
  // messages keep their order), so the path is known by then.
  bool isOurs(const QDBusMessage& message) const { return !m_clientPath.isEmpty() && message.path() == m_clientPath; }

  void listen(const QString& clientPath) {
    m_clientPath = clientPath;
    qlog(QStringLiteral("Quillora: registered with the session manager as %1").arg(clientPath));
  }

  // "Yes": asked whether the session may end, or told it ends once the work is finished.
  void respond(std::function<void()> then) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, m_clientPath, kClientPrivate, QStringLiteral("EndSessionResponse"));
    call << true << QString();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
      watcher->deleteLater();
      if (watcher->isError())
        qlog(QStringLiteral("⚠️ Quillora: the session manager did not take our answer (%1)").arg(watcher->error().message()));
      if (then) then();
    });
  }

  QString m_appId;
  QString m_startupId;
  Handlers m_handlers;
  QString m_clientPath;
  // Counts registrations and losses of the manager: a reply that comes after either is stale.
  quint64 m_attempt = 0;
  bool m_sessionEnding = false;
};

}  // namespace

void install(const QString& appId, Handlers handlers) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || appId.isEmpty()) return;
  auto* client = new Client(appId, std::move(handlers), app);
  client->start();
}

}  // namespace GnomeSessionClient

#include "gnome_session_client.moc"
