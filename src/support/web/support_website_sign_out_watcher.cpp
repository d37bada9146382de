#include "support/web/support_website_sign_out_watcher.h"

#include "platform/foundation/scheduler.h"
#include "support/account/support_account_model.h"
#include "support/account/support_page_scripts.h"
#include "support/account/support_website_session.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_site_rules.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

SupportWebsiteSignOutWatcher::SupportWebsiteSignOutWatcher(QString storageKey, std::function<void()> onSignOut)
    : m_storageKey(storageKey.isEmpty() ? SupportWebsiteSession::storageKey(SupportServiceConfiguration::shared())
                                        : std::move(storageKey)),
      m_state(std::make_shared<State>()) {
  m_state->onSignOut = onSignOut ? std::move(onSignOut) : std::function<void()>([] {
    Scheduler::main().async([] { SupportAccountModel::shared().handleWebsiteSignOut(); });
  });
}

SupportWebsiteSignOutWatcher::~SupportWebsiteSignOutWatcher() = default;

bool SupportWebsiteSignOutWatcher::sawSession() const { return m_state->sawSession; }

QString SupportWebsiteSignOutWatcher::checkScript(const QString& storageKey) {
  return QStringLiteral("(function(){try{var v=JSON.parse(localStorage.getItem(") +
         SupportPageScripts::scriptStringLiteral(storageKey) +
         QStringLiteral(")||'null');return !!(v&&v.access_token&&v.refresh_token);}catch(e){return false;}})()");
}

void SupportWebsiteSignOutWatcher::observe(const QString& path, QWebEnginePage* page) {
  const bool onSignInPage = SupportSiteRules::normalizedPath(path) == QLatin1String("/login");
  if (!page) return;
  std::weak_ptr<State> weak = m_state;
  page->runJavaScript(checkScript(m_storageKey), QWebEngineScript::MainWorld, [weak, onSignInPage](const QVariant& result) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    if (result.typeId() == QMetaType::Bool && result.toBool()) {
      state->sawSession = true;
      return;
    }
    if (!onSignInPage || !state->sawSession) return;
    state->sawSession = false;
    state->onSignOut();
  });
}
