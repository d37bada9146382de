#include "platform/desktop/gnome_session_client.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

namespace GnomeSessionClient {

namespace {

const QString kService = QStringLiteral("org.gnome.SessionManager");
const QString kPath = QStringLiteral("/org/gnome/SessionManager");
const QString kManager = QStringLiteral("org.gnome.SessionManager");
const QString kClientPrivate = QStringLiteral("org.gnome.SessionManager.ClientPrivate");
// The session manager answers at once; it gives a client far longer to answer it.
constexpr int kCallTimeoutMs = 2000;

class Client : public QObject {
  Q_OBJECT
 public:
  Client(Handlers handlers, QObject* parent) : QObject(parent), m_handlers(std::move(handlers)) {}

  void registerAs(const QString& appId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // What the session started us with names this start of ours; children must not reuse it.
    const QString startupId = qEnvironmentVariable("DESKTOP_AUTOSTART_ID");
    qunsetenv("DESKTOP_AUTOSTART_ID");
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("RegisterClient"));
    call << appId << startupId;
    // Only a session manager already there: nothing is started for us.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
      watcher->deleteLater();
      const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
      if (reply.isError()) return;  // no such session manager: another desktop
      listen(reply.value().path());
    });
  }

 public slots:
  void queryEndSession(uint) {
    // Quit protection guards a quit the user asked for; a logout is the user's too, and the work
    // in flight is finished at the end rather than refusing it.
    qlog(QStringLiteral("🛑 Quillora: the session asks whether it may end; it may"));
    respond([] {});
  }
  void endSession(uint) {
    qlog(QStringLiteral("🛑 Quillora: the session ends; finishing the work in flight first"));
    if (!m_handlers.endSession) {
      respond([] {});
      return;
    }
    m_handlers.endSession([this](std::function<void()> leave) { respond(std::move(leave)); });
  }
  void cancelEndSession() { qlog(QStringLiteral("Quillora: the session's end was cancelled")); }
  void stop() {
    qlog(QStringLiteral("🛑 Quillora: the session manager stops us"));
    if (m_handlers.stop) m_handlers.stop();
  }

 private:
  void listen(const QString& clientPath) {
    m_clientPath = clientPath;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, clientPath, kClientPrivate, QStringLiteral("QueryEndSession"), this, SLOT(queryEndSession(uint)));
    bus.connect(kService, clientPath, kClientPrivate, QStringLiteral("EndSession"), this, SLOT(endSession(uint)));
    bus.connect(kService, clientPath, kClientPrivate, QStringLiteral("CancelEndSession"), this, SLOT(cancelEndSession()));
    bus.connect(kService, clientPath, kClientPrivate, QStringLiteral("Stop"), this, SLOT(stop()));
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

  Handlers m_handlers;
  QString m_clientPath;
};

}  // namespace

void install(const QString& appId, Handlers handlers) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || appId.isEmpty()) return;
  auto* client = new Client(std::move(handlers), app);
  client->registerAs(appId);
}

}  // namespace GnomeSessionClient

#include "gnome_session_client.moc"
