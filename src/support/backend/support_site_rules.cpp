#include "support/backend/support_site_rules.h"

#include "support/backend/support_web_engine_availability.h"
#include "support/backend/support_website_engine.h"

namespace SupportSiteRules {

const QString supportWebsiteDataStoreID = QStringLiteral("C4E8A1F0-7B2D-4C91-9E55-0A6D3F8B1C27");
const QString adminWebsiteDataStoreID = QStringLiteral("6E8F2A1B-9C4D-4E5F-A6B7-C8D9E0F1A2B3");

QString normalizedPath(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("/");
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) return path.left(path.size() - 1);
  return path;
}

bool isSupportSiteURL(const QUrl& url, const SupportServiceConfiguration& configuration) {
  if (url.scheme().toLower() != QLatin1String("https")) return false;
  const QString host = url.host().toLower();
  if (host.isEmpty()) return false;
  return host == configuration.siteHost() || host == configuration.wwwHost();
}

bool isSignInReturnURL(const QUrl& url, const SupportServiceConfiguration& configuration) {
  if (url.scheme().toLower() == QLatin1String("quillora")) return true;
  return isSupportSiteURL(url, configuration) &&
         normalizedPath(url.path(QUrl::FullyEncoded)) == QLatin1String("/mac-auth/return");
}

bool supportSiteAllows(const QUrl& url, bool mainFrame, const SupportServiceConfiguration& configuration) {
  if (mainFrame) return isSupportSiteURL(url, configuration) && !isSignInReturnURL(url, configuration);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("about") || scheme == QLatin1String("blob")) return true;
  if (isSupportSiteURL(url, configuration)) return true;
  const QString host = url.host().toLower();
  return !host.isEmpty() && host == configuration.botChallengeHost();
}

void removeWebsiteData(const QStringList& storeIDs, std::function<void()> completion,
                       const SupportServiceConfiguration& configuration) {
  // Where the web engine cannot start, or the support pages are not part of this process, no page
  // ever stored anything.
  SupportWebsiteEngine* engine = SupportWebsiteEngine::installed();
  if (SupportWebEngine::unavailableReason() || !engine) {
    if (completion) completion();
    return;
  }
  QUrl site = configuration.origin();
  QUrl www = site;
  www.setHost(configuration.wwwHost());
  engine->removeWebsiteData(storeIDs, {site, www}, std::move(completion));
}

void removeAllSupportWebsiteData(std::function<void()> completion, const SupportServiceConfiguration& configuration) {
  removeWebsiteData({supportWebsiteDataStoreID, adminWebsiteDataStoreID}, std::move(completion), configuration);
}

}  // namespace SupportSiteRules
