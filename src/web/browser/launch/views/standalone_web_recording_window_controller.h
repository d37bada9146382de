#pragma once

#include "web/browser/launch/standalone_web_window_frames.h"
#include "recording/manager/web_recording_browser_host.h"
#include "web/recording/web_recording_window_controller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class StandaloneWebRecordingView;
class WebCaptureBrowserWindow;
class WebRecordingSessionStore;
class WebRecordingViewModel;

using StandaloneWebRecordingWindowConfiguration = StandaloneWebWindowConfiguration;

// One standalone recording window: a single page on the recording browser's model (its own
// session key, never restored), the navigation bar with the recording controls, nothing else. The
// class keeps the open ones in opening order (at most 10, counted apart from the tabbed recording
// windows), each registered with the recording manager while open; closing one stops its
// recordings before its page goes. It is its model's browser host. Made with the tabbed
// recording windows' environment. Interface thread only.
class StandaloneWebRecordingWindowController final : public QObject, public WebRecordingBrowserHost {
  Q_OBJECT
 public:
  explicit StandaloneWebRecordingWindowController(const StandaloneWebRecordingWindowConfiguration& configuration);
  ~StandaloneWebRecordingWindowController() override;

  // What the new-window button opens below the limit; none leaves the button without effect.
  static std::function<void()>& openAnotherWindowHandler();

  // None when web-recording networking is off (silently) or 10 are open (the limit alert).
  static StandaloneWebRecordingWindowController* openWindow(const QUrl& url,
                                                            const std::optional<QRectF>& cascadeReferenceFrame);
  static StandaloneWebRecordingWindowController* frontmostController();
  static void closeAllWindows();
  static QList<StandaloneWebRecordingWindowController*> openControllers();
  // Off the list and out of the recording manager's.
  static void removeController(StandaloneWebRecordingWindowController* controller);

  const StandaloneWebRecordingWindowConfiguration& configuration() const { return m_configuration; }
  WebRecordingViewModel& model() const { return *m_viewModel; }
  WebRecordingSessionStore& sessionStore() const { return *m_sessionStore; }
  WebCaptureBrowserWindow* window() const { return m_window; }
  StandaloneWebRecordingView* view() const { return m_view; }
  void applyPinState();

  QObject* hostObject() override { return this; }
  QUuid windowID() const override { return m_configuration.windowID; }
  WebRecordingViewModelState& viewModel() override;
  WebRecordingEngine& engine() override;
  bool isWindowOpen() const override;
  bool isWindowKey() const override;
  void closeWindow() override;
  void setWindowPinned(bool pinned) override;

 private:
  void saveFrame();
  void windowWillClose();

  StandaloneWebRecordingWindowConfiguration m_configuration;
  WebRecordingWindowEnvironment m_environment;
  WebRecordingSessionStore* m_sessionStore = nullptr;
  WebRecordingViewModel* m_viewModel = nullptr;
  QPointer<WebCaptureBrowserWindow> m_window;
  StandaloneWebRecordingView* m_view = nullptr;
  bool m_closed = false;
};
