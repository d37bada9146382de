#pragma once

#include <functional>

#include "platform/net/http_reply_parser.h"
#include "platform/net/https_client.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QNetworkCookieJar;
class QSslSocket;
class QTimer;

// One request and its reply over a connection of its own (HTTP/1.1, TLS for https), for replies
// that must stay small. The socket's read buffer is bounded, so a sender faster than we read is
// held back by the kernel's TCP window instead of piling up in our memory, and the reply is
// refused as soon as it passes the request's limit. Certificates are verified against the
// process-wide default TLS configuration; the proxy is the one Qt's network access would use.
// Redirects are followed to an equally safe scheme only, and one that leaves the request's origin
// (scheme, host or port) goes on without Authorization, Cookie, apikey and x-quillora-update-key.
// A redirect is acted on as soon as its head is in, and an error status's body (a reason, a few KB
// at most) is waited for only briefly. A server that drips its head a byte at a time is silent
// as far as the idle bound goes: the head must be whole within it. finished() is emitted exactly once,
// never from inside start().
class HttpExchange final : public QObject {
  Q_OBJECT
 public:
  // `cookies`: sent with the request and filled from the reply; none when null.
  HttpExchange(const HttpsRequest& request, QNetworkCookieJar* cookies, QObject* parent = nullptr);
  ~HttpExchange() override;

  void start();
  // Before start(): a 2xx body goes to `sink` as it arrives instead of into the reply, and any
  // other status ends the reply at its head. The sink returning false ends the transfer.
  void setSink(std::function<bool(const QByteArray&)> sink);
  // With a sink: while paused nothing more is read, and the kernel's window holds the sender back.
  void setPaused(bool paused);
  // Completes as a cancelled transport failure; nothing once finished.
  void cancel();

  // Scheme, host and port (the scheme's own port when the address names none) are the same.
  static bool sameOrigin(const QUrl& a, const QUrl& b);
  // Authorization, Cookie, apikey, x-quillora-update-key: meant for the origin the caller named.
  static bool isCredentialHeader(const QByteArray& name);

  // The socket's read buffer: the most a reply may hold in memory beyond its body.
  static constexpr qint64 kReadBufferBytes = 64 * 1024;
  static constexpr int kMaxRedirects = 20;
  // How long the body of an error status may take to come before the status alone is reported.
  static constexpr int kErrorBodyGraceMs = 1000;

 signals:
  void finished(const HttpsReply& reply);

 private:
  void connectToServer();
  void onConnected();
  void onReadyRead();
  void onSocketError();
  void onSslErrors();
  void onDisconnected();
  void onParsed();
  void readAvailable();
  bool takeParsed();
  void finishAtStatus();
  void saveCookies();
  void followRedirect();
  QByteArray requestHead() const;
  void touch();
  void fail(int networkError, const QString& why, bool timedOut = false, bool tooLarge = false);
  void finish(const HttpsReply& reply);
  void dropSocket();

  HttpsRequest m_request;
  QPointer<QNetworkCookieJar> m_cookies;
  QSslSocket* m_socket = nullptr;
  std::optional<HttpReplyParser> m_parser;
  QTimer* m_idle = nullptr;
  QTimer* m_total = nullptr;
  QTimer* m_head = nullptr;  // a reply's head must be in within the idle bound, however it drips
  QString m_certificateProblem;  // the first reason the server's certificate was refused
  bool m_viaHttpProxy = false;  // plain http sent to an HTTP proxy in absolute form
  int m_redirects = 0;
  bool m_done = false;
  bool m_atHead = false;  // the current reply's head was acted on
  bool m_paused = false;
  std::function<bool(const QByteArray&)> m_sink;
  QTimer* m_errorGrace = nullptr;
};
