#include "support/account/support_website_session.h"

#include "support/account/support_page_scripts.h"
#include "support/backend/support_jwt.h"
#include "support/backend/support_service_configuration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SupportWebsiteSession {

QString storageKey(const SupportServiceConfiguration& configuration) {
  return QStringLiteral("sb-") + configuration.projectRef() + QStringLiteral("-auth-token");
}

std::optional<QString> sessionRecord(const QString& accessToken, const QString& refreshToken,
                                     const QString& storedEmail, qint64 nowSeconds) {
  if (accessToken.isEmpty() || refreshToken.isEmpty()) return std::nullopt;
  const QJsonObject claims = SupportJWT::payload(accessToken).value_or(QJsonObject());
  const qint64 expiresAt = SupportJWT::integerClaim(claims.value(QStringLiteral("exp"))).value_or(nowSeconds);
  const auto text = [&claims](const QString& name, const QString& fallback) {
    const QJsonValue value = claims.value(name);
    return value.isString() ? value.toString() : fallback;
  };
  QJsonObject user{
      {QStringLiteral("id"), text(QStringLiteral("sub"), QString())},
      {QStringLiteral("aud"), text(QStringLiteral("aud"), QStringLiteral("authenticated"))},
      {QStringLiteral("role"), text(QStringLiteral("role"), QStringLiteral("authenticated"))},
      {QStringLiteral("app_metadata"),
       QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                   {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
      {QStringLiteral("user_metadata"), QJsonObject()},
  };
  const QString email = text(QStringLiteral("email"), QString());
  if (!email.isEmpty()) user.insert(QStringLiteral("email"), email);
  else if (!storedEmail.isEmpty()) user.insert(QStringLiteral("email"), storedEmail);
  const QJsonObject record{
      {QStringLiteral("access_token"), accessToken},
      {QStringLiteral("refresh_token"), refreshToken},
      {QStringLiteral("expires_in"), qMax<qint64>(0, expiresAt - nowSeconds)},
      {QStringLiteral("expires_at"), expiresAt},
      {QStringLiteral("token_type"), QStringLiteral("bearer")},
      {QStringLiteral("user"), user},
  };
  return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QString localStorageSessionScript(const QString& key, const std::optional<QString>& sessionJSON, const QStringList& hosts) {
  using SupportPageScripts::scriptStringLiteral;
  if (!sessionJSON || sessionJSON->isEmpty())
    return SupportPageScripts::fillTemplate(QStringLiteral("session_remove.js"), {{QStringLiteral("KEY"), scriptStringLiteral(key)}});
  QStringList quotedHosts;
  for (const QString& host : hosts) quotedHosts << scriptStringLiteral(host.toLower());
  // The record sits in a script element's text: no "<" may close it early.
  QString record = *sessionJSON;
  record.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
  return SupportPageScripts::fillTemplate(QStringLiteral("session_store.js"),
                                          {{QStringLiteral("KEY"), scriptStringLiteral(key)},
                                           {QStringLiteral("HOSTS"), QLatin1Char('[') + quotedHosts.join(QStringLiteral(", ")) + QLatin1Char(']')},
                                           {QStringLiteral("RECORD"), record}});
}

}  // namespace SupportWebsiteSession
