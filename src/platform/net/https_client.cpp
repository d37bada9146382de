#include "platform/net/https_client.h"

#include "platform/net/http_exchange.h"
#include "platform/net/origin_cookie_jar.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

HttpsClient::HttpsClient(Profile profile, QObject* parent)
    : QObject(parent), m_profile(profile), m_manager(new QNetworkAccessManager(this)) {
  m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  m_manager->setAutoDeleteReplies(false);
  m_manager->setCookieJar(new OriginCookieJar(m_manager));
}

HttpsClient::~HttpsClient() {
  // Every caller hears back, even when the client goes first.
  HttpsReply cancelled;
  cancelled.transportFailed = true;
  cancelled.networkError = int(QNetworkReply::OperationCanceledError);
  cancelled.errorString = QStringLiteral("The request was cancelled.");
  const auto exchanges = std::exchange(m_exchanges, {});
  for (auto it = exchanges.begin(); it != exchanges.end(); ++it) {
    it.key()->disconnect(this);
    if (it.value()) it.value()(cancelled);
  }
  const auto pending = std::exchange(m_pending, {});
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    it.key()->disconnect(this);
    it.key()->abort();
    HttpsReply reply;
    reply.transportFailed = true;
    reply.networkError = int(QNetworkReply::OperationCanceledError);
    reply.errorString = QStringLiteral("The request was cancelled.");
    it.value()(reply);
  }
}

HttpsClient& HttpsClient::ephemeral() {
  static HttpsClient* client = new HttpsClient(Profile::ephemeral, QCoreApplication::instance());
  return *client;
}

HttpsClient& HttpsClient::standard() {
  static HttpsClient* client = new HttpsClient(Profile::standard, QCoreApplication::instance());
  return *client;
}

QNetworkReply* HttpsClient::start(const HttpsRequest& request) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& header : request.headers) networkRequest.setRawHeader(header.first, header.second);
  networkRequest.setTransferTimeout(request.timeoutMs);
  if (m_profile == Profile::ephemeral) {
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  }
  // Qt's network access would send the jar's cookies for the first address on to wherever a
  // redirect leads: they go as a header of ours, and so as a credential.
  bool hasCookies = false;
  if (m_profile == Profile::standard &&
      std::none_of(request.headers.cbegin(), request.headers.cend(),
                   [](const auto& header) { return header.first.compare("cookie", Qt::CaseInsensitive) == 0; })) {
    QByteArray cookies;
    for (const QNetworkCookie& cookie : m_manager->cookieJar()->cookiesForUrl(request.url))
      cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (!cookies.isEmpty()) networkRequest.setRawHeader("Cookie", cookies);
    hasCookies = !cookies.isEmpty();
  }
  // Qt's network access would send a credential on to wherever a redirect leads; such a request
  // follows a redirect within its own origin only (HttpExchange drops them instead).
  const bool credentialed = hasCookies ||
      request.credentialBody || std::any_of(request.headers.cbegin(), request.headers.cend(), [](const auto& header) {
        return HttpExchange::isCredentialHeader(header.first);
      });
  if (credentialed)
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = request.hasBody ? m_manager->sendCustomRequest(networkRequest, request.method, request.body)
                                         : m_manager->sendCustomRequest(networkRequest, request.method);
  if (credentialed) {
    connect(reply, &QNetworkReply::redirected, this, [this, reply, origin = request.url](const QUrl& target) {
      const QUrl next = reply->url().resolved(target);
      if (!HttpExchange::sameOrigin(origin, next)) {
        stop(reply, QStringLiteral("The server redirected to another address, which the request's credentials are not for."));
        return;
      }
      // Still no less safe than where it started, as the manager's own policy asks.
      if (origin.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
        stop(reply, QStringLiteral("The server redirected to an address that is not secure."));
        return;
      }
      emit reply->redirectAllowed();
    });
  }
  return reply;
}

namespace {

// Errors of the connection itself (1-199: network and proxy) and breakdowns of the protocol, as
// opposed to the HTTP statuses Qt also reports as errors (content and server errors, and 400 as
// an "invalid operation").
bool isTransportError(QNetworkReply::NetworkError error) {
  const int code = int(error);
  return (code > 0 && code < 200) || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::ProtocolFailure;
}

}  // namespace

namespace {
const QString kTooSlow = QStringLiteral("The request took too long.");
constexpr qint64 kHeadReadBufferBytes = 16 * 1024;
constexpr qint64 kBodyReadBufferBytes = 4 << 20;
}  // namespace

HttpsReply HttpsClient::replyFrom(QNetworkReply* reply) {
  HttpsReply result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply->error();
  result.networkError = int(error);
  const auto stopped = m_stopped.constFind(reply);
  // A reply whose headers arrived but whose body broke off is a failed transfer, not a status.
  if (m_endedAtStatus.contains(reply)) {
    result.status = status.toInt();
    result.networkError = 0;
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.insert(pair.first.toLower(), pair.second);
  } else if (status.isValid() && stopped == m_stopped.cend() && !isTransportError(error)) {
    result.status = status.toInt();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.insert(pair.first.toLower(), pair.second);
  } else {
    result.transportFailed = true;
    result.errorString = stopped != m_stopped.cend() ? *stopped : reply->errorString();
    // Qt 6 ends a request whose transfer time-out ran out as if it had been cancelled; only we
    // cancel otherwise, and those replies are in m_stopped.
    result.timedOut = m_overTime.contains(reply) ||
                      (stopped == m_stopped.cend() &&
                       (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError));
  }
  return result;
}

void HttpsClient::stop(QNetworkReply* reply, const QString& why) {
  if (m_stopped.contains(reply)) return;
  m_stopped.insert(reply, why);
  if (reply->isRunning()) reply->abort();
}

void HttpsClient::watch(QNetworkReply* reply, const HttpsRequest& request) {
  if (request.totalTimeoutMs > 0) {
    // Owned by the reply: it goes when the reply does.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, reply] {
      m_overTime.insert(reply);
      stop(reply, kTooSlow);
    });
    deadline->start(request.totalTimeoutMs);
  }
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // The whole rest of the body is in the reply's buffer now: it goes, paused or not.
    m_paused.remove(reply);
    if (m_sinks.contains(reply)) drain(reply);
    m_sinks.remove(reply);
    Completion done = m_pending.take(reply);
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
      if (it.value() != reply) continue;
      m_streams.erase(it);
      break;
    }
    const HttpsReply result = replyFrom(reply);
    m_stopped.remove(reply);
    m_overTime.remove(reply);
    m_endedAtStatus.remove(reply);
    reply->deleteLater();
    if (done) done(result);
  });
}

void HttpsClient::send(const HttpsRequest& request, Completion completion) {
  // The standard profile keeps cookies for the run in the manager's jar, shared with stream().
  auto* exchange = new HttpExchange(request, m_profile == Profile::standard ? m_manager->cookieJar() : nullptr, this);
  m_exchanges.insert(exchange, std::move(completion));
  connect(exchange, &HttpExchange::finished, this, [this, exchange](const HttpsReply& reply) {
    const Completion done = m_exchanges.take(exchange);
    exchange->deleteLater();
    if (done) done(reply);
  });
  exchange->start();
}

quint64 HttpsClient::stream(const HttpsRequest& request, DataSink sink, Completion completion) {
  QNetworkReply* reply = start(request);
  // Bounded buffering: the network pauses while the sink catches up. Until the status says the
  // body is the sink's, little is taken in; then a few megabytes keep the transfer from stalling
  // at every pause.
  reply->setReadBufferSize(kHeadReadBufferBytes);
  const quint64 id = m_nextStreamId++;
  m_streams.insert(id, reply);
  m_pending.insert(reply, std::move(completion));
  m_sinks.insert(reply, std::move(sink));
  connect(reply, &QIODevice::readyRead, this, [this, reply] { drain(reply); });
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { endAtErrorStatus(reply); });
  watch(reply, request);
  return id;
}

// The body of a status outside 2xx is not the sink's and says nothing the status does not: the
// reply ends as soon as its head is in, however much the server would still send.
bool HttpsClient::endAtErrorStatus(QNetworkReply* reply) {
  if (m_endedAtStatus.contains(reply)) return true;
  const QVariant attribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!attribute.isValid() || m_stopped.contains(reply)) return false;
  const int status = attribute.toInt();
  if (status >= 200 && status <= 299) {
    if (reply->readBufferSize() < kBodyReadBufferBytes) reply->setReadBufferSize(kBodyReadBufferBytes);
    return false;
  }
  // One the manager is about to follow is not the reply yet.
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (redirect && reply->hasRawHeader("Location")) return false;
  m_endedAtStatus.insert(reply);
  m_stopped.insert(reply, QString());
  if (reply->isRunning()) reply->abort();
  return true;
}

void HttpsClient::drain(QNetworkReply* reply) {
  if (m_stopped.contains(reply) || m_paused.contains(reply) || !reply->isOpen()) return;
  if (endAtErrorStatus(reply)) return;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray chunk = reply->readAll();
  if (chunk.isEmpty() || status < 200 || status > 299) return;
  const DataSink& sink = m_sinks[reply];
  if (sink && !sink(chunk)) stop(reply, QStringLiteral("The received data could not be stored."));
}

void HttpsClient::cancel(quint64 id) {
  QNetworkReply* reply = m_streams.value(id);
  if (!reply || m_stopped.contains(reply)) return;
  stop(reply, QStringLiteral("The request was cancelled."));
}

void HttpsClient::setPaused(quint64 id, bool paused) {
  QNetworkReply* reply = m_streams.value(id);
  if (!reply) return;
  if (paused) {
    m_paused.insert(reply);
    return;
  }
  if (!m_paused.remove(reply)) return;
  // What arrived meanwhile waits in the buffer, and no new readyRead comes while it is full.
  QMetaObject::invokeMethod(this, [this, id] {
    if (QNetworkReply* running = m_streams.value(id)) drain(running);
  }, Qt::QueuedConnection);
}

void HttpsClient::sendAndWait(const HttpsRequest& request, int maxWaitMs, Profile profile) {
  auto finished = std::make_shared<QSemaphore>();
  auto* thread = new QThread;
  thread->setObjectName(QStringLiteral("HttpsClient.sendAndWait"));
  auto* client = new HttpsClient(profile);
  client->moveToThread(thread);
  QObject::connect(thread, &QThread::finished, client, &QObject::deleteLater);
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
  QMetaObject::invokeMethod(client, [client, thread, request, finished] {
    client->send(request, [thread, finished](const HttpsReply&) {
      finished->release();
      thread->quit();
    });
  }, Qt::QueuedConnection);
  finished->tryAcquire(1, maxWaitMs);
}
