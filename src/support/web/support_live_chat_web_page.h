#pragma once

#include "support/web/support_site_web_page.h"

// The live-chat window's page: the support site's root in the shared support website data
// store, showing nothing but the chat (its lock script), with the site's paths for the chat and
// its sign-in pages only.
class SupportLiveChatWebPage final : public SupportSiteWebPage {
  Q_OBJECT
 public:
  explicit SupportLiveChatWebPage(const SupportPageContext& context = SupportPageContext::current(),
                                  QObject* parent = nullptr);
  // The site's root, the address the page starts with.
  QUrl pageURL() const;
  bool allowsNavigation(const QUrl& url, bool mainFrame) const override;
};
