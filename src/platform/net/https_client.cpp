#include "platform/net/https_client.h"

#include "platform/net/http_exchange.h"
#include "platform/net/origin_cookie_jar.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

HttpsClient::HttpsClient(Profile profile, QObject* parent)
    : QObject(parent), m_profile(profile), m_cookies(new OriginCookieJar(this)) {}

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
  m_streams.clear();
}

HttpsClient& HttpsClient::ephemeral() {
  static HttpsClient* client = new HttpsClient(Profile::ephemeral, QCoreApplication::instance());
  return *client;
}

HttpsClient& HttpsClient::standard() {
  static HttpsClient* client = new HttpsClient(Profile::standard, QCoreApplication::instance());
  return *client;
}

void HttpsClient::send(const HttpsRequest& request, Completion completion) {
  // The standard profile keeps cookies for the run in the manager's jar, shared with stream().
  auto* exchange = new HttpExchange(request, m_profile == Profile::standard ? m_cookies : nullptr, this);
  m_exchanges.insert(exchange, std::move(completion));
  connect(exchange, &HttpExchange::finished, this, [this, exchange](const HttpsReply& reply) {
    const Completion done = m_exchanges.take(exchange);
    exchange->deleteLater();
    if (done) done(reply);
  });
  exchange->start();
}

quint64 HttpsClient::stream(const HttpsRequest& request, DataSink sink, Completion completion) {
  HttpsRequest streamed = request;
  // A credential in a header, or the jar's cookies, are the origin's as much as one in the body: a
  // stream that carries one does not follow a redirect elsewhere at all.
  QNetworkCookieJar* jar = m_profile == Profile::standard ? m_cookies : nullptr;
  streamed.credentialBody = request.credentialBody || (jar && !jar->cookiesForUrl(request.url).isEmpty()) ||
      std::any_of(request.headers.cbegin(), request.headers.cend(),
                  [](const auto& header) { return HttpExchange::isCredentialHeader(header.first); });
  auto* exchange = new HttpExchange(streamed, jar, this);
  exchange->setSink(std::move(sink));
  const quint64 id = m_nextStreamId++;
  m_streams.insert(id, exchange);
  m_exchanges.insert(exchange, std::move(completion));
  connect(exchange, &HttpExchange::finished, this, [this, exchange, id](const HttpsReply& reply) {
    m_streams.remove(id);
    const Completion done = m_exchanges.take(exchange);
    exchange->deleteLater();
    if (done) done(reply);
  });
  exchange->start();
  return id;
}

void HttpsClient::cancel(quint64 id) {
  if (HttpExchange* exchange = m_streams.value(id)) exchange->cancel();
}

void HttpsClient::setPaused(quint64 id, bool paused) {
  if (HttpExchange* exchange = m_streams.value(id)) exchange->setPaused(paused);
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
