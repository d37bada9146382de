#include "app/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kServerReadTimeoutMs = 2000;
const QByteArray kAcknowledgement("ok\n");
const QByteArray kRefusal("refused\n");
const QString kActionKey = QStringLiteral("action");

// The peer's user, from the kernel; a message from anyone else is not read.
bool peerIsThisUser(QLocalSocket* socket) {
  struct ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

}  // namespace

InstanceChannelServer::InstanceChannelServer(QObject* parent) : QObject(parent) {}

InstanceChannelServer::~InstanceChannelServer() { close(); }

bool InstanceChannelServer::listen(const QString& socketPath, QString* error) {
  close();
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath);
  if (!m_server->listen(socketPath)) {
    if (error) *error = m_server->errorString();
    delete m_server;
    m_server = nullptr;
    return false;
  }
  connect(m_server, &QLocalServer::newConnection, this, &InstanceChannelServer::accept);
  return true;
}

void InstanceChannelServer::close() {
  if (!m_server) return;
  m_server->close();
  delete m_server;
  m_server = nullptr;
}

bool InstanceChannelServer::isListening() const { return m_server && m_server->isListening(); }

void InstanceChannelServer::accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!peerIsThisUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A peer that never finishes its message is dropped, not waited for.
    QTimer::singleShot(kServerReadTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0) readFrom(socket);
  }
}

void InstanceChannelServer::readFrom(QLocalSocket* socket) {
  if (socket->property("quilloraDone").toBool()) return;
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > InstanceChannel::maxMessageBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(InstanceChannel::maxMessageBytes + 1);
  socket->setProperty("quilloraDone", true);
  const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
  const QJsonObject message = document.object();
  if (!document.isObject() || !message.value(QStringLiteral("activate")).toBool()) {
    socket->abort();
    return;
  }
  QStringList urls;
  for (const QJsonValue& value : message.value(QStringLiteral("urls")).toArray()) {
    if (urls.size() >= InstanceChannel::maxUrls) break;
    if (value.isString()) urls.append(value.toString());
  }
  // A copy started to perform an action hands it over: the action is what the user asked for,
  // not this copy coming forward.
  const QJsonValue action = message.value(kActionKey);
  if (action.isString()) {
    const bool taken = m_takeAction && m_takeAction(action.toString());
    socket->write(taken ? kAcknowledgement : kRefusal);
    socket->flush();
    socket->disconnectFromServer();
    if (taken && !urls.isEmpty()) emit activationRequested(urls);
    return;
  }
  socket->write(kAcknowledgement);
  socket->flush();
  socket->disconnectFromServer();
  emit activationRequested(urls);
}

namespace InstanceChannel {

QStringList urlsFromArguments(const QStringList& arguments) {
  QStringList urls;
  for (const QString& argument : arguments) {
    if (argument.isEmpty() || urls.size() >= maxUrls) continue;
    const QUrl url(argument, QUrl::StrictMode);
    // "quillora:..." and "file:///..." are URLs; "/home/me/a.qve" and "a.qve" are paths.
    if (url.isValid() && url.scheme().size() > 1) urls.append(url.toString(QUrl::FullyEncoded));
    else urls.append(QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()).toString(QUrl::FullyEncoded));
  }
  return urls;
}

namespace {

HandOver deliver(const QString& socketPath, const QJsonObject& message, int timeoutMs, QString* error) {
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(int(deadline.remainingTime()))) {
    if (error) *error = socket.errorString();
    return HandOver::unreachable;
  }
  QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
  if (bytes.size() > maxMessageBytes) {
    if (error) *error = QStringLiteral("too much to hand over");
    return HandOver::refused;
  }
  bytes.append('\n');
  socket.write(bytes);
  if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    if (error) *error = socket.errorString();
    return HandOver::unanswered;
  }
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
      reply += socket.readAll();
      if (reply.contains('\n')) break;
      if (error) *error = QStringLiteral("the running copy did not answer");
      return HandOver::unanswered;
    }
    reply += socket.readAll();
  }
  if (reply == kAcknowledgement) return HandOver::taken;
  if (error)
    *error = reply == kRefusal ? QStringLiteral("the running copy refused it")
                               : QStringLiteral("unexpected answer from the running copy");
  return HandOver::refused;
}

QJsonObject activation(const QStringList& urls) {
  QJsonObject message;
  message.insert(QStringLiteral("activate"), true);
  message.insert(QStringLiteral("urls"), QJsonArray::fromStringList(urls.mid(0, maxUrls)));
  return message;
}

}  // namespace

bool send(const QString& socketPath, const QStringList& urls, int timeoutMs, QString* error) {
  return deliver(socketPath, activation(urls), timeoutMs, error) == HandOver::taken;
}

HandOver handOverAction(const QString& socketPath, const QString& action, const QStringList& urls, int timeoutMs,
                        QString* error) {
  QJsonObject message = activation(urls);
  message.insert(kActionKey, action);
  return deliver(socketPath, message, timeoutMs, error);
}

}  // namespace InstanceChannel
