#include "support/account/support_page_scripts.h"

#include "platform/foundation/log.h"
#include "support/account/support_website_session.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_site_rules.h"
#include "support/backend/support_token_store.h"

#include <QDateTime>
#include <QFile>

namespace SupportPageScripts {

namespace {

QString scriptResource(const QString& name) {
  QFile file(QStringLiteral(":/quillora/support-scripts/") + name);
  if (!file.open(QIODevice::ReadOnly)) {
    qlog(QStringLiteral("⚠️ Support page script missing: %1").arg(name));
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

QString boolLiteral(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString hostsLiteral(const QStringList& hosts) {
  QStringList quoted;
  for (const QString& host : hosts) quoted << scriptStringLiteral(host.toLower());
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

Site siteOf(const SupportServiceConfiguration& configuration) {
  return {configuration.originText(), {configuration.siteHost(), configuration.wwwHost()}};
}

QString scriptStringLiteral(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString fillTemplate(const QString& name, const QHash<QString, QString>& fields) {
  const QString source = scriptResource(name);
  QString result;
  result.reserve(source.size());
  qsizetype position = 0;
  while (position < source.size()) {
    const qsizetype open = source.indexOf(QLatin1Char('@'), position);
    if (open < 0) break;
    const qsizetype close = source.indexOf(QLatin1Char('@'), open + 1);
    if (close < 0) break;
    const QString field = source.mid(open + 1, close - open - 1);
    if (!fields.contains(field)) {
      result += source.mid(position, close - position);
      position = close;
      continue;
    }
    result += source.mid(position, open - position);
    result += fields.value(field);
    position = close + 1;
  }
  result += source.mid(position);
  return result;
}

QString supportScriptPrelude(const Site& site) {
  return fillTemplate(QStringLiteral("prelude.js"), {{QStringLiteral("ORIGIN"), scriptStringLiteral(site.origin)},
                                                     {QStringLiteral("HOSTS"), hostsLiteral(site.hosts)}});
}

QString getHelpLockScript(const Site& site, bool preserveChallenge, bool notifyAccount, bool browsePublic,
                          bool websiteAuth, const QString& formPath, const QStringList& extraPaths) {
  QStringList paths;
  for (const QString& path : extraPaths) paths << scriptStringLiteral(SupportSiteRules::normalizedPath(path));
  return fillTemplate(QStringLiteral("get_help_lock.js"),
                      {{QStringLiteral("PRELUDE"), supportScriptPrelude(site)},
                       {QStringLiteral("PRESERVE_CHALLENGE"), boolLiteral(preserveChallenge)},
                       {QStringLiteral("NOTIFY_ACCOUNT"), boolLiteral(notifyAccount)},
                       {QStringLiteral("BROWSE_PUBLIC"), boolLiteral(browsePublic)},
                       {QStringLiteral("WEBSITE_AUTH"), boolLiteral(websiteAuth)},
                       {QStringLiteral("FORM_PATH"), scriptStringLiteral(formPath)},
                       {QStringLiteral("EXTRA_PATHS"), QLatin1Char('[') + paths.join(QStringLiteral(", ")) + QLatin1Char(']')}});
}

QString liveChatLockScript(const Site& site) {
  return fillTemplate(QStringLiteral("live_chat_lock.js"), {{QStringLiteral("PRELUDE"), supportScriptPrelude(site)}});
}

std::optional<QString> websiteSessionScript(SupportTokenStore& tokens, const SupportServiceConfiguration& configuration,
                                            qint64 nowSeconds) {
  const QString key = SupportWebsiteSession::storageKey(configuration);
  const QStringList hosts{configuration.siteHost(), configuration.wwwHost()};
  const QString access = tokens.currentAccessToken().value_or(QString());
  const QString refresh = tokens.currentRefreshToken().value_or(QString());
  if (access.isEmpty() || refresh.isEmpty()) return SupportWebsiteSession::localStorageSessionScript(key, std::nullopt, hosts);
  const std::optional<QString> record = SupportWebsiteSession::sessionRecord(
      access, refresh, tokens.defaults().stringOr(SupportTokenStore::kEmailKey, QString()), nowSeconds);
  if (!record) return std::nullopt;
  return SupportWebsiteSession::localStorageSessionScript(key, record, hosts);
}

std::optional<QString> websiteSessionScript() {
  return websiteSessionScript(SupportTokenStore::shared(), SupportServiceConfiguration::shared(),
                              QDateTime::currentSecsSinceEpoch());
}

QString clearStorageScript() { return scriptResource(QStringLiteral("clear_storage.js")).trimmed(); }

QString webChannelScript() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString messageBridgeScript() { return scriptResource(QStringLiteral("message_bridge.js")); }

}  // namespace SupportPageScripts
