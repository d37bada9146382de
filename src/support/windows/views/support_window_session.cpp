#include "support/windows/views/support_window_session.h"

#include "support/web/support_live_chat_web_page.h"
#include "support/web/support_locked_site_web_page.h"
#include "support/windows/views/support_window_controller.h"

#include <QWebEngineView>

SupportWindowSession::SupportWindowSession(SupportWindowID windowID, bool signedIn, const SupportPageContext& context,
                                           QObject* parent)
    : QObject(parent), m_windowID(windowID) {
  switch (windowID) {
    case SupportWindowID::liveChat:
      m_liveChatPage = std::make_unique<SupportLiveChatWebPage>(context);
      break;
    case SupportWindowID::account:
      m_lockedSitePage = SupportLockedSiteWebPage::makeAccountPage(signedIn, context);
      break;
    default:
      m_lockedSitePage = SupportLockedSiteWebPage::makePage(windowID, context);
      break;
  }
}

SupportWindowSession::~SupportWindowSession() {
  // The view goes before the page it shows.
  delete m_webView.data();
}

void SupportWindowSession::setWindowPinned(bool pinned) {
  if (m_pinned == pinned) return;
  m_pinned = pinned;
  emit isWindowPinnedChanged();
}

QWebEngineView* SupportWindowSession::webView() {
  if (m_webView) return m_webView;
  QWebEnginePage* page = m_liveChatPage ? m_liveChatPage->webPage()
                                        : (m_lockedSitePage ? m_lockedSitePage->webPage() : nullptr);
  if (!page) return nullptr;
  m_webView = new QWebEngineView;
  m_webView->setObjectName(QStringLiteral("supportWebView"));
  m_webView->setPage(page);
  return m_webView;
}
