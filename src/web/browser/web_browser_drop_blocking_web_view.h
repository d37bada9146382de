#pragma once

#include <QWebEngineView>

class QWebEngineProfile;
class WebBrowserTabPage;

// A browser tab's web view. It owns its page and the page's own off-the-record profile (memory
// cache only), so nothing a page stores reaches the disk or another tab, and moving the view
// moves all three. Its drag handlers refuse files and anything that is no browsable address.
class WebBrowserDropBlockingWebView final : public QWebEngineView {
  Q_OBJECT
 public:
  explicit WebBrowserDropBlockingWebView(QWidget* parent = nullptr);
  ~WebBrowserDropBlockingWebView() override;

  WebBrowserTabPage* tabPage() const { return m_page; }
  QWebEngineProfile* profile() const { return m_profile; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWebEngineProfile* m_profile;
  WebBrowserTabPage* m_page;
};
