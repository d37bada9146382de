#pragma once

#include "web/browser/web_capture_browser_theme.h"
#include "web/capture/web_capture_browser_controls.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AppSettings;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuilloraImmersiveInlineHeaderBar;
class WebCaptureAddressTextField;
class WebCaptureBookmarkStore;
class WebCaptureHomeView;
class WebCaptureScanSidePanel;
class WebCaptureViewModel;
class WebCaptureWebViewLayoutHost;

// The whole content of a tabbed capture window: header, navigation bar, tab strip, page (the
// active tab's web view or the home page, the scan panel over its trailing edge) and capture
// bar. It keeps almost nothing of its own: every redraw reads the model and every control is
// one of the model's commands.
class WebCaptureView final : public QWidget {
  Q_OBJECT
 public:
  WebCaptureView(WebCaptureViewModel& viewModel, WebCaptureBookmarkStore& bookmarks, AppSettings& settings,
                 QWidget* parent = nullptr);

  void togglePin();
  void reloadActiveTab();
  void selectTab(const QUuid& tabID);
  void showBookmarkPopover();
  // Opens the Web Capture settings card in its own window.
  static void openWebCaptureSettings();
  static QString automaticCaptureText(bool enabled);

  WebCaptureBrowserControls controls() const { return m_controls; }
  WebCaptureAddressTextField* addressField() const { return m_address; }
  QWidget* tabStrip() const { return m_tabStrip; }
  QFrame* bookmarkPopover() const { return m_popover; }
  QStackedWidget* pageStack() const { return m_pages; }
  WebCaptureHomeView* homeView() const { return m_homeView; }
  WebCaptureWebViewLayoutHost* activeHost() const;
  WebCaptureScanSidePanel* scanPanel() const { return m_scanPanel; }
  QLabel* statusLabel() const { return m_status; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void refreshTabStrip();
  void refreshPage();
  void layoutPageOverlays();
  void applyTheme();
  void rebuildPopover();
  QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent);

  QPointer<WebCaptureViewModel> m_viewModel;
  QPointer<WebCaptureBookmarkStore> m_bookmarks;
  AppSettings& m_settings;
  WebCaptureBrowserTheme m_theme;
  WebCaptureBrowserControls m_controls;
  bool m_refreshQueued = false;

  QuilloraImmersiveInlineHeaderBar* m_header = nullptr;
  QWidget* m_navigationBar = nullptr;
  QToolButton* m_homeButton = nullptr;
  QToolButton* m_back = nullptr;
  QToolButton* m_forward = nullptr;
  QToolButton* m_reload = nullptr;
  WebCaptureAddressTextField* m_address = nullptr;
  QPushButton* m_go = nullptr;
  QToolButton* m_bookmarksButton = nullptr;
  QList<QWidget*> m_dividers;
  QScrollArea* m_tabScroll = nullptr;
  QWidget* m_tabStrip = nullptr;
  QWidget* m_pageArea = nullptr;
  QStackedWidget* m_pages = nullptr;
  QHash<QObject*, QPointer<WebCaptureWebViewLayoutHost>> m_hosts;
  WebCaptureHomeView* m_homeView = nullptr;
  WebCaptureScanSidePanel* m_scanPanel = nullptr;
  QPushButton* m_capture = nullptr;
  QLabel* m_status = nullptr;
  QPushButton* m_automatic = nullptr;
  QWidget* m_loading = nullptr;
  QFrame* m_popover = nullptr;
};
