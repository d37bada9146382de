#include "platform/net/http_exchange.h"

#include <algorithm>
#include <limits>

#include <QLocale>
#include <QMetaObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

namespace {

const QString kReplyTooLarge = QStringLiteral("The reply was larger than expected.");
const QString kRequestTooSlow = QStringLiteral("The request took too long.");
const QString kServerSilent = QStringLiteral("The server stopped answering.");

bool isHeaderName(QByteArrayView name) {
  if (name.isEmpty()) return false;
  for (const char c : name)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  return true;
}

// A value that would end the header early, or smuggle another one in, is refused.
bool isHeaderValue(QByteArrayView value) {
  for (const char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// The reply error Qt's network access reports for the same failure, which callers already read.
QNetworkReply::NetworkError networkErrorFor(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::UnknownProxyError;
    default: return QNetworkReply::UnknownNetworkError;
  }
}

int defaultPort(const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

// The proxy Qt's network access would take for this address; none when it offers nothing a
// socket can use.
QNetworkProxy proxyFor(const QUrl& url) {
  for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
    switch (proxy.type()) {
      case QNetworkProxy::NoProxy:
      case QNetworkProxy::HttpProxy:
      case QNetworkProxy::Socks5Proxy: return proxy;
      default: break;
    }
  }
  return QNetworkProxy(QNetworkProxy::NoProxy);
}

QByteArray acceptLanguage() {
  const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
  if (locale == QLatin1String("C")) return "en,*";
  if (locale.startsWith(QLatin1String("en-"))) return locale.toLatin1() + ",*";
  return locale.toLatin1() + ",en,*";
}

// Why a certificate was refused, as a user can act on it.
QString certificateProblemText(const QSslError& error) {
  const QSslCertificate certificate = error.certificate();
  switch (error.error()) {
    case QSslError::HostNameMismatch: {
      QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
      if (names.isEmpty()) names = certificate.subjectInfo(QSslCertificate::CommonName);
      return names.isEmpty() ? QStringLiteral("it is for another name")
                             : QStringLiteral("it is for %1").arg(names.join(QStringLiteral(", ")));
    }
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain: return QStringLiteral("it is self-signed");
    case QSslError::CertificateExpired: return QStringLiteral("it has expired");
    case QSslError::CertificateNotYetValid: return QStringLiteral("it is not valid yet");
    case QSslError::CertificateRevoked: return QStringLiteral("it was revoked");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::UnableToVerifyFirstCertificate: return QStringLiteral("no trusted authority signed it");
    default: return error.errorString();
  }
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }


}  // namespace

bool HttpExchange::sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Headers that prove who is asking: they are meant for the origin the caller named, never for
// one a server sends the request on to.
bool HttpExchange::isCredentialHeader(const QByteArray& name) {
  const QByteArray lower = name.toLower();
  return lower == "authorization" || lower == "cookie" || lower == "apikey" || lower == "x-quillora-update-key";
}

HttpExchange::HttpExchange(const HttpsRequest& request, QNetworkCookieJar* cookies, QObject* parent)
    : QObject(parent), m_request(request), m_cookies(cookies) {}

HttpExchange::~HttpExchange() { dropSocket(); }

void HttpExchange::start() {
  bool headersSafe = true;
  for (const auto& [name, value] : m_request.headers) headersSafe = headersSafe && isHeaderName(name) && isHeaderValue(value);
  if (!headersSafe || !isHeaderName(m_request.method)) {
    // Reported after start() returns, like every other outcome.
    QMetaObject::invokeMethod(this, [this] {
      fail(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("The request was not valid."));
    }, Qt::QueuedConnection);
    return;
  }
  if (m_request.totalTimeoutMs > 0) {
    m_total = new QTimer(this);
    m_total->setSingleShot(true);
    connect(m_total, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::OperationCanceledError, kRequestTooSlow, /*timedOut=*/true); });
    m_total->start(m_request.totalTimeoutMs);
  }
  if (m_request.timeoutMs > 0) {
    m_head = new QTimer(this);
    m_head->setSingleShot(true);
    connect(m_head, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::OperationCanceledError, kServerSilent, /*timedOut=*/true); });
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this,
            [this] { fail(QNetworkReply::OperationCanceledError, kServerSilent, /*timedOut=*/true); });
  }
  connectToServer();
}

void HttpExchange::connectToServer() {
  const QUrl& url = m_request.url;
  const QString scheme = url.scheme();
  if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty()) {
    QMetaObject::invokeMethod(this, [this] {
      fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("The address is not one this client can reach."));
    }, Qt::QueuedConnection);
    return;
  }
  dropSocket();
  if (m_errorGrace) m_errorGrace->stop();
  m_atHead = false;
  m_certificateProblem.clear();
  // Each address asked (a redirect's too) has the idle bound for its whole head.
  if (m_head) m_head->start(m_request.timeoutMs);
  m_parser.emplace(m_sink ? std::numeric_limits<qint64>::max() : m_request.maxBodyBytes, m_request.method == "HEAD");
  m_socket = new QSslSocket(this);
  // The heart of the bound: what we do not read stays in the kernel, whose window then stops
  // the sender.
  m_socket->setReadBufferSize(kReadBufferBytes);
  const bool tls = scheme == QLatin1String("https");
  const QNetworkProxy proxy = proxyFor(url);
  m_viaHttpProxy = !tls && proxy.type() == QNetworkProxy::HttpProxy;
  m_socket->setProxy(m_viaHttpProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);

  connect(m_socket, tls ? &QSslSocket::encrypted : &QSslSocket::connected, this, &HttpExchange::onConnected);
  connect(m_socket, &QSslSocket::readyRead, this, &HttpExchange::onReadyRead);
  connect(m_socket, &QSslSocket::errorOccurred, this, &HttpExchange::onSocketError);
  connect(m_socket, &QSslSocket::sslErrors, this, &HttpExchange::onSslErrors);
  connect(m_socket, &QSslSocket::disconnected, this, &HttpExchange::onDisconnected);
  connect(m_socket, &QSslSocket::bytesWritten, this, &HttpExchange::touch);
  connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::touch);
  touch();
  const quint16 port = quint16(url.port(defaultPort(url)));
  if (m_viaHttpProxy) m_socket->connectToHost(proxy.hostName(), proxy.port());
  else if (tls) m_socket->connectToHostEncrypted(url.host(), port);
  else m_socket->connectToHost(url.host(), port);
}

QByteArray HttpExchange::requestHead() const {
  const QUrl& url = m_request.url;
  QByteArray target = m_viaHttpProxy ? url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                                     : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty()) target = "/";
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port() != -1 && url.port() != defaultPort(url)) host += ':' + QByteArray::number(url.port());

  QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  bool hasAgent = false;
  bool hasCookie = false;
  bool hasLanguage = false;
  for (const auto& [name, value] : m_request.headers) {
    const QByteArray lower = name.toLower();
    // Framing is ours to say: one request per connection, its body's length as sent.
    if (lower == "host" || lower == "content-length" || lower == "connection" || lower == "transfer-encoding") continue;
    hasAgent = hasAgent || lower == "user-agent";
    hasCookie = hasCookie || lower == "cookie";
    hasLanguage = hasLanguage || lower == "accept-language";
    head += name + ": " + value + "\r\n";
  }
  // What Qt's network access sends when a caller names neither, so servers see no difference.
  if (!hasAgent) head += "User-Agent: Mozilla/5.0\r\n";
  if (!hasLanguage) head += "Accept-Language: " + acceptLanguage() + "\r\n";
  if (!hasCookie && m_cookies) {
    QByteArray cookies;
    for (const QNetworkCookie& cookie : m_cookies->cookiesForUrl(url))
      cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    if (!cookies.isEmpty()) head += "Cookie: " + cookies + "\r\n";
  }
  if (m_viaHttpProxy) {
    const QNetworkProxy proxy = proxyFor(url);
    if (!proxy.user().isEmpty())
      head += "Proxy-Authorization: Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() +
              "\r\n";
  }
  const bool sendsBody = m_request.method == "POST" || m_request.method == "PUT" || m_request.method == "PATCH";
  if (m_request.hasBody || !m_request.body.isEmpty() || sendsBody)
    head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

void HttpExchange::onConnected() {
  if (m_done) return;
  touch();
  m_socket->write(requestHead() + m_request.body);
}

void HttpExchange::onReadyRead() {
  if (m_done || !m_socket) return;
  touch();
  readAvailable();
}

void HttpExchange::readAvailable() {
  // Read no more than arrived: the socket's buffer, not this loop, decides how much is held.
  while (!m_done && !m_paused && m_socket && m_socket->bytesAvailable() > 0) {
    m_parser->feed(m_socket->read(kReadBufferBytes));
    if (!takeParsed()) return;
  }
}

// Acts on what the parser has so far; false once this reply is over (finished, or sent on).
bool HttpExchange::takeParsed() {
  if (m_parser->headDone() && !m_atHead) {
    m_atHead = true;
    if (m_head) m_head->stop();
    const int status = m_parser->status();
    // What follows a redirect's head says nothing: its body may never end.
    if (isRedirect(status) && m_parser->headers().contains("location")) {
      saveCookies();
      followRedirect();
      return false;
    }
    if (status < 200 || status > 299) {
      if (m_sink) {
        finishAtStatus();
        return false;
      }
      if (!m_errorGrace) {
        m_errorGrace = new QTimer(this);
        m_errorGrace->setSingleShot(true);
        connect(m_errorGrace, &QTimer::timeout, this, &HttpExchange::finishAtStatus);
      }
      m_errorGrace->start(kErrorBodyGraceMs);
    }
  }
  if (m_sink && m_atHead && m_parser->status() >= 200 && m_parser->status() <= 299) {
    const QByteArray chunk = m_parser->takeBody();
    if (!chunk.isEmpty() && !m_sink(chunk)) {
      fail(QNetworkReply::OperationCanceledError, QStringLiteral("The received data could not be stored."));
      return false;
    }
    if (m_done) return false;
  }
  if (m_parser->finished()) {
    onParsed();
    return false;
  }
  return true;
}

void HttpExchange::finishAtStatus() {
  if (m_done) return;
  saveCookies();
  HttpsReply reply;
  reply.status = m_parser->status();
  reply.headers = m_parser->headers();
  if (!m_sink) reply.body = m_parser->takeBody();
  finish(reply);
}

void HttpExchange::saveCookies() {
  if (!m_cookies) return;
  const QByteArray setCookie = m_parser->headers().value("set-cookie");
  if (!setCookie.isEmpty()) m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), m_request.url);
}

void HttpExchange::setSink(std::function<bool(const QByteArray&)> sink) { m_sink = std::move(sink); }

void HttpExchange::setPaused(bool paused) {
  if (m_paused == paused) return;
  m_paused = paused;
  if (paused) return;
  // What arrived meanwhile waits in the socket's buffer, and no new readyRead comes while it is full.
  // The pause was ours, not the server's silence.
  touch();
  QMetaObject::invokeMethod(this, [this] {
    if (!m_done && m_socket) readAvailable();
  }, Qt::QueuedConnection);
}

void HttpExchange::cancel() { fail(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled.")); }

void HttpExchange::onSocketError() {
  if (m_done || !m_socket) return;
  const QAbstractSocket::SocketError error = m_socket->error();
  // A reply read until the connection ends ends this way.
  if (error == QAbstractSocket::RemoteHostClosedError) {
    onDisconnected();
    return;
  }
  if (!m_certificateProblem.isEmpty()) {
    HttpsReply reply;
    reply.transportFailed = true;
    reply.networkError = QNetworkReply::SslHandshakeFailedError;
    reply.errorString = m_socket->errorString();
    reply.certificateProblem = m_certificateProblem;
    reply.certificateHost = m_request.url.host();
    finish(reply);
    return;
  }
  fail(networkErrorFor(error), m_socket->errorString());
}

void HttpExchange::onSslErrors() {
  // The handshake fails after this (nothing here ignores an error): the reason is kept for it.
  if (!m_socket || m_socket->sslHandshakeErrors().isEmpty()) return;
  const QList<QSslError> errors = m_socket->sslHandshakeErrors();
  // A name that does not match says the most; then whatever came first.
  const auto named = std::find_if(errors.begin(), errors.end(),
                                  [](const QSslError& e) { return e.error() == QSslError::HostNameMismatch; });
  m_certificateProblem = certificateProblemText(named != errors.end() ? *named : errors.first());
}

void HttpExchange::onDisconnected() {
  if (m_done || !m_socket) return;
  // The rest of the reply is in the socket's buffer now: it goes, paused or not.
  m_paused = false;
  while (!m_done && m_socket && m_socket->bytesAvailable() > 0) {
    m_parser->feed(m_socket->read(kReadBufferBytes));
    if (!takeParsed()) return;
  }
  if (m_done || !m_socket) return;
  m_parser->close();
  if (takeParsed()) onParsed();
}

void HttpExchange::onParsed() {
  switch (m_parser->state()) {
    case HttpReplyParser::State::head:
    case HttpReplyParser::State::body:
      return;
    case HttpReplyParser::State::tooLarge:
      fail(QNetworkReply::OperationCanceledError, kReplyTooLarge, false, /*tooLarge=*/true);
      return;
    case HttpReplyParser::State::malformed:
      fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server's reply could not be understood."));
      return;
    case HttpReplyParser::State::cutShort: {
      HttpsReply reply;
      reply.transportFailed = true;
      reply.networkError = QNetworkReply::RemoteHostClosedError;
      reply.errorString = QStringLiteral("The connection closed before the reply was complete.");
      reply.cutShort = m_atHead;
      finish(reply);
      return;
    }
    case HttpReplyParser::State::complete:
      break;
  }
  saveCookies();
  if (isRedirect(m_parser->status()) && m_parser->headers().contains("location")) {
    followRedirect();
    return;
  }
  HttpsReply reply;
  reply.status = m_parser->status();
  reply.headers = m_parser->headers();
  reply.body = m_parser->takeBody();
  finish(reply);
}

void HttpExchange::followRedirect() {
  const QUrl target = m_request.url.resolved(QUrl::fromEncoded(m_parser->headers().value("location")));
  const QString scheme = target.scheme();
  if (++m_redirects > kMaxRedirects) {
    fail(QNetworkReply::TooManyRedirectsError, QStringLiteral("The server redirected too many times."));
    return;
  }
  if (!target.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
    fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("The server redirected to an address this client cannot reach."));
    return;
  }
  if (m_request.url.scheme() == QLatin1String("https") && scheme != QLatin1String("https")) {
    fail(QNetworkReply::InsecureRedirectError, QStringLiteral("The server redirected to an address that is not secure."));
    return;
  }
  // Neither re-sent (307, 308) nor asked again without it (the rest): either way the answer would
  // come from an origin the credential is not for.
  if (m_request.credentialBody && !sameOrigin(m_request.url, target)) {
    fail(QNetworkReply::InsecureRedirectError,
         QStringLiteral("The server redirected to another address, which the request's credentials are not for."));
    return;
  }
  const int status = m_parser->status();
  // As browsers do: a See Other, and a moved POST, ask again with a plain GET.
  if (m_request.method != "HEAD" && (status == 303 || ((status == 301 || status == 302) && m_request.method == "POST"))) {
    m_request.method = "GET";
    m_request.body.clear();
    m_request.hasBody = false;
  }
  // As curl and browsers do: a request sent on to another origin goes without the caller's
  // credentials (the jar's cookies are chosen for each address anyway). A server that needs them
  // answers the bare request with its own refusal, which reaches the caller as usual.
  if (!sameOrigin(m_request.url, target))
    m_request.headers.removeIf([](const QPair<QByteArray, QByteArray>& header) { return isCredentialHeader(header.first); });
  m_request.url = target;
  connectToServer();
}

void HttpExchange::touch() {
  if (m_idle && !m_done && !m_paused) m_idle->start(m_request.timeoutMs);
}

void HttpExchange::fail(int networkError, const QString& why, bool timedOut, bool tooLarge) {
  HttpsReply reply;
  reply.transportFailed = true;
  reply.networkError = networkError;
  reply.errorString = why;
  reply.timedOut = timedOut;
  reply.tooLarge = tooLarge;
  finish(reply);
}

void HttpExchange::finish(const HttpsReply& reply) {
  if (m_done) return;
  m_done = true;
  if (m_idle) m_idle->stop();
  if (m_head) m_head->stop();
  if (m_total) m_total->stop();
  if (m_errorGrace) m_errorGrace->stop();
  dropSocket();
  emit finished(reply);
}

void HttpExchange::dropSocket() {
  if (!m_socket) return;
  QSslSocket* socket = std::exchange(m_socket, nullptr);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}
