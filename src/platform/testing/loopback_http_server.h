#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on the loopback interface for tests that drive real web views and
// network clients: fixed routes, routes answered by a handler, per-path request counts and the
// requests themselves, delayed replies, redirects and attachments. Paths are matched without
// their query; an unknown path answers 404. Every reply closes its connection.
//
// With Transport::tls it speaks HTTPS with the test session's "localhost"/"www.localhost"
// certificate (QUILLORA_TEST_TLS_CERT/KEY); clients trust the session's CA through
// trustSessionCertificateAuthority() and verify as usual.
class LoopbackHttpServer final : public QObject {
  Q_OBJECT
 public:
  enum class Transport { plain, tls };

  struct Response {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;  // the reply is held back this long
  };

  struct Request {
    QByteArray method;
    QString path;   // without the query
    QString query;  // without the "?"
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  };
  using Handler = std::function<Response(const Request&)>;

  explicit LoopbackHttpServer(QObject* parent = nullptr);
  explicit LoopbackHttpServer(Transport transport, QObject* parent = nullptr);
  // On one other loopback address ("127.0.0.2": another host to a client), which also names it in
  // url() and origin(); the session's certificate covers 127.0.0.1 and 127.0.0.2.
  LoopbackHttpServer(Transport transport, const QString& address, QObject* parent = nullptr);
  ~LoopbackHttpServer() override;

  // Whether the session provides the certificate TLS needs.
  static bool tlsAvailable();
  // Adds the session's CA to the process-wide default TLS configuration (idempotent).
  static bool trustSessionCertificateAuthority();

  bool isListening() const;
  quint16 port() const;
  // http://127.0.0.1:<port><path>, or https://localhost:<port><path> with TLS (the address given
  // to the constructor in place of either).
  QUrl url(const QString& path) const;
  // The same on another host name (TLS: "www.localhost").
  QUrl url(const QString& path, const QString& host) const;
  // scheme://host:port, no trailing slash.
  QString origin(const QString& host = {}) const;

  void route(const QString& path, const Response& response);
  void handle(const QString& path, Handler handler);
  void routeHtml(const QString& path, const QString& html, int delayMs = 0);
  void redirect(const QString& from, const QString& to, int status = 302);
  void attachment(const QString& path, const QString& fileName, const QByteArray& body);

  int requestCount(const QString& path) const { return m_counts.value(path); }
  int totalRequestCount() const;
  QList<Request> requests(const QString& path = {}) const;

 signals:
  void requestReceived(const QString& path);

 private:
  void listen();
  void onNewConnection(QTcpServer* server);
  void onReadyRead(QTcpSocket* socket);
  void dispatch(QTcpSocket* socket, const Request& request);
  void reply(QTcpSocket* socket, const Response& response);

  Transport m_transport = Transport::plain;
  QString m_address;  // empty: 127.0.0.1 (and ::1 with TLS)
  QList<QTcpServer*> m_servers;
  QHash<QString, Response> m_routes;
  QHash<QString, Handler> m_handlers;
  QHash<QString, int> m_counts;
  QList<Request> m_requests;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};
