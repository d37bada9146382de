#pragma once

#include "support/backend/support_website_engine.h"

class QWebEngineProfile;

// The support pages' web engine as the account sees it: the two website data stores of
// SupportSiteRules as web profiles, their wipe and their user agent. The start-up installs the
// shared one (SupportWebsiteEngine::install).
class SupportWebsiteEngineProvider final : public SupportWebsiteEngine {
 public:
  static SupportWebsiteEngineProvider& shared();

  // The profile of a store identifier (SupportSiteRules), created on first use.
  static QWebEngineProfile* websiteDataStore(const QString& storeID);

  void removeWebsiteData(const QStringList& storeIDs, const QList<QUrl>& sites,
                         std::function<void()> completion) override;
  QString httpUserAgent() override;
};
