#include "support/web/support_live_chat_web_page.h"

#include "support/web/support_page_relays.h"
#include "support/account/support_page_scripts.h"
#include "support/web/support_website_sign_out_watcher.h"
#include "support/backend/support_site_rules.h"

#include <QPointer>

SupportLiveChatWebPage::SupportLiveChatWebPage(const SupportPageContext& context, QObject* parent)
    : SupportSiteWebPage(context, SupportSiteRules::supportWebsiteDataStoreID,
                         QStringLiteral("You can use Live Chat on this page. Close this window to leave."), parent) {
  replaceScripts({{QStringLiteral("quillora-live-chat-lock"),
                   SupportPageScripts::liveChatLockScript(SupportPageScripts::siteOf(*context.configuration))}});
  registerHandlers(true);
  QPointer<SupportLiveChatWebPage> self(this);
  m_locationRelay->onPath = [self](const QString& path) {
    if (self) self->m_signOutWatcher->observe(path, self->webPage());
  };
  load(pageURL());
}

QUrl SupportLiveChatWebPage::pageURL() const {
  QUrl url = context().configuration->origin();
  url.setPath(QStringLiteral("/"));
  return url;
}

bool SupportLiveChatWebPage::allowsNavigation(const QUrl& url, bool mainFrame) const {
  return SupportSiteRules::supportSiteAllows(url, mainFrame, *context().configuration);
}
