#include "web/recording/web_recording_window_controller.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/views/web_recording_view.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"
#include "web/browser/browser_window_frame_keys.h"
#include "web/recording/web_recording_window_frame.h"
#include "ui/windows/views/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QList<WebRecordingWindowController*>& openRecordingControllers() {
  static QList<WebRecordingWindowController*> list;
  return list;
}

AppSettings& recordingWindowSettings(const WebRecordingWindowEnvironment& environment) {
  return WebRecordingWindowParts::settings(environment);
}

RecordingManager& recordingWindowManager(const WebRecordingWindowEnvironment& environment) {
  return WebRecordingWindowParts::manager(environment);
}

void postRecordingWindowsVisibilityChanged(const WebRecordingWindowEnvironment& environment) {
  WebRecordingWindowParts::center(environment).post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

}  // namespace

namespace WebRecordingWindowParts {

AppSettings& settings(const WebRecordingWindowEnvironment& environment) {
  return environment.settings ? *environment.settings : AppSettings::shared();
}

RecordingManager& manager(const WebRecordingWindowEnvironment& environment) {
  return environment.recordingManager ? *environment.recordingManager : RecordingManager::shared();
}

NotificationCenter& center(const WebRecordingWindowEnvironment& environment) {
  return environment.center ? *environment.center : NotificationCenter::defaultCenter();
}

WebRecordingViewModel::Services modelServices(const WebRecordingWindowEnvironment& environment) {
  WebRecordingViewModel::Services services;
  services.settings = environment.settings;
  services.recordingManager = environment.recordingManager;
  services.center = environment.center;
  services.scheduler = environment.scheduler;
  services.bookmarks = environment.bookmarks;
  return services;
}

WebCaptureBrowserWindow* makeWindow(const QString& objectName) {
  auto* window = new WebCaptureBrowserWindow;
  window->setObjectName(objectName);
  window->setWindowTitle(QString());
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(int(WebRecordingWindowFrame::kMinimumWidth), int(WebRecordingWindowFrame::kMinimumHeight));
  return window;
}

void installContent(WebCaptureBrowserWindow* window, QWidget* view) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  new QuilloraImmersiveWindowKeyboardShortcuts(view);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(window, false);
}

void applyPin(WebCaptureBrowserWindow* window, bool pinned) {
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == pinned) return;
  applyWindowStaysOnTop(window, pinned);
}

void setPinned(WebRecordingViewModel& model, WebCaptureBrowserWindow* window, bool pinned) {
  model.setWindowPinned(pinned);
  applyPin(window, pinned);
  if (pinned && window) {
    window->show();
    window->raise();
  }
}

}  // namespace WebRecordingWindowParts

std::function<WebRecordingWindowEnvironment()>& WebRecordingWindowController::environmentFactory() {
  static std::function<WebRecordingWindowEnvironment()> factory = [] { return WebRecordingWindowEnvironment{}; };
  return factory;
}

WebRecordingWindowController::WebRecordingWindowController(bool isPrimaryWindow)
    : m_environment(environmentFactory()()), m_windowID(QUuid::createUuid()), m_isPrimaryWindow(isPrimaryWindow) {
  AppSettings& settings = recordingWindowSettings(m_environment);
  if (!m_environment.defaults) m_environment.defaults = &settings.defaults();
  m_sessionStore = new WebRecordingSessionStore(*m_environment.defaults, m_windowID, isPrimaryWindow, this);
  m_viewModel = new WebRecordingViewModel(*m_sessionStore, isPrimaryWindow, WebRecordingWindowParts::modelServices(m_environment),
                                          this);

  m_window = WebRecordingWindowParts::makeWindow(QStringLiteral("webRecordingWindow"));
  if (!WebRecordingWindowFrame::restoreWindowFrame(*m_window, m_windowID, isPrimaryWindow, *m_environment.defaults)) {
    m_window->resize(QSize{kDefaultWidth, kDefaultHeight});
    WindowPlacement::centreOnScreen(m_window);
    m_window->stepClearOfOtherBrowserWindows();
  }

  m_viewModel->setWindowController(this);
  WebRecordingBookmarkStore& bookmarks =
      m_environment.bookmarks ? *m_environment.bookmarks : WebRecordingBookmarkStore::shared();
  m_view = new WebRecordingView(*m_viewModel, m_windowID, bookmarks, settings, m_window);
  WebRecordingWindowParts::installContent(m_window, m_view);

  connect(m_window, &WebCaptureBrowserWindow::willClose, this, &WebRecordingWindowController::windowWillClose);
  connect(m_window, &WebCaptureBrowserWindow::liveResized, this, &WebRecordingWindowController::saveFrame);
  connect(m_window, &WebCaptureBrowserWindow::liveResizeEnded, this, &WebRecordingWindowController::saveFrame);
  applyWindowPinning();
}

WebRecordingWindowController::~WebRecordingWindowController() {
  // The model's web views live in the window's viewport; the model goes first so that it drops
  // them while the window still stands.
  delete m_viewModel;
  m_viewModel = nullptr;
  delete m_window.data();
}

bool WebRecordingWindowController::isWindowOpen() const { return m_window && !m_closed && m_window->isVisible(); }

bool WebRecordingWindowController::isWindowKey() const {
  return m_window && QApplication::activeWindow() == m_window;
}

void WebRecordingWindowController::makeKeyAndOrderFront() {
  if (!m_window) return;
  if (m_window->isMinimized()) m_window->showNormal();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void WebRecordingWindowController::applyWindowPinning() {
  WebRecordingWindowParts::applyPin(m_window, m_viewModel->isWindowPinned());
}

void WebRecordingWindowController::setWindowPinned(bool pinned) {
  WebRecordingWindowParts::setPinned(*m_viewModel, m_window, pinned);
}

void WebRecordingWindowController::closeWindow() {
  if (m_window) m_window->close();
}

void WebRecordingWindowController::saveFrame() {
  if (!m_window) return;
  WebRecordingWindowFrame::saveWindowFrame(*m_environment.defaults, m_windowID, m_isPrimaryWindow,
                                           QRectF(m_window->geometry()));
}

void WebRecordingWindowController::windowWillClose() {
  if (m_closed) return;
  m_closed = true;
  // The primary window's frame is kept for the next primary window; another window's own key
  // has no later reader (window ids are never reused).
  if (m_isPrimaryWindow) saveFrame();
  else BrowserWindowFrameKeys::forget(*m_environment.defaults, WebRecordingWindowFrame::perWindowKeyPrefix(), m_windowID);
  m_viewModel->saveSessionIfEnabled();
  m_viewModel->closeAllTabs();
  removeController(this);
  postRecordingWindowsVisibilityChanged(m_environment);
  // The list owned the controller; it goes once the close has finished.
  deleteLater();
}

QList<WebRecordingWindowController*> WebRecordingWindowController::controllers() { return openRecordingControllers(); }

WebRecordingWindowController* WebRecordingWindowController::openWindow(bool isPrimaryWindow) {
  const WebRecordingWindowEnvironment environment = environmentFactory()();
  if (!recordingWindowSettings(environment).webRecordingNetworkEnabled()) return nullptr;
  QList<WebRecordingWindowController*>& list = openRecordingControllers();
  if (list.size() >= kBrowserWindowLimit) {
    presentBrowserWindowLimitAlert(QStringLiteral("Recording Browser"));
    return nullptr;
  }
  auto* controller = new WebRecordingWindowController(isPrimaryWindow);
  // Frames of windows closed in an earlier run are never read again.
  QList<QUuid> openIDs;
  for (const WebRecordingWindowController* open : std::as_const(list)) openIDs.append(open->windowID());
  BrowserWindowFrameKeys::removeStale(*controller->m_environment.defaults, WebRecordingWindowFrame::perWindowKeyPrefix(),
                                      openIDs);
  list.append(controller);
  recordingWindowManager(environment).registerWebRecordingWindowController(*controller);
  controller->makeKeyAndOrderFront();
  postRecordingWindowsVisibilityChanged(environment);
  return controller;
}

void WebRecordingWindowController::showRecordingBrowser() {
  const WebRecordingWindowEnvironment environment = environmentFactory()();
  if (!recordingWindowSettings(environment).webRecordingNetworkEnabled()) return;
  for (WebRecordingWindowController* controller : openRecordingControllers()) {
    if (!controller->window()) continue;
    controller->makeKeyAndOrderFront();
    postRecordingWindowsVisibilityChanged(environment);
    return;
  }
  openWindow(true);
}

WebRecordingWindowController* WebRecordingWindowController::frontmostController() {
  const QList<WebRecordingWindowController*>& list = openRecordingControllers();
  if (QWidget* key = QApplication::activeWindow()) {
    for (WebRecordingWindowController* controller : list)
      if (controller->window() == key) return controller;
  }
  for (WebRecordingWindowController* controller : list)
    if (controller->window() && controller->window()->isVisible()) return controller;
  return list.isEmpty() ? nullptr : list.first();
}

void WebRecordingWindowController::removeController(WebRecordingWindowController* controller) {
  if (!controller) return;
  openRecordingControllers().removeAll(controller);
  recordingWindowManager(controller->m_environment).unregisterWebRecordingWindowController(*controller);
}

void WebRecordingWindowController::closeAllWindows() {
  const QList<WebRecordingWindowController*> copy = openRecordingControllers();
  for (WebRecordingWindowController* controller : copy) {
    if (controller->window()) controller->window()->close();
    if (openRecordingControllers().contains(controller)) {
      removeController(controller);
      controller->deleteLater();
    }
  }
}

void WebRecordingWindowController::stopFrontmostWebRecording() {
  const WebRecordingWindowEnvironment environment = environmentFactory()();
  RecordingManager& manager = recordingWindowManager(environment);
  if (recordingWindowSettings(environment).recordingTarget() != QStringLiteral("webRecording") || !manager.isRecording())
    return;
  // A standalone recording window in front wins (the manager looks at those first).
  WebRecordingBrowserHost* host =
      manager.standaloneWebRecordingWindowControllers().isEmpty() ? nullptr : manager.frontmostWebRecordingHost();
  if (!host) host = frontmostController();
  if (host) manager.stopWebRecordingFromShortcut(host);
}

WebRecordingWindowServices& WebRecordingWindowServices::shared() {
  static WebRecordingWindowServices services;
  return services;
}

void WebRecordingWindowServices::clearSavedSession() {
  const WebRecordingWindowEnvironment environment = WebRecordingWindowController::environmentFactory()();
  UserDefaults& defaults = environment.defaults ? *environment.defaults : recordingWindowSettings(environment).defaults();
  defaults.remove(WebRecordingSessionStore::kPrimaryKey);
  // The application's own store also drops the session it still holds.
  if (!environment.defaults && !environment.settings) WebRecordingSessionStore::shared().clear();
}
