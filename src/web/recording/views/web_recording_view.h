#pragma once

#include "web/browser/web_capture_browser_theme.h"
#include "web/recording/views/web_recording_audio_tab_selection_sheet.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppSettings;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QuilloraImmersiveInlineHeaderBar;
class WebCaptureAddressTextField;
class WebRecordingBookmarkStore;
class WebRecordingNavigationBarRecordingControls;
class WebRecordingTabViewportContainer;
class WebRecordingViewModel;

// The whole content of a tabbed recording window: header, navigation bar with the recording
// buttons, tab strip with each tab's recording and microphone marks, the page area and a status
// bar shown when there is something to say. It presents the bookmarks popover and, while a tab
// waits for the microphone choice, the audio-tab sheet. Every redraw reads the model, the
// bookmarks and the browser theme; every control is one of the model's commands.
class WebRecordingView final : public QWidget {
  Q_OBJECT
 public:
  WebRecordingView(WebRecordingViewModel& viewModel, const QUuid& windowID, WebRecordingBookmarkStore& bookmarks,
                   AppSettings& settings, QWidget* parent = nullptr);
  ~WebRecordingView() override;

  QUuid windowID() const { return m_windowID; }
  void togglePin();
  void selectTab(const QUuid& tabID);
  void showBookmarkPopover();
  // Brings everything in line with the model now (redraws otherwise follow one turn later).
  void refresh();

  QuilloraImmersiveInlineHeaderBar* header() const { return m_header; }
  QToolButton* homeButton() const { return m_home; }
  QToolButton* backButton() const { return m_back; }
  QToolButton* forwardButton() const { return m_forward; }
  QToolButton* reloadButton() const { return m_reload; }
  WebCaptureAddressTextField* addressField() const { return m_address; }
  QPushButton* goButton() const { return m_go; }
  QToolButton* bookmarksButton() const { return m_bookmarksButton; }
  WebRecordingNavigationBarRecordingControls* recordingControls() const { return m_recordingControls; }
  QWidget* tabStrip() const { return m_tabStrip; }
  WebRecordingTabViewportContainer* viewport() const { return m_viewport; }
  QWidget* statusBar() const { return m_statusBar; }
  QLabel* statusLabel() const { return m_status; }
  QWidget* loadingIndicator() const { return m_loading; }
  QFrame* bookmarkPopover() const { return m_popover; }
  WebRecordingAudioTabSelectionSheet* audioTabSheet() const { return m_sheet; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void queueRefresh();
  void applyTheme();
  void refreshTabStrip();
  void refreshAudioTabSheet();
  void rebuildPopover();

  QPointer<WebRecordingViewModel> m_viewModel;
  QUuid m_windowID;
  QPointer<WebRecordingBookmarkStore> m_bookmarks;
  AppSettings& m_settings;
  WebCaptureBrowserTheme m_theme;
  bool m_refreshQueued = false;

  QuilloraImmersiveInlineHeaderBar* m_header = nullptr;
  QWidget* m_navigationBar = nullptr;
  QToolButton* m_home = nullptr;
  QToolButton* m_back = nullptr;
  QToolButton* m_forward = nullptr;
  QToolButton* m_reload = nullptr;
  WebCaptureAddressTextField* m_address = nullptr;
  QPushButton* m_go = nullptr;
  WebRecordingNavigationBarRecordingControls* m_recordingControls = nullptr;
  QToolButton* m_bookmarksButton = nullptr;
  QList<QWidget*> m_dividers;
  QScrollArea* m_tabScroll = nullptr;
  QWidget* m_tabStrip = nullptr;
  WebRecordingTabViewportContainer* m_viewport = nullptr;
  QWidget* m_statusBar = nullptr;
  QLabel* m_status = nullptr;
  QWidget* m_loading = nullptr;
  QFrame* m_popover = nullptr;
  QPointer<WebRecordingAudioTabSelectionSheet> m_sheet;
};
