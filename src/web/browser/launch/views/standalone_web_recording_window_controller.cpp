#include "web/browser/launch/views/standalone_web_recording_window_controller.h"

#include "recording/manager/recording_manager.h"
#include "web/browser/browser_window_frame_keys.h"
#include "web/browser/launch/standalone_web_window_frames.h"
#include "settings/store/app_settings.h"
#include "web/browser/launch/views/standalone_web_recording_view.h"
#include "web/browser/launch/views/standalone_web_window_chrome.h"
#include "web/browser/launch/views/standalone_web_window_list.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_view_model.h"

#include <QApplication>

namespace standalonerecording {

QList<StandaloneWebRecordingWindowController*>& openList() {
  static QList<StandaloneWebRecordingWindowController*> list;
  return list;
}

void refreshOpenViews() {
  for (StandaloneWebRecordingWindowController* open : openList())
    if (open->view()) open->view()->refresh();
}

}  // namespace standalonerecording

using namespace standalonerecording;

std::function<void()>& StandaloneWebRecordingWindowController::openAnotherWindowHandler() {
  static std::function<void()> handler;
  return handler;
}

StandaloneWebRecordingWindowController::StandaloneWebRecordingWindowController(
    const StandaloneWebRecordingWindowConfiguration& configuration)
    : m_configuration(configuration), m_environment(WebRecordingWindowController::environmentFactory()()) {
  AppSettings& settings = WebRecordingWindowParts::settings(m_environment);
  if (!m_environment.defaults) m_environment.defaults = &settings.defaults();
  // A window of its own key that nothing restores: a new id has nothing stored there.
  m_sessionStore = new WebRecordingSessionStore(*m_environment.defaults, configuration.windowID, false, this);
  m_viewModel =
      new WebRecordingViewModel(*m_sessionStore, false, WebRecordingWindowParts::modelServices(m_environment), this);

  m_window = WebRecordingWindowParts::makeWindow(QStringLiteral("standaloneWebRecordingWindow"));
  m_window->setGeometry(StandaloneWebWindowFrames::initialStandaloneWindowFrame(
      *m_environment.defaults, StandaloneWebWindowFrames::kRecordingPrefix, m_configuration));

  m_viewModel->setBrowserHost(this);
  if (const std::optional<QUuid> tab = m_viewModel->activeTabID()) {
    // A refused first address is not reported: the field keeps it for the user to correct.
    (void)m_viewModel->engine().load(m_configuration.initialURL, *tab);
    m_viewModel->setUrlFieldText(m_configuration.initialURL.toString(QUrl::FullyEncoded));
  }

  m_view = new StandaloneWebRecordingView(*m_viewModel, m_configuration.windowID, settings, m_window);
  m_view->openWindowCount = [] { return int(openList().size()); };
  m_view->onOpenAnotherWindow = [] {
    if (openAnotherWindowHandler()) openAnotherWindowHandler()();
  };
  WebRecordingWindowParts::installContent(m_window, m_view);
  connect(m_window, &WebCaptureBrowserWindow::willClose, this, &StandaloneWebRecordingWindowController::windowWillClose);
  connect(m_window, &WebCaptureBrowserWindow::liveResized, this, &StandaloneWebRecordingWindowController::saveFrame);
  connect(m_window, &WebCaptureBrowserWindow::liveResizeEnded, this, &StandaloneWebRecordingWindowController::saveFrame);
  applyPinState();
  WebRecordingWindowParts::manager(m_environment).registerStandaloneWebRecordingWindowController(*this);
}

StandaloneWebRecordingWindowController::~StandaloneWebRecordingWindowController() {
  // The model's web views live in the window; the model goes first so that it drops them while
  // the window still stands.
  delete m_viewModel;
  m_viewModel = nullptr;
  delete m_window.data();
}

WebRecordingViewModelState& StandaloneWebRecordingWindowController::viewModel() { return *m_viewModel; }
WebRecordingEngine& StandaloneWebRecordingWindowController::engine() { return m_viewModel->engine(); }

bool StandaloneWebRecordingWindowController::isWindowOpen() const {
  return m_window && !m_closed && m_window->isVisible();
}

bool StandaloneWebRecordingWindowController::isWindowKey() const {
  return m_window && QApplication::activeWindow() == m_window;
}

void StandaloneWebRecordingWindowController::closeWindow() {
  if (m_window) m_window->close();
}

void StandaloneWebRecordingWindowController::applyPinState() {
  WebRecordingWindowParts::applyPin(m_window, m_viewModel->isWindowPinned());
}

void StandaloneWebRecordingWindowController::setWindowPinned(bool pinned) {
  WebRecordingWindowParts::setPinned(*m_viewModel, m_window, pinned);
}

void StandaloneWebRecordingWindowController::saveFrame() {
  if (!m_window) return;
  StandaloneWebWindowFrames::saveStandaloneWindowFrame(*m_environment.defaults,
                                                       StandaloneWebWindowFrames::kRecordingPrefix,
                                                       m_configuration.windowID, QRectF(m_window->geometry()));
}

void StandaloneWebRecordingWindowController::windowWillClose() {
  if (m_closed) return;
  m_closed = true;
  // The window's own frame key has no later reader: window ids are never reused.
  BrowserWindowFrameKeys::forget(*m_environment.defaults, StandaloneWebWindowFrames::kRecordingPrefix,
                                 m_configuration.windowID);
  // Recordings stop through the recording manager first, then the page goes.
  m_viewModel->closeAllTabs();
  removeController(this);
  WebRecordingWindowParts::center(m_environment).post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  deleteLater();
}

void StandaloneWebRecordingWindowController::removeController(StandaloneWebRecordingWindowController* controller) {
  if (!controller) return;
  WebRecordingWindowParts::manager(controller->m_environment).unregisterStandaloneWebRecordingWindowController(*controller);
  openList().removeAll(controller);
  refreshOpenViews();
}

QList<StandaloneWebRecordingWindowController*> StandaloneWebRecordingWindowController::openControllers() {
  return openList();
}

StandaloneWebRecordingWindowController* StandaloneWebRecordingWindowController::openWindow(
    const QUrl& url, const std::optional<QRectF>& cascadeReferenceFrame) {
  const WebRecordingWindowEnvironment environment = WebRecordingWindowController::environmentFactory()();
  if (!WebRecordingWindowParts::settings(environment).webRecordingNetworkEnabled()) return nullptr;
  if (!admitAnotherStandaloneWindow(int(openList().size()), QStringLiteral("Standalone Recording"))) return nullptr;
  auto* controller = new StandaloneWebRecordingWindowController({QUuid::createUuid(), url, cascadeReferenceFrame});
  // Frames of windows closed in an earlier run are never read again.
  QList<QUuid> openIDs;
  for (const StandaloneWebRecordingWindowController* open : openList()) openIDs.append(open->m_configuration.windowID);
  BrowserWindowFrameKeys::removeStale(*controller->m_environment.defaults, StandaloneWebWindowFrames::kRecordingPrefix,
                                      openIDs);
  openList().append(controller);
  refreshOpenViews();
  StandaloneWebWindowList::presentOpenedWindow(controller->m_window, WebRecordingWindowParts::center(environment));
  return controller;
}

StandaloneWebRecordingWindowController* StandaloneWebRecordingWindowController::frontmostController() {
  return StandaloneWebWindowList::frontmost(openList());
}

void StandaloneWebRecordingWindowController::closeAllWindows() { StandaloneWebWindowList::closeAll(openList()); }
