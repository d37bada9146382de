#include "support/web/support_website_engine_provider.h"

#include "platform/web/website_data_store.h"
#include "support/backend/support_site_rules.h"

#include <QWebEngineProfile>

SupportWebsiteEngineProvider& SupportWebsiteEngineProvider::shared() {
  static SupportWebsiteEngineProvider provider;
  return provider;
}

QWebEngineProfile* SupportWebsiteEngineProvider::websiteDataStore(const QString& storeID) {
  // Named for what they hold; the identifier keeps the two apart.
  if (storeID == SupportSiteRules::adminWebsiteDataStoreID) return WebsiteDataStore::profile(QStringLiteral("support-admin"));
  return WebsiteDataStore::profile(QStringLiteral("support-site"));
}

void SupportWebsiteEngineProvider::removeWebsiteData(const QStringList& storeIDs, const QList<QUrl>& sites,
                                                     std::function<void()> completion) {
  QList<QWebEngineProfile*> profiles;
  for (const QString& id : storeIDs) profiles.append(websiteDataStore(id));
  WebsiteDataStore::removeWebsiteData(profiles, sites, std::move(completion));
}

QString SupportWebsiteEngineProvider::httpUserAgent() {
  return websiteDataStore(SupportSiteRules::supportWebsiteDataStoreID)->httpUserAgent();
}
