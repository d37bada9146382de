#include "platform/testing/loopback_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray loopbackReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

QByteArray readSessionFile(const char* variable) {
  QFile file(qEnvironmentVariable(variable));
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : LoopbackHttpServer(Transport::plain, parent) {}

LoopbackHttpServer::LoopbackHttpServer(Transport transport, QObject* parent) : QObject(parent), m_transport(transport) {
  listen();
}

LoopbackHttpServer::LoopbackHttpServer(Transport transport, const QString& address, QObject* parent)
    : QObject(parent), m_transport(transport), m_address(address) {
  listen();
}

LoopbackHttpServer::~LoopbackHttpServer() {
  for (QTcpServer* server : m_servers) server->close();
}

bool LoopbackHttpServer::tlsAvailable() {
  return QSslSocket::supportsSsl() && !readSessionFile("QUILLORA_TEST_TLS_CERT").isEmpty() &&
         !readSessionFile("QUILLORA_TEST_TLS_KEY").isEmpty();
}

bool LoopbackHttpServer::trustSessionCertificateAuthority() {
  static QMutex mutex;
  static bool added = false;
  QMutexLocker lock(&mutex);
  if (added) return true;
  const QList<QSslCertificate> ca = QSslCertificate::fromData(readSessionFile("QUILLORA_TEST_TLS_CA"), QSsl::Pem);
  if (ca.isEmpty()) return false;
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.addCaCertificates(ca);
  QSslConfiguration::setDefaultConfiguration(configuration);
  added = true;
  return true;
}

void LoopbackHttpServer::listen() {
  auto makeServer = [this]() -> QTcpServer* {
    if (m_transport == Transport::plain) return new QTcpServer(this);
    auto* server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromData(readSessionFile("QUILLORA_TEST_TLS_CERT")));
    configuration.setPrivateKey(QSslKey(readSessionFile("QUILLORA_TEST_TLS_KEY"), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    return server;
  };
  QTcpServer* first = makeServer();
  connect(first, &QTcpServer::pendingConnectionAvailable, this, [this, first] { onNewConnection(first); });
  if (!first->listen(m_address.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(m_address), 0)) return;
  m_servers.append(first);
  if (m_transport == Transport::tls && m_address.isEmpty()) {
    // "localhost" may resolve to ::1 first; answer there too when the port is free.
    QTcpServer* second = makeServer();
    connect(second, &QTcpServer::pendingConnectionAvailable, this, [this, second] { onNewConnection(second); });
    if (second->listen(QHostAddress::LocalHostIPv6, first->serverPort())) m_servers.append(second);
    else delete second;
  }
}

bool LoopbackHttpServer::isListening() const { return !m_servers.isEmpty() && m_servers.first()->isListening(); }
quint16 LoopbackHttpServer::port() const { return m_servers.isEmpty() ? 0 : m_servers.first()->serverPort(); }

QString LoopbackHttpServer::origin(const QString& host) const {
  const bool tls = m_transport == Transport::tls;
  const QString loopback = m_address.isEmpty() ? (tls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1")) : m_address;
  const QString name = host.isEmpty() ? loopback : host;
  return QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("https") : QStringLiteral("http"), name).arg(port());
}

QUrl LoopbackHttpServer::url(const QString& path) const { return QUrl(origin() + path); }
QUrl LoopbackHttpServer::url(const QString& path, const QString& host) const { return QUrl(origin(host) + path); }

void LoopbackHttpServer::route(const QString& path, const Response& response) {
  m_handlers.remove(path);
  m_routes.insert(path, response);
}

void LoopbackHttpServer::handle(const QString& path, Handler handler) {
  m_routes.remove(path);
  m_handlers.insert(path, std::move(handler));
}

void LoopbackHttpServer::routeHtml(const QString& path, const QString& html, int delayMs) {
  Response response;
  response.body = html.toUtf8();
  response.delayMs = delayMs;
  route(path, response);
}

void LoopbackHttpServer::redirect(const QString& from, const QString& to, int status) {
  Response response;
  response.status = status;
  response.headers.append({"Location", to.toUtf8()});
  route(from, response);
}

void LoopbackHttpServer::attachment(const QString& path, const QString& fileName, const QByteArray& body) {
  Response response;
  response.contentType = "application/octet-stream";
  response.body = body;
  response.headers.append({"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + '"'});
  route(path, response);
}

int LoopbackHttpServer::totalRequestCount() const {
  int total = 0;
  for (int count : m_counts) total += count;
  return total;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString& path) const {
  if (path.isEmpty()) return m_requests;
  QList<Request> matching;
  for (const Request& request : m_requests)
    if (request.path == path) matching.append(request);
  return matching;
}

void LoopbackHttpServer::onNewConnection(QTcpServer* server) {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      m_buffers.remove(socket);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) onReadyRead(socket);
  }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = m_buffers[socket];
  buffer += socket->readAll();
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  Request request;
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.insert(name, value);
    if (name == "content-length") contentLength = value.toLongLong();
  }
  if (buffer.size() < end + 4 + contentLength) return;  // the body is still arriving
  request.body = buffer.mid(end + 4, contentLength);
  const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
  request.method = parts.value(0);
  const QString target = parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QStringLiteral("/");
  request.path = target.section(QLatin1Char('?'), 0, 0);
  request.query = target.contains(QLatin1Char('?')) ? target.section(QLatin1Char('?'), 1) : QString();
  buffer.clear();
  dispatch(socket, request);
}

void LoopbackHttpServer::dispatch(QTcpSocket* socket, const Request& request) {
  m_counts[request.path] += 1;
  m_requests.append(request);
  emit requestReceived(request.path);
  Response response;
  if (auto handler = m_handlers.constFind(request.path); handler != m_handlers.constEnd()) {
    response = (*handler)(request);
  } else if (auto it = m_routes.constFind(request.path); it != m_routes.constEnd()) {
    response = *it;
  } else {
    response.status = 404;
    response.body = "not found";
    response.contentType = "text/plain";
  }
  if (response.delayMs <= 0) {
    reply(socket, response);
    return;
  }
  QPointer<QTcpSocket> guard(socket);
  QTimer::singleShot(response.delayMs, this, [this, guard, response] {
    if (guard) reply(guard, response);
  });
}

void LoopbackHttpServer::reply(QTcpSocket* socket, const Response& response) {
  QByteArray head =
      "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + loopbackReasonPhrase(response.status) + "\r\n";
  if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
  head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& header : response.headers) head += header.first + ": " + header.second + "\r\n";
  head += "\r\n";
  static constexpr qsizetype kSlice = qsizetype(1) << 20;
  if (response.body.size() <= kSlice) {
    socket->write(head + response.body);
    socket->disconnectFromHost();
    return;
  }
  // A large body goes out a slice at a time as the connection drains: handed hundreds of
  // megabytes at once, a TLS socket encrypts them all into one ever-growing buffer first.
  socket->write(head);
  auto* tls = qobject_cast<QSslSocket*>(socket);
  const QByteArray body = response.body;
  auto sent = std::make_shared<qsizetype>(0);
  auto feeding = std::make_shared<QMetaObject::Connection>();
  auto feed = [socket, tls, body, sent, feeding] {
    const auto pending = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (*sent < body.size() && pending() < kSlice) {
      const qsizetype n = std::min(kSlice, body.size() - *sent);
      socket->write(body.constData() + *sent, n);
      *sent += n;
    }
    if (*sent < body.size()) return;
    QObject::disconnect(*feeding);
    socket->disconnectFromHost();
  };
  if (tls)
    *feeding = connect(tls, &QSslSocket::encryptedBytesWritten, this, feed);
  else
    *feeding = connect(socket, &QTcpSocket::bytesWritten, this, feed);
  feed();
}
