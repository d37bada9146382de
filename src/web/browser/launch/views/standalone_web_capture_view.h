#pragma once

#include "web/browser/launch/views/standalone_web_window_chrome.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QuilloraImmersiveInlineHeaderBar;
class StandaloneWebCaptureViewModel;
class WebCaptureScanSidePanel;
#include "web/capture/views/web_capture_web_view_layout_host.h"

// The content of a standalone capture window: header, a navigation bar (address, Reload, Go,
// new window), the page with the scan panel over its trailing edge, and the capture bar.
class StandaloneWebCaptureView final : public QWidget {
  Q_OBJECT
 public:
  StandaloneWebCaptureView(StandaloneWebCaptureViewModel& viewModel, AppSettings& settings, QWidget* parent = nullptr);

  // How many standalone capture windows are open, for the new-window button.
  std::function<int()> openWindowCount;
  // What the new-window button asks for below the limit (the launch picker, once it exists).
  std::function<void()> onOpenAnotherWindow;

  void togglePin();
  void openAnotherWindow();

  QLineEdit* addressField() const { return m_address; }
  QToolButton* newWindowButton() const { return m_newWindow; }
  QPushButton* captureButton() const { return m_capture; }
  QLabel* statusLabel() const { return m_status; }
  WebCaptureWebViewLayoutHost* host() const { return m_host; }
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshPage();

  QPointer<StandaloneWebCaptureViewModel> m_viewModel;
  AppSettings& m_settings;
  WebCaptureBrowserTheme m_theme;
  bool m_refreshQueued = false;
  QuilloraImmersiveInlineHeaderBar* m_header = nullptr;
  StandaloneNavigationBar m_navigation;
  QWidget* m_navigationBar = nullptr;
  QList<QWidget*> m_dividers;
  QLineEdit* m_address = nullptr;
  QToolButton* m_reload = nullptr;
  QPushButton* m_go = nullptr;
  QToolButton* m_newWindow = nullptr;
  QWidget* m_pageArea = nullptr;
  QPointer<WebCaptureWebViewLayoutHost> m_host;
  WebCaptureScanSidePanel* m_scanPanel = nullptr;
  QPushButton* m_capture = nullptr;
  QLabel* m_status = nullptr;
  QPushButton* m_automatic = nullptr;
  QWidget* m_loading = nullptr;
};
