#include "platform/web/https_client.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QThread>
#include <memory>

HttpsClient::HttpsClient(Profile profile, QObject* parent)
    : QObject(parent), m_profile(profile), m_manager(new QNetworkAccessManager(this)) {
  m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  m_manager->setAutoDeleteReplies(false);
}

HttpsClient::~HttpsClient() {
  // Every caller hears back, even when the client goes first.
  const auto pending = std::exchange(m_pending, {});
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    it.key()->disconnect(this);
    it.key()->abort();
    HttpsReply reply;
    reply.transportFailed = true;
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
  if (request.hasBody) return m_manager->sendCustomRequest(networkRequest, request.method, request.body);
  return m_manager->sendCustomRequest(networkRequest, request.method);
}

HttpsReply HttpsClient::replyFrom(QNetworkReply* reply) {
  HttpsReply result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
    result.status = status.toInt();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.insert(pair.first.toLower(), pair.second);
  } else {
    result.transportFailed = true;
    result.errorString = reply->errorString();
  }
  return result;
}

void HttpsClient::send(const HttpsRequest& request, Completion completion) {
  QNetworkReply* reply = start(request);
  m_pending.insert(reply, std::move(completion));
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    Completion done = m_pending.take(reply);
    const HttpsReply result = replyFrom(reply);
    reply->deleteLater();
    if (done) done(result);
  });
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
