#include "support/windows/views/support_locked_site_window.h"

#include "support/account/support_account_model.h"
#include "support/views/support_wide_button.h"
#include "support/web/support_locked_site_web_page.h"
#include "support/windows/views/support_blocked_link_notice.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEngineView>

SupportLockedSiteWindow::SupportLockedSiteWindow(SupportLockedSiteWebPage& page, QWebEngineView* webView,
                                                 SupportAccountModel& account, QWidget* parent)
    : QWidget(parent), m_page(&page), m_account(account) {
  setObjectName(QStringLiteral("supportLockedSiteWindow"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  m_host = new SupportWebNoticeHost(webView, this);
  stack->addWidget(m_host, 1);

  m_error = new QLabel(this);
  m_error->setObjectName(QStringLiteral("supportSignInError"));
  m_error->setTextFormat(Qt::PlainText);
  m_error->setWordWrap(true);
  m_error->setContentsMargins(12, 8, 12, 8);
  m_error->setAccessibleName(QStringLiteral("Sign-in problem"));
  stack->addWidget(m_error);

  m_accountRow = new QWidget(this);
  m_accountRow->setObjectName(QStringLiteral("supportDifferentAccountRow"));
  auto* rowLayout = new QVBoxLayout(m_accountRow);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  auto* divider = new QFrame(m_accountRow);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  rowLayout->addWidget(divider);
  auto* inset = new QVBoxLayout;
  inset->setContentsMargins(12, 12, 12, 12);
  SupportAccountModel* model = &account;
  m_button = new SupportWideButton(QStringLiteral("Use a different account"), false, account.switchingAccount(),
                                   [model] { model->useDifferentAccount(); }, m_accountRow);
  m_button->setObjectName(QStringLiteral("supportDifferentAccountButton"));
  inset->addWidget(m_button);
  rowLayout->addLayout(inset);
  stack->addWidget(m_accountRow);

  connect(&page, &SupportSiteWebPage::blockedLinkNoticeChanged, this, &SupportLockedSiteWindow::refresh);
  connect(&page, &SupportLockedSiteWebPage::showsDifferentAccountButtonChanged, this, &SupportLockedSiteWindow::refresh);
  connect(&account, &SupportAccountModel::changed, this, &SupportLockedSiteWindow::refresh);
  refresh();
}

QLabel* SupportLockedSiteWindow::signInError() const { return m_error->isHidden() ? nullptr : m_error; }

SupportWideButton* SupportLockedSiteWindow::differentAccountButton() const {
  return m_accountRow->isHidden() ? nullptr : m_button;
}

void SupportLockedSiteWindow::refresh() {
  if (!m_page) return;
  QPointer<SupportLockedSiteWebPage> page = m_page;
  m_host->setNotice(m_page->blockedLinkNotice(), [page] {
    if (page) page->dismissBlockedLinkNotice();
  });
  m_accountRow->setVisible(m_page->showsDifferentAccountButton());
  m_button->setEnabled(!m_account.switchingAccount());
  const std::optional<QString> error = m_account.errorText();
  m_error->setText(error.value_or(QString()));
  m_error->setVisible(error && !error->isEmpty());
}
