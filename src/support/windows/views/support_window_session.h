#pragma once

#include "support/web/support_page_context.h"
#include "support/web/support_window_id.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWebEngineView;
class SupportLiveChatWebPage;
class SupportLockedSiteWebPage;
class SupportWindowController;

// The state of one open support window: its pin flag and its page, built (and loading) with the
// session. The page's web view is made once and handed to every content the window builds, so
// rebuilding the content keeps the loaded page, its history and its state.
class SupportWindowSession final : public QObject {
  Q_OBJECT
 public:
  // `signedIn` picks the account page's row, once.
  SupportWindowSession(SupportWindowID windowID, bool signedIn, const SupportPageContext& context,
                       QObject* parent = nullptr);
  ~SupportWindowSession() override;

  SupportWindowID windowID() const { return m_windowID; }
  bool isWindowPinned() const { return m_pinned; }
  void setWindowPinned(bool pinned);
  SupportWindowController* controller() const { return m_controller; }
  void setController(SupportWindowController* controller) { m_controller = controller; }
  SupportLiveChatWebPage* liveChatWebPage() const { return m_liveChatPage.get(); }
  SupportLockedSiteWebPage* lockedSitePage() const { return m_lockedSitePage.get(); }
  // The view of the page, made on first use; none when the session has no page.
  QWebEngineView* webView();

 signals:
  void isWindowPinnedChanged();

 private:
  SupportWindowID m_windowID;
  bool m_pinned = false;
  QPointer<SupportWindowController> m_controller;
  std::unique_ptr<SupportLiveChatWebPage> m_liveChatPage;
  std::unique_ptr<SupportLockedSiteWebPage> m_lockedSitePage;
  QPointer<QWebEngineView> m_webView;
};
