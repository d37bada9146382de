#include "web/browser/launch/views/standalone_web_capture_window_controller.h"

#include "ui/windows/views/window_stays_on_top.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/browser_window_frame_keys.h"
#include "web/browser/launch/standalone_web_window_frames.h"
#include "web/browser/launch/views/standalone_web_capture_view.h"
#include "web/browser/launch/views/standalone_web_window_chrome.h"
#include "web/browser/launch/views/standalone_web_window_list.h"
#include "web/capture/views/web_capture_browser_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QList<StandaloneWebCaptureWindowController*>& standaloneCaptureControllers() {
  static QList<StandaloneWebCaptureWindowController*> list;
  return list;
}

}  // namespace

std::function<WebCaptureViewModelEnvironment()>& StandaloneWebCaptureWindowController::environmentFactory() {
  static std::function<WebCaptureViewModelEnvironment()> factory = [] {
    return WebCaptureViewModelEnvironment::standard();
  };
  return factory;
}

std::function<void()>& StandaloneWebCaptureWindowController::openAnotherWindowHandler() {
  static std::function<void()> handler;
  return handler;
}

StandaloneWebCaptureWindowController::StandaloneWebCaptureWindowController(
    const StandaloneWebCaptureWindowConfiguration& configuration)
    : m_configuration(configuration), m_environment(environmentFactory()()) {
  m_viewModel = new StandaloneWebCaptureViewModel(configuration, m_environment, this);
  m_window = new WebCaptureBrowserWindow;
  m_window->setObjectName(QStringLiteral("standaloneWebCaptureWindow"));
  m_window->setWindowTitle(QString());
  applyImmersiveWindowStyle(m_window);
  m_window->setGeometry(StandaloneWebWindowFrames::initialStandaloneWindowFrame(
      *m_environment.defaults, StandaloneWebWindowFrames::kCapturePrefix, m_configuration));
  m_viewModel->setWindowController(this);
  auto* layout = new QVBoxLayout(m_window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_view = new StandaloneWebCaptureView(*m_viewModel, *m_environment.settings, m_window);
  m_view->openWindowCount = [] { return int(standaloneCaptureControllers().size()); };
  m_view->onOpenAnotherWindow = [] {
    if (openAnotherWindowHandler()) openAnotherWindowHandler()();
  };
  layout->addWidget(m_view);
  new QuilloraImmersiveWindowKeyboardShortcuts(m_view);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_window, false);
  connect(m_window, &WebCaptureBrowserWindow::willClose, this, &StandaloneWebCaptureWindowController::windowWillClose);
  connect(m_window, &WebCaptureBrowserWindow::liveResized, this, &StandaloneWebCaptureWindowController::saveFrame);
  connect(m_window, &WebCaptureBrowserWindow::liveResizeEnded, this, &StandaloneWebCaptureWindowController::saveFrame);
  applyWindowPinState();
}

StandaloneWebCaptureWindowController::~StandaloneWebCaptureWindowController() { delete m_window.data(); }

void StandaloneWebCaptureWindowController::saveFrame() {
  if (!m_window) return;
  StandaloneWebWindowFrames::saveStandaloneWindowFrame(*m_environment.defaults, StandaloneWebWindowFrames::kCapturePrefix,
                                                       m_configuration.windowID, QRectF(m_window->geometry()));
}

void StandaloneWebCaptureWindowController::closeWindow() {
  if (m_window) m_window->close();
}

void StandaloneWebCaptureWindowController::orderFrontRegardless() {
  if (!m_window) return;
  m_window->show();
  m_window->raise();
}

void StandaloneWebCaptureWindowController::applyWindowPinState() {
  if (!m_window) return;
  const bool pinned = m_viewModel->isWindowPinned();
  if (m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == pinned) return;
  applyWindowStaysOnTop(m_window, pinned);
}

void StandaloneWebCaptureWindowController::windowWillClose() {
  if (m_closed) return;
  m_closed = true;
  // The window's own frame key has no later reader: window ids are never reused.
  BrowserWindowFrameKeys::forget(*m_environment.defaults, StandaloneWebWindowFrames::kCapturePrefix,
                                 m_configuration.windowID);
  m_viewModel->prepareForClose();
  removeController(this);
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  deleteLater();
}

void StandaloneWebCaptureWindowController::removeController(StandaloneWebCaptureWindowController* controller) {
  standaloneCaptureControllers().removeAll(controller);
  for (StandaloneWebCaptureWindowController* open : standaloneCaptureControllers()) open->m_view->refresh();
}

QList<StandaloneWebCaptureWindowController*> StandaloneWebCaptureWindowController::openControllers() {
  return standaloneCaptureControllers();
}

StandaloneWebCaptureWindowController* StandaloneWebCaptureWindowController::openWindow(
    const QUrl& url, const std::optional<QRectF>& cascadeReferenceFrame) {
  const WebCaptureViewModelEnvironment environment = environmentFactory()();
  if (!environment.settings->webCaptureNetworkEnabled()) return nullptr;
  if (!admitAnotherStandaloneWindow(int(standaloneCaptureControllers().size()), QStringLiteral("Standalone Web Capture")))
    return nullptr;
  auto* controller = new StandaloneWebCaptureWindowController({QUuid::createUuid(), url, cascadeReferenceFrame});
  // Frames of windows closed in an earlier run are never read again.
  QList<QUuid> openIDs{controller->m_configuration.windowID};
  for (const StandaloneWebCaptureWindowController* open : standaloneCaptureControllers())
    openIDs.append(open->m_configuration.windowID);
  BrowserWindowFrameKeys::removeStale(*environment.defaults, StandaloneWebWindowFrames::kCapturePrefix, openIDs);
  standaloneCaptureControllers().append(controller);
  for (StandaloneWebCaptureWindowController* open : standaloneCaptureControllers()) open->m_view->refresh();
  StandaloneWebWindowList::presentOpenedWindow(controller->m_window);
  return controller;
}

StandaloneWebCaptureWindowController* StandaloneWebCaptureWindowController::frontmostController() {
  return StandaloneWebWindowList::frontmost(standaloneCaptureControllers());
}

void StandaloneWebCaptureWindowController::closeAllWindows() {
  StandaloneWebWindowList::closeAll(standaloneCaptureControllers());
}
