#include "web/browser/launch/views/standalone_web_recording_window_controller.h"

#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/launch/views/standalone_web_recording_view.h"
#include "web/browser/launch/views/standalone_web_window_chrome.h"
#include "web/browser/launch/views/standalone_web_window_list.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_view_model.h"

#include <QApplication>
#include <QVBoxLayout>

namespace standalonerecording {

QList<StandaloneWebRecordingWindowController*>& openList() {
  static QList<StandaloneWebRecordingWindowController*> list;
  return list;
}

AppSettings& settingsOf(const WebRecordingWindowEnvironment& environment) {
  return environment.settings ? *environment.settings : AppSettings::shared();
}

RecordingManager& managerOf(const WebRecordingWindowEnvironment& environment) {
  return environment.recordingManager ? *environment.recordingManager : RecordingManager::shared();
}

NotificationCenter& centerOf(const WebRecordingWindowEnvironment& environment) {
  return environment.center ? *environment.center : NotificationCenter::defaultCenter();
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
  AppSettings& settings = settingsOf(m_environment);
  if (!m_environment.defaults) m_environment.defaults = &settings.defaults();
  // A window of its own key that nothing restores: a new id has nothing stored there.
  m_sessionStore = new WebRecordingSessionStore(*m_environment.defaults, configuration.windowID, false, this);
  WebRecordingViewModel::Services services;
  services.settings = m_environment.settings;
  services.recordingManager = m_environment.recordingManager;
  services.center = m_environment.center;
  services.scheduler = m_environment.scheduler;
  services.bookmarks = m_environment.bookmarks;
  m_viewModel = new WebRecordingViewModel(*m_sessionStore, false, services, this);

  m_window = new WebCaptureBrowserWindow;
  m_window->setObjectName(QStringLiteral("standaloneWebRecordingWindow"));
  m_window->setWindowTitle(QString());
  applyImmersiveWindowStyle(m_window);
  m_window->setMinimumSize(600, 400);
  m_window->setGeometry(StandaloneWebWindowFrames::initialStandaloneWindowFrame(
      *m_environment.defaults, StandaloneWebWindowFrames::kRecordingPrefix, m_configuration));

  m_viewModel->setBrowserHost(this);
  if (const std::optional<QUuid> tab = m_viewModel->activeTabID()) {
    // A refused first address is not reported: the field keeps it for the user to correct.
    (void)m_viewModel->engine().load(m_configuration.initialURL, *tab);
    m_viewModel->setUrlFieldText(m_configuration.initialURL.toString(QUrl::FullyEncoded));
  }

  auto* layout = new QVBoxLayout(m_window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_view = new StandaloneWebRecordingView(*m_viewModel, m_configuration.windowID, settings, m_window);
  m_view->openWindowCount = [] { return int(openList().size()); };
  m_view->onOpenAnotherWindow = [] {
    if (openAnotherWindowHandler()) openAnotherWindowHandler()();
  };
  layout->addWidget(m_view);
  new QuilloraImmersiveWindowKeyboardShortcuts(m_view);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_window, false);
  connect(m_window, &WebCaptureBrowserWindow::willClose, this, &StandaloneWebRecordingWindowController::windowWillClose);
  connect(m_window, &WebCaptureBrowserWindow::liveResized, this, &StandaloneWebRecordingWindowController::saveFrame);
  connect(m_window, &WebCaptureBrowserWindow::liveResizeEnded, this, &StandaloneWebRecordingWindowController::saveFrame);
  applyPinState();
  managerOf(m_environment).registerStandaloneWebRecordingWindowController(*this);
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
  if (!m_window) return;
  const bool pinned = m_viewModel->isWindowPinned();
  if (m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == pinned) return;
  applyWindowStaysOnTop(m_window, pinned);
}

void StandaloneWebRecordingWindowController::setWindowPinned(bool pinned) {
  m_viewModel->setWindowPinned(pinned);
  applyPinState();
  if (pinned && m_window) {
    m_window->show();
    m_window->raise();
  }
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
  saveFrame();
  // Recordings stop through the recording manager first, then the page goes.
  m_viewModel->closeAllTabs();
  removeController(this);
  centerOf(m_environment).post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  deleteLater();
}

void StandaloneWebRecordingWindowController::removeController(StandaloneWebRecordingWindowController* controller) {
  if (!controller) return;
  managerOf(controller->m_environment).unregisterStandaloneWebRecordingWindowController(*controller);
  openList().removeAll(controller);
  refreshOpenViews();
}

QList<StandaloneWebRecordingWindowController*> StandaloneWebRecordingWindowController::openControllers() {
  return openList();
}

StandaloneWebRecordingWindowController* StandaloneWebRecordingWindowController::openWindow(
    const QUrl& url, const std::optional<QRectF>& cascadeReferenceFrame) {
  const WebRecordingWindowEnvironment environment = WebRecordingWindowController::environmentFactory()();
  if (!settingsOf(environment).webRecordingNetworkEnabled()) return nullptr;
  if (!admitAnotherStandaloneWindow(int(openList().size()), QStringLiteral("Standalone Recording"))) return nullptr;
  auto* controller = new StandaloneWebRecordingWindowController({QUuid::createUuid(), url, cascadeReferenceFrame});
  openList().append(controller);
  refreshOpenViews();
  StandaloneWebWindowList::presentOpenedWindow(controller->m_window, centerOf(environment));
  return controller;
}

StandaloneWebRecordingWindowController* StandaloneWebRecordingWindowController::frontmostController() {
  return StandaloneWebWindowList::frontmost(openList());
}

void StandaloneWebRecordingWindowController::closeAllWindows() { StandaloneWebWindowList::closeAll(openList()); }
