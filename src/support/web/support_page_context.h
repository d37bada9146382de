#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWebEngineProfile;
class Scheduler;
class SupportServiceConfiguration;

// What a support page needs of the rest of the support area: the site's settings, the clock,
// its website data stores, the sign-in flow, the session script and the website sign-out. The
// running application uses the shared objects; tests put their own in place.
struct SupportPageContext {
  const SupportServiceConfiguration* configuration = nullptr;
  Scheduler* scheduler = nullptr;
  std::function<QWebEngineProfile*(const QString& storeID)> websiteDataStore;
  std::function<void(const QUrl&)> handleSignInReturn;
  std::function<std::optional<QUrl>()> beginSignIn;
  std::function<void()> discardPendingSignIn;
  std::function<std::optional<QString>()> websiteSessionScript;
  std::function<void()> handleWebsiteSignOut;

  // The context pages are built with: the override when one is set, else the shared objects.
  static SupportPageContext current();
  static void setOverride(std::optional<SupportPageContext> context);
};
