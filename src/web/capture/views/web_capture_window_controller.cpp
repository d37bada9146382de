#include "web/capture/views/web_capture_window_controller.h"

#include "ui/windows/views/window_stays_on_top.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/browser_window_frame_keys.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_view.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_session_store.h"
#include "web/capture/web_capture_view_model.h"
#include "web/capture/web_capture_window_frame_store.h"
#include "ui/windows/views/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QList<WebCaptureWindowController*>& openWebCaptureControllers() {
  static QList<WebCaptureWindowController*> list;
  return list;
}

QList<QRectF> webCaptureScreenAreas() {
  QList<QRectF> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  return areas;
}

void postOwnWindowsVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

}  // namespace

std::function<WebCaptureViewModelEnvironment()>& WebCaptureWindowController::environmentFactory() {
  static std::function<WebCaptureViewModelEnvironment()> factory = [] {
    return WebCaptureViewModelEnvironment::standard();
  };
  return factory;
}

WebCaptureWindowConfiguration WebCaptureWindowController::primaryConfiguration() {
  return {QUuid::createUuid(), &WebCaptureSessionStore::shared(), true, true, std::nullopt};
}

WebCaptureWindowConfiguration WebCaptureWindowController::additionalConfiguration(
    const std::optional<QRectF>& cascadeReferenceFrame) {
  // A null store: the model makes a private one that persists nothing.
  return {QUuid::createUuid(), nullptr, false, false, cascadeReferenceFrame};
}

WebCaptureWindowController::WebCaptureWindowController(const WebCaptureWindowConfiguration& configuration)
    : m_configuration(configuration), m_environment(environmentFactory()()) {
  m_viewModel = new WebCaptureViewModel(configuration, m_environment, this);

  m_window = new WebCaptureBrowserWindow;
  m_window->setObjectName(QStringLiteral("webCaptureWindow"));
  m_window->setWindowTitle(QString());
  applyImmersiveWindowStyle(m_window);
  m_window->resize(int(kDefaultWidth), int(kDefaultHeight));
  m_window->setMinimumSize(600, 400);
  placeWindow();

  // Frames of windows closed in an earlier run are never read again.
  QList<QUuid> openIDs{m_configuration.windowID};
  for (const WebCaptureWindowController* open : openWebCaptureControllers()) openIDs.append(open->configuration().windowID);
  BrowserWindowFrameKeys::removeStale(*m_environment.defaults, WebCaptureWindowFrameStore::perWindowFrameKeyPrefix(),
                                      openIDs);

  m_viewModel->setWindowController(this);
  auto* layout = new QVBoxLayout(m_window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_view = new WebCaptureView(*m_viewModel, *m_environment.bookmarks, *m_environment.settings, m_window);
  layout->addWidget(m_view);
  new QuilloraImmersiveWindowKeyboardShortcuts(m_view);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_window, false);

  connect(m_window, &WebCaptureBrowserWindow::willClose, this, &WebCaptureWindowController::windowWillClose);
  connect(m_window, &WebCaptureBrowserWindow::liveResized, this, &WebCaptureWindowController::saveFrame);
  connect(m_window, &WebCaptureBrowserWindow::liveResizeEnded, this, &WebCaptureWindowController::saveFrame);
  applyWindowPinState();
}

WebCaptureWindowController::~WebCaptureWindowController() { delete m_window.data(); }

void WebCaptureWindowController::placeWindow() {
  const QSize size{int(kDefaultWidth), int(kDefaultHeight)};
  if (m_configuration.cascadeReferenceFrame) {
    // y grows downwards here: the cascade goes right and down.
    const QRectF cascaded = m_configuration.cascadeReferenceFrame->translated(kCascadeOffset, kCascadeOffset);
    m_window->setGeometry(WebCaptureWindowFrameStore::clampWebCaptureWindowFrameToScreen(cascaded).toRect());
    return;
  }
  if (const auto stored = WebCaptureWindowFrameStore::storedWebCaptureWindowFrame(
          *m_environment.defaults, m_configuration.windowID, m_configuration.usesPrimaryFramePersistence,
          webCaptureScreenAreas())) {
    m_window->setGeometry(stored->toRect());
    return;
  }
  m_window->resize(size);
  WindowPlacement::centreOnScreen(m_window);
  m_window->stepClearOfOtherBrowserWindows();
}

void WebCaptureWindowController::makeKeyAndOrderFront() {
  if (!m_window) return;
  if (m_window->isMinimized()) m_window->showNormal();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void WebCaptureWindowController::orderFrontRegardless() {
  if (!m_window) return;
  m_window->show();
  m_window->raise();
}

void WebCaptureWindowController::applyWindowPinState() {
  if (!m_window) return;
  const bool pinned = m_viewModel->isWindowPinned();
  if (m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == pinned) return;
  applyWindowStaysOnTop(m_window, pinned);
}

void WebCaptureWindowController::closeWindow() {
  if (m_window) m_window->close();
}

void WebCaptureWindowController::saveFrame() {
  if (!m_window) return;
  WebCaptureWindowFrameStore::saveWebCaptureWindowFrame(*m_environment.defaults, m_configuration.windowID,
                                                        m_configuration.usesPrimaryFramePersistence,
                                                        QRectF(m_window->geometry()));
}

void WebCaptureWindowController::windowWillClose() {
  if (m_closed) return;
  m_closed = true;
  saveFrame();
  // The shared frame (primary window) outlives the window; its own key has no later reader.
  BrowserWindowFrameKeys::forget(*m_environment.defaults, WebCaptureWindowFrameStore::perWindowFrameKeyPrefix(),
                                 m_configuration.windowID);
  m_viewModel->persistSession();
  m_viewModel->prepareForClose();
  openWebCaptureControllers().removeAll(this);
  postOwnWindowsVisibilityChanged();
  // The list owned the controller; it goes once the close has finished.
  deleteLater();
}

QList<WebCaptureWindowController*> WebCaptureWindowController::controllers() { return openWebCaptureControllers(); }

void WebCaptureWindowController::showPrimaryWindow() {
  const WebCaptureViewModelEnvironment environment = environmentFactory()();
  if (!environment.settings->webCaptureNetworkEnabled()) return;
  QList<WebCaptureWindowController*>& list = openWebCaptureControllers();
  if (!list.isEmpty()) {
    list.first()->makeKeyAndOrderFront();
  } else {
    auto* controller = new WebCaptureWindowController(primaryConfiguration());
    list.append(controller);
    controller->makeKeyAndOrderFront();
  }
  postOwnWindowsVisibilityChanged();
}

bool WebCaptureWindowController::openNewWindow() {
  const WebCaptureViewModelEnvironment environment = environmentFactory()();
  if (!environment.settings->webCaptureNetworkEnabled()) return false;
  QList<WebCaptureWindowController*>& list = openWebCaptureControllers();
  if (list.size() >= kBrowserWindowLimit) {
    presentBrowserWindowLimitAlert(QStringLiteral("Web Capture"));
    return false;
  }
  std::optional<QRectF> reference;
  if (WebCaptureWindowController* front = frontmostController(); front && front->window()) {
    reference = QRectF(front->window()->geometry());
  }
  auto* controller = new WebCaptureWindowController(additionalConfiguration(reference));
  list.append(controller);
  controller->makeKeyAndOrderFront();
  postOwnWindowsVisibilityChanged();
  return true;
}

WebCaptureWindowController* WebCaptureWindowController::frontmostController() {
  const QList<WebCaptureWindowController*>& list = openWebCaptureControllers();
  if (QWidget* key = QApplication::activeWindow()) {
    for (WebCaptureWindowController* controller : list) {
      if (controller->window() == key) return controller;
    }
  }
  for (WebCaptureWindowController* controller : list) {
    if (controller->window() && controller->window()->isVisible() && !controller->window()->isMinimized()) {
      return controller;
    }
  }
  return list.isEmpty() ? nullptr : list.last();
}

void WebCaptureWindowController::closeAllWindows() {
  const QList<WebCaptureWindowController*> copy = openWebCaptureControllers();
  for (WebCaptureWindowController* controller : copy) {
    if (controller->window()) controller->window()->close();
    if (openWebCaptureControllers().contains(controller)) {
      openWebCaptureControllers().removeAll(controller);
      controller->deleteLater();
    }
  }
}
