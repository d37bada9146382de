#pragma once

#include "web/capture/views/web_capture_browser_window.h"
#include "recording/manager/web_recording_browser_host.h"
#include "settings/store/web_recording_services.h"
#include "web/recording/web_recording_view_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class AppSettings;
class RecordingManager;
class UserDefaults;
class WebRecordingBookmarkStore;
class WebRecordingSessionStore;
class WebRecordingView;

// What a tabbed recording window is made with; none: the application's shared ones.
struct WebRecordingWindowEnvironment {
  AppSettings* settings = nullptr;
  RecordingManager* recordingManager = nullptr;
  NotificationCenter* center = nullptr;
  Scheduler* scheduler = nullptr;
  WebRecordingBookmarkStore* bookmarks = nullptr;
  UserDefaults* defaults = nullptr;  // frames and sessions; none: the settings' domain
};

// What the tabbed and the standalone recording windows are built of alike. Interface thread only.
namespace WebRecordingWindowParts {
AppSettings& settings(const WebRecordingWindowEnvironment& environment);
RecordingManager& manager(const WebRecordingWindowEnvironment& environment);
NotificationCenter& center(const WebRecordingWindowEnvironment& environment);
WebRecordingViewModel::Services modelServices(const WebRecordingWindowEnvironment& environment);
// An immersive browser window without a title, at least 600 × 400.
WebCaptureBrowserWindow* makeWindow(const QString& objectName);
// `view` fills the window, with the window's keyboard shortcuts; the window moves by its header.
void installContent(WebCaptureBrowserWindow* window, QWidget* view);
// The window above all others while pinned, stacking normally otherwise.
void applyPin(WebCaptureBrowserWindow* window, bool pinned);
// The model's pin state set and applied; a window pinned comes forward.
void setPinned(WebRecordingViewModel& model, WebCaptureBrowserWindow* window, bool pinned);
}  // namespace WebRecordingWindowParts

// One tabbed recording-browser window: its identity, tab session, model, view and frame. The class
// keeps the open windows in opening order (at most 10), registered with the recording manager
// while open; it opens the primary window (the one that restores the last session and keeps the
// plain frame and session keys) and further ones, and runs the closing sequence: frame and
// session saved, recordings stopped, tabs dropped, the window unregistered. It is also the
// window's browser host. Interface thread only.
class WebRecordingWindowController final : public QObject, public WebRecordingBrowserHost {
  Q_OBJECT
 public:
  static constexpr int kDefaultWidth = 900;
  static constexpr int kDefaultHeight = 700;

  explicit WebRecordingWindowController(bool isPrimaryWindow);
  ~WebRecordingWindowController() override;

  static std::function<WebRecordingWindowEnvironment()>& environmentFactory();

  // One more window when networking is on and fewer than 10 are open (else the limit alert);
  // none when nothing opened.
  static WebRecordingWindowController* openWindow(bool isPrimaryWindow);
  // Brings the earliest-opened window forward, or opens the primary window.
  static void showRecordingBrowser();
  // The key window's controller, else the first visible one, else the first.
  static WebRecordingWindowController* frontmostController();
  static void removeController(WebRecordingWindowController* controller);
  static void closeAllWindows();
  // Stops the active tab's recording in the frontmost recording window while the recording
  // target is "webRecording" and something records.
  static void stopFrontmostWebRecording();
  static QList<WebRecordingWindowController*> controllers();

  bool isPrimaryWindow() const { return m_isPrimaryWindow; }
  WebRecordingViewModel& model() const { return *m_viewModel; }
  WebRecordingSessionStore& sessionStore() const { return *m_sessionStore; }
  WebCaptureBrowserWindow* window() const { return m_window; }
  WebRecordingView* view() const { return m_view; }
  void makeKeyAndOrderFront();

  QObject* hostObject() override { return this; }
  QUuid windowID() const override { return m_windowID; }
  WebRecordingViewModelState& viewModel() override { return *m_viewModel; }
  WebRecordingEngine& engine() override { return m_viewModel->engine(); }
  bool isWindowOpen() const override;
  bool isWindowKey() const override;
  void closeWindow() override;
  void setWindowPinned(bool pinned) override;

 private:
  void applyWindowPinning();
  void windowWillClose();
  void saveFrame();

  WebRecordingWindowEnvironment m_environment;
  QUuid m_windowID;
  bool m_isPrimaryWindow = false;
  WebRecordingSessionStore* m_sessionStore = nullptr;
  WebRecordingViewModel* m_viewModel = nullptr;
  QPointer<WebCaptureBrowserWindow> m_window;
  WebRecordingView* m_view = nullptr;
  bool m_closed = false;
};

// What the settings store asks of the tabbed recording windows when web recording networking is
// switched off: every window closed, the primary session forgotten, a running tab recording
// stopped.
class WebRecordingWindowServices final : public WebRecordingServices {
 public:
  static WebRecordingWindowServices& shared();
  void closeAllWindows() override { WebRecordingWindowController::closeAllWindows(); }
  void clearSavedSession() override;
  void stopRunningWebTargetRecording() override { WebRecordingWindowController::stopFrontmostWebRecording(); }
};
