#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests that drive real web views: fixed routes,
// per-path request counts, delayed replies, redirects and attachments. Paths are matched
// without their query; an unknown path answers 404. Every reply closes its connection.
class LoopbackHttpServer final : public QObject {
  Q_OBJECT
 public:
  struct Response {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;  // the reply is held back this long
  };

  explicit LoopbackHttpServer(QObject* parent = nullptr);
  ~LoopbackHttpServer() override;

  bool isListening() const;
  quint16 port() const;
  QUrl url(const QString& path) const;

  void route(const QString& path, const Response& response);
  void routeHtml(const QString& path, const QString& html, int delayMs = 0);
  void redirect(const QString& from, const QString& to, int status = 302);
  void attachment(const QString& path, const QString& fileName, const QByteArray& body);

  int requestCount(const QString& path) const { return m_counts.value(path); }
  int totalRequestCount() const;

 signals:
  void requestReceived(const QString& path);

 private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void reply(QTcpSocket* socket, const Response& response);

  QTcpServer* m_server;
  QHash<QString, Response> m_routes;
  QHash<QString, int> m_counts;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};
