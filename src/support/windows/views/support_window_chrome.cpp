#include "support/windows/views/support_window_chrome.h"

#include "support/account/support_account_model.h"
#include "support/backend/support_live_chat_model.h"
#include "support/windows/views/support_live_chat_window.h"
#include "support/windows/views/support_locked_site_window.h"
#include "support/windows/views/support_window_controller.h"
#include "support/windows/views/support_window_session.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QVBoxLayout>

SupportWindowChrome::SupportWindowChrome(SupportWindowSession& session, SupportLiveChatModel& liveChat,
                                         SupportAccountModel& account, AppSettings& appSettings, QWidget* parent)
    : QWidget(parent), m_session(&session), m_liveChat(liveChat), m_account(account) {
  setObjectName(QStringLiteral("supportWindowChrome"));
  // The theme's window background, under the title bar too.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setMinimumSize(SupportWindowIDs::minimumSize(session.windowID()));

  if (session.windowID() == SupportWindowID::liveChat) {
    if (SupportLiveChatWebPage* page = session.liveChatWebPage())
      m_content = new SupportLiveChatWindow(*page, session.webView());
  } else if (SupportLockedSiteWebPage* page = session.lockedSitePage()) {
    m_content = new SupportLockedSiteWindow(*page, session.webView(), account);
  }
  if (!m_content) m_content = new QWidget;

  QuilloraImmersiveBarOptions options;
  options.title = headerTitle();
  options.showsMinimize = true;
  options.showsZoom = true;
  options.isPinned = session.isWindowPinned();
  QPointer<SupportWindowSession> guarded(&session);
  options.onPinToggle = [guarded] {
    if (!guarded || !guarded->controller()) return;
    guarded->controller()->setPinned(!guarded->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_content, nullptr, nullptr, appSettings, this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(m_chrome);

  connect(&session, &SupportWindowSession::isWindowPinnedChanged, this, &SupportWindowChrome::refresh);
  connect(&liveChat, &SupportLiveChatModel::availabilityChanged, this, &SupportWindowChrome::refresh);
  connect(&account, &SupportAccountModel::changed, this, &SupportWindowChrome::refresh);
}

QString SupportWindowChrome::headerTitle() const {
  if (!m_session) return {};
  return SupportWindowIDs::title(m_session->windowID(), m_account.signedIn(), m_liveChat.windowTitle());
}

void SupportWindowChrome::refresh() {
  if (!m_session) return;
  m_chrome->titleBar()->setTitle(headerTitle());
  m_chrome->titleBar()->setPinned(m_session->isWindowPinned());
}

// The live chat window's title follows the chat's availability: asked while it is on screen.
void SupportWindowChrome::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_session && m_session->windowID() == SupportWindowID::liveChat) m_liveChat.setWatched(this, true);
}

void SupportWindowChrome::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_liveChat.setWatched(this, false);
}
