#include "support/windows/views/support_live_chat_window.h"

#include "support/web/support_live_chat_web_page.h"
#include "support/windows/views/support_blocked_link_notice.h"

#include <QVBoxLayout>
#include <QWebEngineView>

SupportLiveChatWindow::SupportLiveChatWindow(SupportLiveChatWebPage& page, QWebEngineView* webView, QWidget* parent)
    : QWidget(parent), m_page(&page) {
  setObjectName(QStringLiteral("supportLiveChatWindow"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  m_host = new SupportWebNoticeHost(webView, this);
  stack->addWidget(m_host, 1);
  const auto refresh = [this] {
    if (!m_page) return;
    QPointer<SupportLiveChatWebPage> guarded = m_page;
    m_host->setNotice(m_page->blockedLinkNotice(), [guarded] {
      if (guarded) guarded->dismissBlockedLinkNotice();
    });
  };
  connect(&page, &SupportSiteWebPage::blockedLinkNoticeChanged, this, refresh);
  refresh();
}
