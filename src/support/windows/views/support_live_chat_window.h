#pragma once

#include <QPointer>
#include <QWidget>

class QWebEngineView;
class SupportLiveChatWebPage;
class SupportWebNoticeHost;

// The content of the live-chat window: the chat's web view with the blocked-link notice over its
// bottom edge; nothing below.
class SupportLiveChatWindow final : public QWidget {
  Q_OBJECT
 public:
  SupportLiveChatWindow(SupportLiveChatWebPage& page, QWebEngineView* webView, QWidget* parent = nullptr);
  SupportWebNoticeHost* noticeHost() const { return m_host; }

 private:
  QPointer<SupportLiveChatWebPage> m_page;
  SupportWebNoticeHost* m_host = nullptr;
};
