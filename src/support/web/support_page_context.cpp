#include "support/web/support_page_context.h"

#include "platform/foundation/scheduler.h"
#include "support/account/support_account_model.h"
#include "support/account/support_page_scripts.h"
#include "support/account/support_sign_in.h"
#include "support/backend/support_service_configuration.h"
#include "support/web/support_website_engine_provider.h"

namespace {

std::optional<SupportPageContext>& supportPageContextOverride() {
  static std::optional<SupportPageContext> context;
  return context;
}

SupportPageContext sharedSupportPageContext() {
  SupportPageContext context;
  context.configuration = &SupportServiceConfiguration::shared();
  context.scheduler = &Scheduler::main();
  context.websiteDataStore = [](const QString& storeID) { return SupportWebsiteEngineProvider::websiteDataStore(storeID); };
  context.handleSignInReturn = [](const QUrl& url) { SupportSignIn::shared().handleSignInReturn(url); };
  context.beginSignIn = [] { return SupportSignIn::shared().beginSignIn(); };
  context.discardPendingSignIn = [] { SupportSignIn::shared().discardPendingSignIn(); };
  context.websiteSessionScript = [] { return SupportPageScripts::websiteSessionScript(); };
  context.handleWebsiteSignOut = [] { SupportAccountModel::shared().handleWebsiteSignOut(); };
  return context;
}

}  // namespace

SupportPageContext SupportPageContext::current() {
  if (supportPageContextOverride()) return *supportPageContextOverride();
  return sharedSupportPageContext();
}

void SupportPageContext::setOverride(std::optional<SupportPageContext> context) {
  supportPageContextOverride() = std::move(context);
}
