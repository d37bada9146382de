#pragma once

#include "support/backend/support_service_configuration.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// Which addresses belong to the support web site, which address returns a sign-in, what a
// support page's frames may load, and the two website data stores of the support pages.
namespace SupportSiteRules {

// An empty path becomes "/"; one trailing "/" of a longer path is dropped; nothing else.
QString normalizedPath(const QString& path);

bool isSupportSiteURL(const QUrl& url, const SupportServiceConfiguration& configuration = SupportServiceConfiguration::shared());
bool isSignInReturnURL(const QUrl& url, const SupportServiceConfiguration& configuration = SupportServiceConfiguration::shared());
bool supportSiteAllows(const QUrl& url, bool mainFrame,
                       const SupportServiceConfiguration& configuration = SupportServiceConfiguration::shared());

// The stores: the support pages share one, the administration pages keep their own. Their
// cookies and storage stay in memory for the run (the session reaches a page from the keyring).
// The pages' web engine holds them (SupportWebsiteEngine).
extern const QString supportWebsiteDataStoreID;  // "C4E8A1F0-7B2D-4C91-9E55-0A6D3F8B1C27"
extern const QString adminWebsiteDataStoreID;    // "6E8F2A1B-9C4D-4E5F-A6B7-C8D9E0F1A2B3"

// Empties the given stores for both site hosts through the installed SupportWebsiteEngine;
// `completion` runs once on the interface thread when all are done (at most ten seconds).
void removeWebsiteData(const QStringList& storeIDs, std::function<void()> completion,
                       const SupportServiceConfiguration& configuration = SupportServiceConfiguration::shared());
// The support store, then the admin store.
void removeAllSupportWebsiteData(std::function<void()> completion,
                                 const SupportServiceConfiguration& configuration = SupportServiceConfiguration::shared());

}  // namespace SupportSiteRules
