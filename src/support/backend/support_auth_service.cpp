#include "support/backend/support_auth_service.h"

#include "platform/net/https_client.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_token_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

SupportAuthService::SupportAuthService(SupportServiceConfiguration& configuration, SupportTokenStore& tokens,
                                       HttpsClient& client)
    : m_configuration(configuration), m_tokens(tokens), m_client(client) {}

SupportAuthService& SupportAuthService::shared() {
  static SupportAuthService service(SupportServiceConfiguration::shared(), SupportTokenStore::shared(),
                                    HttpsClient::standard());
  return service;
}

SupportAPIError SupportAuthService::replyFailure(int status, const QByteArray& body, const QString& step) {
  const int limit = status == 429 ? 160 : 120;
  QString message = status == 429 ? QStringLiteral("Please try again later.") : QStringLiteral("Please try again.");
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (document.isObject()) {
    const QJsonObject object = document.object();
    for (const char* key : {"error", "msg", "error_description", "message"}) {
      const QJsonValue value = object.value(QLatin1String(key));
      if (!value.isString()) continue;
      const QString text = value.toString();
      if (!text.isEmpty() && text.size() <= limit && !text.contains(QLatin1String("eyJ"))) message = text;
      break;  // the first text key decides
    }
  }
  return SupportAPIError::of(message, step, status);
}

void SupportAuthService::authServiceRequest(const QUrl& url, const QByteArray& method, const QString& bearer,
                                            const std::optional<QJsonObject>& body, const QString& step,
                                            BodyCompletion completion) {
  HttpsRequest request;
  request.url = url;
  request.method = method;
  request.timeoutMs = 60000;
  request.addHeader("apikey", m_configuration.authServiceAnonKey().toUtf8());
  request.addHeader("Authorization", "Bearer " + bearer.toUtf8());
  request.addHeader("Accept", "application/json");
  if (body) {
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    request.hasBody = true;
    // A body for the auth service carries a token or a code (the renewal's is the refresh token).
    request.credentialBody = true;
  }
  m_client.send(request, [completion = std::move(completion), step](const HttpsReply& reply) {
    if (reply.transportFailed) {
      completion({SupportAPIError::transportFailure(reply.errorString), {}});
      return;
    }
    if (reply.status == 401) {
      completion({SupportAPIError::of(QStringLiteral("auth"), step, 401), {}});
      return;
    }
    if (reply.status >= 200 && reply.status <= 299) {
      completion({std::nullopt, reply.body});
      return;
    }
    completion({replyFailure(reply.status, reply.body, step), {}});
  });
}

void SupportAuthService::refreshSession(RefreshCompletion completion) {
  m_refreshWaiters.append(std::move(completion));
  if (m_refreshWaiters.size() > 1) return;  // joins the renewal in flight

  const std::optional<QString> refresh = m_tokens.currentRefreshToken();
  if (!refresh || refresh->isEmpty()) {
    finishRefresh({std::nullopt, false});
    return;
  }
  const QUrl url(m_configuration.authServiceBaseURL() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"));
  const QString sent = *refresh;
  authServiceRequest(url, "POST", m_configuration.authServiceAnonKey(), QJsonObject{{"refresh_token", sent}},
                     QStringLiteral("Couldn't renew your session"), [this, sent](const Result<QByteArray>& reply) {
                       if (reply.error) {
                         finishRefresh({reply.error, false});
                         return;
                       }
                       const Result<Token> token = decodeToken(reply.value);
                       if (token.error) {
                         finishRefresh({token.error, false});
                         return;
                       }
                       m_tokens.storeSession(token.value.access, token.value.refresh.value_or(sent), token.value.email);
                       finishRefresh({std::nullopt, true});
                     });
}

void SupportAuthService::finishRefresh(const Result<bool>& result) {
  const QList<RefreshCompletion> waiters = std::exchange(m_refreshWaiters, {});
  for (const RefreshCompletion& waiter : waiters) waiter(result);
}

void SupportAuthService::signOutAtAuthService(const QString& accessToken, const QString& scope) {
  if (accessToken.isEmpty()) return;
  QUrl url(m_configuration.authServiceBaseURL() + QStringLiteral("/auth/v1/logout"));
  if (!url.isValid() || url.host().isEmpty()) return;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("scope"), scope);
  url.setQuery(query);
  HttpsRequest request;
  request.url = url;
  request.method = "POST";
  request.timeoutMs = 60000;
  request.addHeader("apikey", m_configuration.authServiceAnonKey().toUtf8());
  request.addHeader("Authorization", "Bearer " + accessToken.toUtf8());
  request.addHeader("Content-Type", "application/json");
  request.body = "{}";
  request.hasBody = true;
  m_client.send(request, [](const HttpsReply&) {});
}

SupportAuthService::Result<SupportAuthService::Token> SupportAuthService::decodeToken(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  const QJsonObject object = document.object();
  if (!document.isObject() || !object.value(QStringLiteral("access_token")).isString())
    return {SupportAPIError::of(QStringLiteral("Please try again."), QStringLiteral("Couldn't sign in")), {}};
  Token token;
  token.access = object.value(QStringLiteral("access_token")).toString();
  if (object.value(QStringLiteral("refresh_token")).isString())
    token.refresh = object.value(QStringLiteral("refresh_token")).toString();
  const QJsonValue email = object.value(QStringLiteral("user")).toObject().value(QStringLiteral("email"));
  if (email.isString()) token.email = email.toString();
  token.verifiedTOTPFactorIDs = verifiedTOTPFactorIDs(object);
  return {std::nullopt, token};
}

QStringList SupportAuthService::verifiedTOTPFactorIDs(const QJsonObject& reply) {
  auto objectsOf = [](const QJsonValue& value) {
    QList<QJsonObject> objects;
    if (!value.isArray()) return objects;
    for (const QJsonValue& item : value.toArray())
      if (item.isObject()) objects.append(item.toObject());
    return objects;
  };
  QList<QJsonObject> factors;
  const QJsonValue top = reply.value(QStringLiteral("factors"));
  const QJsonValue inUser = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("factors"));
  if (top.isArray()) factors = objectsOf(top);
  else if (inUser.isArray()) factors = objectsOf(inUser);
  else factors = objectsOf(reply.value(QStringLiteral("totp"))) + objectsOf(reply.value(QStringLiteral("all")));

  QStringList ids;
  for (const QJsonObject& factor : factors) {
    const QJsonValue factorType = factor.value(QStringLiteral("factor_type"));
    const QJsonValue type = factorType.isString() ? factorType : factor.value(QStringLiteral("type"));
    if (type.isString() && type.toString() != QLatin1String("totp")) continue;
    if (factor.value(QStringLiteral("status")).toString() != QLatin1String("verified")) continue;
    const QJsonValue id = factor.value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty() || ids.contains(id.toString())) continue;
    ids.append(id.toString());
  }
  return ids;
}
