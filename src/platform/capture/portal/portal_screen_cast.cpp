#include "platform/capture/portal/portal_screen_cast.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");

std::optional<uint> property(const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath,
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get.setArguments({kInterface, name});
  const QDBusMessage reply = PortalRequest::bus().call(get, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
  bool ok = false;
  const uint number = value.toUInt(&ok);
  return ok ? std::optional<uint>(number) : std::nullopt;
}

// A pair of integers, as the portal sends positions and sizes ((ii)).
void closeSession(const QString& session) {
  QDBusMessage close = QDBusMessage::createMethodCall(PortalRequest::kService, session,
                                                      QStringLiteral("org.freedesktop.portal.Session"),
                                                      QStringLiteral("Close"));
  PortalRequest::bus().asyncCall(close);
}

std::optional<std::pair<int, int>> pairOf(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  const QDBusArgument argument = value.value<QDBusArgument>();
  int first = 0, second = 0;
  argument.beginStructure();
  argument >> first >> second;
  argument.endStructure();
  return std::make_pair(first, second);
}

}  // namespace

class PortalScreenCast::ClosedReceiver : public QObject {
  Q_OBJECT
 public:
  explicit ClosedReceiver(std::function<void()> closed) : m_closed(std::move(closed)) {}
 public slots:
  void onClosed() {
    if (auto closed = std::exchange(m_closed, nullptr)) closed();
  }

 private:
  std::function<void()> m_closed;
};

PortalScreenCast::PortalScreenCast(int timeoutMs, std::shared_ptr<const PortalRequest::Withdrawal> withdrawal)
    : m_timeoutMs(timeoutMs), m_withdrawal(std::move(withdrawal)) {}

PortalScreenCast::~PortalScreenCast() { close(); }

std::optional<uint> PortalScreenCast::availableSourceTypes() { return property(QStringLiteral("AvailableSourceTypes")); }

std::optional<uint> PortalScreenCast::availableCursorModes() { return property(QStringLiteral("AvailableCursorModes")); }

PortalRequest::Answer PortalScreenCast::createSession() {
  QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
  PortalRequest::Answer answer =
      PortalRequest::call(kInterface, QStringLiteral("CreateSession"), {}, options, m_timeoutMs, m_withdrawal);
  if (answer.ok()) {
    m_session = answer.results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty()) {
      answer.outcome = PortalRequest::Answer::Outcome::failed;
      answer.error = QStringLiteral("the portal made no session");
    }
  }
  return answer;
}

PortalRequest::Answer PortalScreenCast::selectSources(const Selection& selection) {
  QVariantMap options{{QStringLiteral("types"), QVariant::fromValue<uint>(selection.types)},
                      {QStringLiteral("multiple"), selection.multiple},
                      {QStringLiteral("cursor_mode"), QVariant::fromValue<uint>(selection.cursorMode)}};
  // Older portals (before version 4) know neither option and refuse what they do not know.
  if (selection.persistMode != doNotPersist)
    options.insert(QStringLiteral("persist_mode"), QVariant::fromValue<uint>(selection.persistMode));
  if (!selection.restoreToken.isEmpty()) options.insert(QStringLiteral("restore_token"), selection.restoreToken);
  PortalRequest::Answer answer =
      PortalRequest::call(kInterface, QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(m_session))},
                          options, m_timeoutMs, m_withdrawal, {}, closerOfSession());
  if (answer.leftOpen) m_session.clear();
  return answer;
}

std::function<void()> PortalScreenCast::closerOfSession() const {
  // A request left open with its dialog up: its session is closed only once the desktop answered
  // (whatever the user picked is not recorded), as closing it before would take the dialog down
  // the way that crashes the desktop's portal.
  return [session = m_session] {
    qlog(QStringLiteral("🖥️ ScreenCast: the desktop answered a request we had stopped waiting for; its session is closed"));
    closeSession(session);
  };
}

PortalScreenCast::Started PortalScreenCast::start(std::optional<int> boundMs) {
  Started started;
  started.answer = PortalRequest::call(kInterface, QStringLiteral("Start"),
                                       {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {},
                                       boundMs.value_or(m_timeoutMs),
                                       m_withdrawal, {}, closerOfSession());
  if (started.answer.leftOpen) m_session.clear();
  if (!started.answer.ok()) return started;
  started.streams = streamsOf(started.answer.results);
  started.restoreToken = started.answer.results.value(QStringLiteral("restore_token")).toString();
  if (started.streams.isEmpty()) {
    started.answer.outcome = PortalRequest::Answer::Outcome::failed;
    started.answer.error = QStringLiteral("the portal started no stream");
  }
  return started;
}

int PortalScreenCast::openPipeWireRemote(QString* error) {
  QDBusMessage open = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath, kInterface,
                                                     QStringLiteral("OpenPipeWireRemote"));
  open.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap()});
  const QDBusMessage reply = PortalRequest::bus().call(open, QDBus::Block, m_timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    if (error) *error = reply.errorMessage().isEmpty() ? QStringLiteral("no PipeWire remote") : reply.errorMessage();
    return -1;
  }
  const QDBusUnixFileDescriptor descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
  if (!descriptor.isValid()) {
    if (error) *error = QStringLiteral("the portal sent no file descriptor");
    return -1;
  }
  // The message's descriptor closes with it: ours is a duplicate.
  const int fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
  if (fd < 0 && error) *error = QStringLiteral("could not keep the PipeWire descriptor");
  return fd;
}

void PortalScreenCast::watchClosed(std::function<void()> closed) {
  QCoreApplication* application = QCoreApplication::instance();
  if (m_session.isEmpty() || m_closedReceiver || !application) return;
  m_closedReceiver = new ClosedReceiver(std::move(closed));
  m_closedReceiver->moveToThread(application->thread());
  PortalRequest::bus().connect(PortalRequest::kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                               QStringLiteral("Closed"), m_closedReceiver, SLOT(onClosed()));
}

void PortalScreenCast::close() {
  if (m_closedReceiver) {
    PortalRequest::bus().disconnect(PortalRequest::kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                    QStringLiteral("Closed"), m_closedReceiver, SLOT(onClosed()));
    m_closedReceiver->deleteLater();
    m_closedReceiver = nullptr;
  }
  if (m_session.isEmpty()) return;
  closeSession(m_session);
  m_session.clear();
}

QList<PortalScreenCast::Stream> PortalScreenCast::streamsOf(const QVariantMap& results) {
  QList<Stream> streams;
  const QVariant value = results.value(QStringLiteral("streams"));
  if (!value.canConvert<QDBusArgument>()) return streams;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    Stream stream;
    QVariantMap properties;
    argument.beginStructure();
    argument >> stream.nodeId >> properties;
    argument.endStructure();
    if (const auto position = pairOf(properties.value(QStringLiteral("position"))))
      stream.position = QPoint(position->first, position->second);
    if (const auto size = pairOf(properties.value(QStringLiteral("size"))))
      stream.size = QSize(size->first, size->second);
    stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
    streams.append(stream);
  }
  argument.endArray();
  return streams;
}

#include "portal_screen_cast.moc"
