#include "platform/desktop/user_notification_center.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QMetaObject>
#include <QThread>
#include <QVariantMap>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Servers that speak body markup would read "<" and "&" in a file name as markup.
QString escapeMarkup(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&')) out += QStringLiteral("&amp;");
    else if (c == QLatin1Char('<')) out += QStringLiteral("&lt;");
    else if (c == QLatin1Char('>')) out += QStringLiteral("&gt;");
    else out += c;
  }
  return out;
}

// Runs `task` on the object's thread, never inside the caller.
template <typename F>
void later(QObject* object, F&& task) {
  QMetaObject::invokeMethod(object, std::forward<F>(task), Qt::QueuedConnection);
}

}  // namespace

UserNotificationCenter& UserNotificationCenter::current() {
  static FreedesktopNotificationCenter* center = [] {
    auto* c = new FreedesktopNotificationCenter();
    if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
    return c;
  }();
  return *center;
}

void UserNotificationCenter::requestAuthorization(std::function<void(bool granted)> completion) {
  qlog(QStringLiteral("ℹ️ Notifications: nothing to request on this desktop; banners show while the notification service answers"));
  getAuthorizationStatus([completion = std::move(completion)](AuthorizationStatus status) {
    if (completion) completion(status == AuthorizationStatus::authorized);
  });
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Another daemon taking the name (or none holding it) may read bodies otherwise, or not answer.
  // The service is asked at once, when the centre is made and when a new owner takes the name: a
  // quit's notice that comes first, or first after the desktop's service restarted, then costs
  // one call, not two.
  auto* owner = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
    ++m_ownerChanges;
    m_answeredBy.clear();
    if (!newOwner.isEmpty()) askCapabilities();
  });
  later(this, [this] { askCapabilities(); });
}

void FreedesktopNotificationCenter::getAuthorizationStatus(StatusCompletion original) {
  // Counted until the completion has run (and with it whatever it asked of us in turn).
  ++m_inFlight;
  StatusCompletion completion = [this, original = std::move(original)](AuthorizationStatus status) {
    if (original) original(status);
    --m_inFlight;
  };
  later(this, [this, completion = std::move(completion)] {
    if (!m_answeredBy.isEmpty()) {
      if (completion) completion(AuthorizationStatus::authorized);
      return;
    }
    // One question at a time: a notice asked while one is on its way waits for its answer.
    m_askers.push_back(completion);
    askCapabilities();
  });
}

void FreedesktopNotificationCenter::askCapabilities() {
  if (m_asking) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    for (const StatusCompletion& completion : std::exchange(m_askers, {}))
      if (completion) completion(AuthorizationStatus::denied);
    return;
  }
  m_asking = true;
  const quint64 owners = m_ownerChanges;
  // Asking for the capabilities both proves that the service answers and says whether it
  // reads markup in bodies.
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, owners](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    m_asking = false;
    // The name changed hands while we asked: what its former owner said (or failed to) is not
    // what the one that now holds it reads.
    if (owners != m_ownerChanges) {
      askCapabilities();
      return;
    }
    QDBusPendingReply<QStringList> reply = *w;
    if (!reply.isError()) {
      m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
      m_answeredBy = w->reply().service();
    }
    const auto status = reply.isError() ? AuthorizationStatus::denied : AuthorizationStatus::authorized;
    for (const StatusCompletion& completion : std::exchange(m_askers, {}))
      if (completion) completion(status);
  });
}

void FreedesktopNotificationCenter::add(const QString& requestIdentifier, const UserNotificationContent& content,
                                        AddCompletion original) {
  ++m_inFlight;
  AddCompletion completion = [this, original = std::move(original)](const QString& error) {
    if (original) original(error);
    --m_inFlight;
  };
  later(this, [this, requestIdentifier, content, completion = std::move(completion)] {
    deliver(requestIdentifier, content, completion);
  });
}

void FreedesktopNotificationCenter::deliver(const QString& requestIdentifier, const UserNotificationContent& content,
                                            const AddCompletion& completion) {
  if (m_removed.remove(requestIdentifier)) {
    completion(QString());  // taken back before it was shown: nothing left to show
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    if (completion) completion(QStringLiteral("The session bus is not available."));
    return;
  }
  QVariantMap hints;
  if (content.transient) hints.insert(QStringLiteral("transient"), true);
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillora"));
  if (content.silent) hints.insert(QStringLiteral("suppress-sound"), true);
  if (!content.categoryIdentifier.isEmpty())
    hints.insert(QStringLiteral("x-quillora-category"), content.categoryIdentifier);
  hints.insert(QStringLiteral("x-quillora-request-id"), requestIdentifier);

  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  call << QStringLiteral("Quillora") << quint32(0) << QStringLiteral("quillora") << content.title
       << (m_bodyMarkup ? escapeMarkup(content.body) : content.body) << QStringList() << hints << qint32(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), this);
  const bool transient = content.transient;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, completion, requestIdentifier, transient](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<quint32> reply = *w;
    // A service that stopped answering is asked again before the next notice.
    if (reply.isError()) m_answeredBy.clear();
    if (!reply.isError() && transient) {
      // Taken back while the desktop was putting it up: down again at once.
      if (m_removed.remove(requestIdentifier)) close(reply.value());
      else m_delivered.insert(requestIdentifier, reply.value());
    }
    completion(reply.isError() ? (reply.error().message().isEmpty() ? reply.error().name() : reply.error().message())
                               : QString());
  });
}

void FreedesktopNotificationCenter::remove(const QString& requestIdentifier) {
  later(this, [this, requestIdentifier] {
    if (const auto delivered = m_delivered.constFind(requestIdentifier); delivered != m_delivered.constEnd()) {
      close(*delivered);
      m_delivered.erase(delivered);
    } else {
      m_removed.insert(requestIdentifier);
    }
  });
}

void FreedesktopNotificationCenter::close(quint32 id) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
  call << id;
  QDBusConnection::sessionBus().send(call);
}

void FreedesktopNotificationCenter::setCategories(const QStringList& identifiers) { m_categories = identifiers; }

QStringList FreedesktopNotificationCenter::categories() const { return m_categories; }
