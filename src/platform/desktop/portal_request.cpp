#include "platform/desktop/portal_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

namespace PortalRequest {

namespace {

std::atomic<bool> g_allWithdrawn{false};
std::atomic<int> g_leftOpen{0};

// Calls `gone` when the portal's front end leaves the bus (or another instance takes its name):
// its requests go with it, answered or not, and a wait with no clock would otherwise never end.
QDBusServiceWatcher* watchFrontEnd(QObject* parent, std::function<void()> gone) {
  auto* watcher = new QDBusServiceWatcher(kService, bus(), QDBusServiceWatcher::WatchForOwnerChange, parent);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, parent,
                   [gone = std::move(gone)](const QString&, const QString& oldOwner, const QString&) {
                     if (!oldOwner.isEmpty()) gone();
                   });
  return watcher;
}

// Receives the Response of one request on the calling thread.
class ResponseReceiver : public QObject {
  Q_OBJECT
 public:
  bool answered = false;
  uint response = 2;
  QVariantMap results;
 signals:
  void done();
 public slots:
  void onResponse(uint code, const QVariantMap& values) {
    if (answered) return;
    answered = true;
    response = code;
    results = values;
    emit done();
  }
};

// Waits, on the interface thread, for the answer to a request its caller stopped waiting for.
class LateListener : public QObject {
  Q_OBJECT
 public:
  LateListener(QString path, LateAnswer late, std::function<void()> settled, bool closeAtGiveUp)
      : m_path(std::move(path)), m_late(std::move(late)), m_settled(std::move(settled)), m_closeAtGiveUp(closeAtGiveUp) {
    // What a quit waits for: a session's request (a screen-share chooser), which our leaving would
    // close. A screenshot's question may never be answered at all, and holds no quit.
    m_holdsQuit = !m_closeAtGiveUp && m_settled;
    if (m_holdsQuit) ++g_leftOpen;
  }
  QString path() const { return m_path; }
  void begin() {
    m_giveUp.setSingleShot(true);
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
      QDBusConnection connection = bus();
      if (m_closeAtGiveUp)
        connection.call(QDBusMessage::createMethodCall(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"),
                                                       QStringLiteral("Close")),
                        QDBus::NoBlock);
      end();
    });
    m_giveUp.start(kLateAnswerMs);
    // A chooser whose portal went away is down: nothing is left open any more.
    watchFrontEnd(this, [this] { end(); });
  }
 public slots:
  void onResponse(uint code, const QVariantMap& values) {
    if (m_done) return;
    Answer answer;
    answer.results = values;
    answer.outcome = code == 0 ? Answer::Outcome::success
                     : code == 1 ? Answer::Outcome::cancelled
                                 : Answer::Outcome::refused;
    if (m_late) m_late(answer);
    end();
  }

 private:
  static constexpr int kLateAnswerMs = 60 * 60 * 1000;
  void end() {
    if (m_done) return;
    m_done = true;
    m_giveUp.stop();
    if (m_settled) m_settled();
    if (m_holdsQuit) --g_leftOpen;
    bus().disconnect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), this,
                     SLOT(onResponse(uint,QVariantMap)));
    deleteLater();
  }
  QString m_path;
  LateAnswer m_late;
  std::function<void()> m_settled;
  bool m_closeAtGiveUp = true;
  bool m_holdsQuit = false;
  QTimer m_giveUp{this};
  bool m_done = false;
};

// The request object the portal will create for this token: its path is fixed by our unique
// name and the token, so the subscription is in place before the portal could answer.
QString requestPathOn(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService();
  if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool subscribe(QDBusConnection& bus, const QString& path, QObject* receiver) {
  return bus.connect(kService, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                     receiver, SLOT(onResponse(uint,QVariantMap)));
}

void unsubscribe(QDBusConnection& bus, const QString& path, ResponseReceiver* receiver) {
  bus.disconnect(kService, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                 receiver, SLOT(onResponse(uint,QVariantMap)));
}

void closeRequest(QDBusConnection& bus, const QString& path) {
  QDBusMessage close = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                                                      QStringLiteral("Close"));
  // Waited for (briefly): at a quit the process may end right after, and a Close still queued
  // then never leaves, which would leave the desktop's dialog open.
  bus.call(close, QDBus::Block, 2000);
}

}  // namespace

void withdrawAll() { g_allWithdrawn = true; }

bool isWithdrawn(const std::shared_ptr<const Withdrawal>& withdrawal) {
  return g_allWithdrawn || (withdrawal && withdrawal->isWithdrawn());
}

bool allWithdrawn() { return g_allWithdrawn; }

int leftOpenCount() { return g_leftOpen; }

bool closesOpenDialogsSafely() {
  // GNOME's backend crashes in its Close while its dialog is up (seen with GNOME 43). It runs
  // wherever the desktop is GNOME; another desktop may still hand its portal to GNOME's backend.
  const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  if (desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)) return false;
  const QDBusConnectionInterface* names = bus().interface();
  return !names || !names->isServiceRegistered(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome")).value();
}

QDBusConnection bus() {
  // Kept for the life of the process (a portal session ends with its connection).
  static const auto* connection = new QDBusConnection(
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("quillora-portal")));
  return *connection;
}

QString newToken() {
  return QStringLiteral("quillora_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

QString requestPath(const QString& token) { return requestPathOn(bus(), token); }

bool meansNoService(const QString& errorName) {
  return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject");
}

Answer call(const QString& interface, const QString& method, const QVariantList& arguments, QVariantMap options,
            int timeoutMs, const std::shared_ptr<const Withdrawal>& withdrawal, LateAnswer late,
            std::function<void()> settled) {
  Answer answer;
  const auto withdrawn = [&answer] {
    answer.outcome = Answer::Outcome::withdrawn;
    answer.error = QStringLiteral("withdrawn before the desktop answered");
    return answer;
  };
  if (isWithdrawn(withdrawal)) return withdrawn();
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    answer.error = QStringLiteral("a portal request was made on the interface thread");
    return answer;
  }
  QDBusConnection bus = PortalRequest::bus();
  if (!bus.isConnected()) {
    answer.outcome = Answer::Outcome::noService;
    answer.error = QStringLiteral("no session bus");
    return answer;
  }
  const QString given = options.value(QStringLiteral("handle_token")).toString();
  const QString token = given.isEmpty() ? newToken() : given;
  options.insert(QStringLiteral("handle_token"), token);
  QString path = requestPathOn(bus, token);
  ResponseReceiver receiver;
  if (!subscribe(bus, path, &receiver)) {
    answer.error = QStringLiteral("could not listen for the portal's answer");
    return answer;
  }

  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
  message.setArguments(QVariantList(arguments) << options);
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&receiver, &ResponseReceiver::done, &loop, &QEventLoop::quit);
  bound.start(std::max(1, timeoutMs));
  // Another thread withdraws by a flag: looked at often enough that the desktop's dialog goes at once.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (isWithdrawn(withdrawal)) loop.quit();
  });
  watch.start(50);
  bool frontEndGone = false;
  QObject watching;
  watchFrontEnd(&watching, [&] {
    frontEndGone = true;
    loop.quit();
  });

  // The method's own reply (the request's path) comes first; the answer follows as a signal.
  QDBusPendingCallWatcher watcher(bus.asyncCall(message, std::max(1, timeoutMs)));
  answer.asked = true;
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
    const QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
      loop.quit();
      return;
    }
    // A portal older than handle_token answers on a path of its own choosing.
    const QString actual = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!actual.isEmpty() && actual != path && !receiver.answered) {
      unsubscribe(bus, path, &receiver);
      path = actual;
      subscribe(bus, path, &receiver);
    }
  });
  loop.exec();
  // Given up on, the answer may still come, and is listened for before our own listening stops,
  // so that none falls between: with `late`, a withdrawn request too, and it is not closed (a
  // closed request's answer is never sent, while the desktop may go on with it and write its file
  // all the same: the answer alone says which file that is). Where closing the desktop's dialog
  // would crash its portal, a withdrawn request is listened for, and left open, either way.
  const bool unanswered = !receiver.answered && !watcher.isError() && !frontEndGone;
  const bool leaveOpen = unanswered && QCoreApplication::instance() && !closesOpenDialogsSafely();
  const bool listenLate = unanswered && QCoreApplication::instance() && (late || leaveOpen);
  if (listenLate) {
    auto* listener = new LateListener(path, std::move(late), std::move(settled), !leaveOpen);
    listener->moveToThread(QCoreApplication::instance()->thread());
    subscribe(bus, path, listener);
    QMetaObject::invokeMethod(listener, &LateListener::begin, Qt::QueuedConnection);
  }
  unsubscribe(bus, path, &receiver);

  if (watcher.isFinished() && watcher.isError() && !receiver.answered) {
    const QString name = watcher.error().name();
    answer.outcome = meansNoService(name) ? Answer::Outcome::noService : Answer::Outcome::failed;
    answer.error = watcher.error().message().isEmpty() ? name : watcher.error().message();
    return answer;
  }
  answer.leftOpen = leaveOpen;
  if (!receiver.answered && isWithdrawn(withdrawal)) {
    if (!leaveOpen && !listenLate) closeRequest(bus, path);
    return withdrawn();
  }
  if (!receiver.answered && frontEndGone) {
    answer.error = QStringLiteral("the desktop's portal left the bus before it answered");
    return answer;
  }
  if (!receiver.answered) {
    if (!listenLate) closeRequest(bus, path);
    answer.outcome = Answer::Outcome::timedOut;
    answer.error = QStringLiteral("the desktop gave no answer within %1 s").arg(timeoutMs / 1000.0);
    return answer;
  }
  answer.results = receiver.results;
  switch (receiver.response) {
    case 0: answer.outcome = Answer::Outcome::success; break;
    case 1: answer.outcome = Answer::Outcome::cancelled; break;
    default: answer.outcome = Answer::Outcome::refused; break;
  }
  return answer;
}

}  // namespace PortalRequest

#include "portal_request.moc"
