#include "support/backend/support_service_configuration.h"

#include "platform/foundation/user_defaults.h"
#include "support/backend/support_jwt.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>

#ifndef QUILLORA_SUPPORT_ORIGIN
#error "the support defaults come from the build (src/support/backend/CMakeLists.txt)"
#endif

const QString SupportServiceConfiguration::kOriginKey = QStringLiteral("SupportSiteOrigin");
const QString SupportServiceConfiguration::kWWWHostKey = QStringLiteral("SupportSiteWWWHost");
const QString SupportServiceConfiguration::kBotChallengeHostKey = QStringLiteral("SupportBotChallengeHost");
const QString SupportServiceConfiguration::kAuthServiceURLKey = QStringLiteral("SupportAuthServiceURL");
const QString SupportServiceConfiguration::kAuthAnonKeyKey = QStringLiteral("SupportAuthAnonKey");
const QString SupportServiceConfiguration::kProjectRefKey = QStringLiteral("SupportAuthProjectRef");
const QString SupportServiceConfiguration::kTicketFunctionIDKey = QStringLiteral("SupportTicketListFunctionID");
const QString SupportServiceConfiguration::kUpdateIngestPathCodeKey = QStringLiteral("SupportUpdateIngestPathCode");
const QString SupportServiceConfiguration::kUpdateKeyKey = QStringLiteral("SupportUpdateKey");

QStringList SupportServiceConfiguration::settingKeys() {
  return {kOriginKey,       kWWWHostKey,          kBotChallengeHostKey,     kAuthServiceURLKey, kAuthAnonKeyKey,
          kProjectRefKey,   kTicketFunctionIDKey, kUpdateIngestPathCodeKey, kUpdateKeyKey};
}

SupportServiceConfiguration::SupportServiceConfiguration(UserDefaults& defaults) : m_defaults(defaults) {}

SupportServiceConfiguration& SupportServiceConfiguration::shared() {
  static SupportServiceConfiguration configuration(UserDefaults::standard());
  return configuration;
}

QString SupportServiceConfiguration::setting(const QString& key, const char* fallback) const {
  const QString value = m_defaults.stringOr(key, QString()).trimmed();
  return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QUrl SupportServiceConfiguration::origin() const {
  QUrl url(setting(kOriginKey, QUILLORA_SUPPORT_ORIGIN));
  url.setPath(QString());
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

QString SupportServiceConfiguration::originText() const {
  QString text = origin().toString(QUrl::RemoveUserInfo);
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

QString SupportServiceConfiguration::siteHost() const { return origin().host().toLower(); }

QString SupportServiceConfiguration::wwwHost() const {
  const QString configured = setting(kWWWHostKey, QUILLORA_SUPPORT_WWW_HOST).toLower();
  return configured.isEmpty() ? QStringLiteral("www.") + siteHost() : configured;
}

QString SupportServiceConfiguration::botChallengeHost() const {
  return setting(kBotChallengeHostKey, QUILLORA_SUPPORT_BOT_CHALLENGE_HOST).toLower();
}

QString SupportServiceConfiguration::authServiceBaseURL() const {
  QString text = setting(kAuthServiceURLKey, QUILLORA_SUPPORT_AUTH_URL);
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

QString SupportServiceConfiguration::authServiceAnonKey() const {
  return setting(kAuthAnonKeyKey, QUILLORA_SUPPORT_AUTH_ANON_KEY);
}

QString SupportServiceConfiguration::projectRef() const {
  const std::optional<QJsonObject> claims = SupportJWT::payload(authServiceAnonKey());
  if (claims) {
    const QJsonValue ref = claims->value(QStringLiteral("ref"));
    if (ref.isString() && !ref.toString().isEmpty()) return ref.toString();
  }
  return setting(kProjectRefKey, QUILLORA_SUPPORT_PROJECT_REF);
}

QString SupportServiceConfiguration::ticketListFunctionID() const {
  return setting(kTicketFunctionIDKey, QUILLORA_SUPPORT_TICKET_FUNCTION_ID);
}

QUrl SupportServiceConfiguration::updateCheckURL() const {
  const QString code = setting(kUpdateIngestPathCodeKey, QUILLORA_UPDATE_INGEST_PATH_CODE);
  const QUrl base = origin();
  // The code becomes a path segment: anything but letters and digits could point it elsewhere.
  static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z0-9]+$"));
  if (base.scheme() != QLatin1String("https") || base.host().isEmpty() || !plainCode.match(code).hasMatch())
    return {};
  QUrl url(originText() + QStringLiteral("/api/public/in/") + code, QUrl::StrictMode);
  return url.isValid() ? url : QUrl();
}

QString SupportServiceConfiguration::updateKey() const { return setting(kUpdateKeyKey, QUILLORA_UPDATE_KEY); }

QString SupportServiceConfiguration::adminUserAgent() {
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(QUILLORA_SUPPORT_VERSION);
  return QStringLiteral("Quillora/%1 (Linux; AdminPortal)").arg(version);
}
