#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QWebEngineView;
class SupportAccountModel;
class SupportLockedSiteWebPage;
class SupportWebNoticeHost;
class SupportWideButton;

// The content of a locked support window: the page's web view filling it with the blocked-link
// notice over its bottom edge, and, while the page asks for it, a divider and the "Use a
// different account" button, which cannot be pressed while the account is switching. A sign-in
// that failed says so in a line under the page until a sign-in succeeds or the account is reset.
class SupportLockedSiteWindow final : public QWidget {
  Q_OBJECT
 public:
  SupportLockedSiteWindow(SupportLockedSiteWebPage& page, QWebEngineView* webView, SupportAccountModel& account,
                          QWidget* parent = nullptr);
  SupportWebNoticeHost* noticeHost() const { return m_host; }
  // None while the page does not show it.
  SupportWideButton* differentAccountButton() const;
  // None while no sign-in has failed.
  QLabel* signInError() const;

 private:
  void refresh();

  QPointer<SupportLockedSiteWebPage> m_page;
  SupportAccountModel& m_account;
  SupportWebNoticeHost* m_host = nullptr;
  QLabel* m_error = nullptr;
  QWidget* m_accountRow = nullptr;
  SupportWideButton* m_button = nullptr;
};
