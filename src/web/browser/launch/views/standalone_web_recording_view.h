#pragma once

#include "web/browser/launch/views/standalone_web_window_chrome.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class AppSettings;
class QuilloraImmersiveInlineHeaderBar;
class WebRecordingNavigationBarRecordingControls;
class WebRecordingViewModel;

// The content of a standalone recording window: the header, a navigation bar (address, Reload,
// Go, new window and the recording controls) and the active tab's page; no tab strip, bookmarks
// or status bar. Every redraw reads the model and the browser theme.
class StandaloneWebRecordingView final : public QWidget {
  Q_OBJECT
 public:
  StandaloneWebRecordingView(WebRecordingViewModel& viewModel, const QUuid& windowID, AppSettings& settings,
                             QWidget* parent = nullptr);

  // How many standalone recording windows are open, for the new-window button.
  std::function<int()> openWindowCount;
  // What the new-window button asks for below the limit (the launch picker).
  std::function<void()> onOpenAnotherWindow;

  QUuid windowID() const { return m_windowID; }
  void togglePin();
  void openAnotherWindow();
  void refresh();

  QuilloraImmersiveInlineHeaderBar* header() const { return m_header; }
  QLineEdit* addressField() const { return m_navigation.address; }
  QToolButton* reloadButton() const { return m_navigation.reload; }
  QPushButton* goButton() const { return m_navigation.go; }
  QToolButton* newWindowButton() const { return m_navigation.newWindow; }
  WebRecordingNavigationBarRecordingControls* recordingControls() const { return m_recordingControls; }
  QWidget* pageArea() const { return m_pageArea; }
  // The web view shown in the page area; none while the model has no page to show.
  QWidget* mountedWebView() const { return m_mounted; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void queueRefresh();
  void refreshPage();

  QPointer<WebRecordingViewModel> m_viewModel;
  QUuid m_windowID;
  AppSettings& m_settings;
  WebCaptureBrowserTheme m_theme;
  bool m_refreshQueued = false;
  QuilloraImmersiveInlineHeaderBar* m_header = nullptr;
  StandaloneNavigationBar m_navigation;
  WebRecordingNavigationBarRecordingControls* m_recordingControls = nullptr;
  QList<QWidget*> m_dividers;
  QWidget* m_pageArea = nullptr;
  QPointer<QWidget> m_mounted;
};
