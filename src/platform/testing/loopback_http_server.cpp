#include "platform/testing/loopback_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
  connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
  m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() { m_server->close(); }

bool LoopbackHttpServer::isListening() const { return m_server->isListening(); }
quint16 LoopbackHttpServer::port() const { return m_server->serverPort(); }

QUrl LoopbackHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::route(const QString& path, const Response& response) { m_routes.insert(path, response); }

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

void LoopbackHttpServer::onNewConnection() {
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      m_buffers.remove(socket);
      socket->deleteLater();
    });
  }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = m_buffers[socket];
  buffer += socket->readAll();
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
  buffer.clear();
  const QList<QByteArray> parts = requestLine.split(' ');
  const QString target = parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QStringLiteral("/");
  const QString path = target.section(QLatin1Char('?'), 0, 0);
  m_counts[path] += 1;
  emit requestReceived(path);
  Response response;
  if (auto it = m_routes.constFind(path); it != m_routes.constEnd()) {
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
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  head += "Content-Type: " + response.contentType + "\r\n";
  head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& header : response.headers) head += header.first + ": " + header.second + "\r\n";
  head += "\r\n";
  socket->write(head + response.body);
  socket->disconnectFromHost();
}
