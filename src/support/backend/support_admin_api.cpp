#include "support/backend/support_admin_api.h"

#include "platform/foundation/log.h"
#include "support/backend/support_log.h"
#include "support/backend/support_service_configuration.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

QJsonObject adminReplyObject(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  return document.isObject() ? document.object() : QJsonObject();
}

}  // namespace

SupportAdminAPI::SupportAdminAPI(SupportServiceConfiguration& configuration, HttpsClient& client)
    : m_configuration(configuration), m_client(client) {}

SupportAdminAPI& SupportAdminAPI::shared() {
  static SupportAdminAPI api(SupportServiceConfiguration::shared(), HttpsClient::ephemeral());
  return api;
}

QUrl SupportAdminAPI::baseURL() const { return m_configuration.origin(); }

QUrl SupportAdminAPI::endpoint(const QString& pathComponent) const {
  QUrl url = baseURL();
  url.setPath(QLatin1Char('/') + pathComponent);
  return url;
}

QString SupportAdminAPI::userAgent() { return SupportServiceConfiguration::adminUserAgent(); }

HttpsRequest SupportAdminAPI::makeRequest(const QUrl& url, const QByteArray& method, const QString& accessToken,
                                          const std::optional<QJsonObject>& body, bool accept) const {
  HttpsRequest request;
  request.url = url;
  request.method = method;
  request.addHeader("Authorization", "Bearer " + accessToken.toUtf8());
  request.addHeader("User-Agent", userAgent().toUtf8());
  if (accept) request.addHeader("Accept", "application/json");
  if (body) {
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    request.hasBody = true;
  }
  request.timeoutMs = 60000;
  return request;
}

void SupportAdminAPI::send(const QUrl& url, const QByteArray& method, const QString& accessToken,
                           const std::optional<QJsonObject>& body, Completion completion) const {
  const bool isAdminCheck = url.path().contains(QLatin1String("account-is-admin"));
  m_client.send(makeRequest(url, method, accessToken, body),
                [completion = std::move(completion), isAdminCheck, method](const HttpsReply& reply) {
                  if (reply.transportFailed) {
                    completion({SupportAdminAPIError::transport(reply.errorString), {}});
                    return;
                  }
                  if (isAdminCheck) {
                    const QString keys = replyKeysSummary(reply.body);
                    SupportLog::info(QStringLiteral("HTTP status %1 keys=%2 method=%3")
                                         .arg(reply.status).arg(keys, QString::fromLatin1(method)));
                    qlog(QStringLiteral("[Quillora Admin] account-is-admin HTTP %1 keys=%2").arg(reply.status).arg(keys));
                    if (reply.status < 200 || reply.status > 299) {
                      SupportLog::error(QStringLiteral("account-is-admin failed HTTP %1 keys=%2").arg(reply.status).arg(keys));
                      qlog(QStringLiteral("[Quillora Admin] account-is-admin failed: HTTP %1 keys=%2")
                               .arg(reply.status).arg(keys));
                    }
                  }
                  if (reply.status == 405) {
                    completion({SupportAdminAPIError::message(QStringLiteral("method_not_allowed")), {}});
                    return;
                  }
                  if (auto error = checkStatus(reply.status, reply.body)) {
                    completion({error, {}});
                    return;
                  }
                  completion({std::nullopt, reply.body});
                });
}

std::optional<QString> SupportAdminAPI::stringValue(const QJsonValue& value) {
  if (value.isString()) {
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  }
  if (value.isBool()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (number == double(qint64(number))) return QString::number(qint64(number));
    return QString::number(number, 'g', 17);
  }
  return std::nullopt;
}

std::optional<QString> SupportAdminAPI::displayableMessage(const std::optional<QString>& message) {
  if (!message) return std::nullopt;
  const QString trimmed = message->trimmed();
  if (trimmed.isEmpty() || trimmed.size() > 120 || trimmed.contains(QLatin1String("eyJ"))) return std::nullopt;
  return trimmed;
}

std::optional<SupportAdminAPIError> SupportAdminAPI::checkStatus(int status, const QByteArray& body) {
  using Kind = SupportAdminAPIError::Kind;
  if (status >= 200 && status <= 299) return std::nullopt;
  const QJsonObject object = adminReplyObject(body);
  std::optional<QString> serverMessage = stringValue(object.value(QStringLiteral("error")));
  if (!serverMessage) serverMessage = stringValue(object.value(QStringLiteral("message")));
  if (!serverMessage) serverMessage = stringValue(object.value(QStringLiteral("msg")));
  if (status == 429) {
    if (serverMessage && serverMessage->size() <= 160 && !serverMessage->contains(QLatin1String("eyJ")))
      return SupportAdminAPIError::message(*serverMessage);
    return SupportAdminAPIError::of(Kind::rateLimited);
  }
  if (status == 403) {
    const QString lowered = serverMessage.value_or(QString()).toLower();
    if (lowered.contains(QLatin1String("authenticator")) || lowered.contains(QLatin1String("aal2")) ||
        lowered.contains(QLatin1String("verification required")))
      return SupportAdminAPIError::of(Kind::authenticatorRequired);
    return SupportAdminAPIError::of(Kind::forbidden);
  }
  if (status == 401) return SupportAdminAPIError::of(Kind::unauthorized);
  if (const auto text = displayableMessage(serverMessage))
    return SupportAdminAPIError::message(*text + QStringLiteral(" (HTTP %1)").arg(status));
  return SupportAdminAPIError::message(QStringLiteral("Something went wrong (HTTP %1). Please try again.").arg(status));
}

QString SupportAdminAPI::replyKeysSummary(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return QStringLiteral("non-json");
  QStringList keys = document.object().keys();
  keys.sort();
  return keys.join(QLatin1Char(','));
}
