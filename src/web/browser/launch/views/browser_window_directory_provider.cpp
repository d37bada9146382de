#include "web/browser/launch/views/browser_window_directory_provider.h"

#include "platform/foundation/log.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/capture/views/web_capture_window_controller.h"

#include <QApplication>
#include <QWidget>

BrowserWindowDirectoryProvider& BrowserWindowDirectoryProvider::shared() {
  static BrowserWindowDirectoryProvider provider;
  return provider;
}

int BrowserWindowDirectoryProvider::openWebCaptureWindowCount() const {
  int n = 0;
  for (auto* c : WebCaptureWindowController::controllers())
    if (c->window()) ++n;
  for (auto* c : StandaloneWebCaptureWindowController::openControllers())
    if (c->window()) ++n;
  return n;
}

bool BrowserWindowDirectoryProvider::canOpenAnotherWebCaptureWindow() const {
  const auto tabbed = WebCaptureWindowController::controllers().size();
  const auto standalone = StandaloneWebCaptureWindowController::openControllers().size();
  return tabbed + standalone >= 1 && (tabbed < kBrowserWindowLimit || standalone < kBrowserWindowLimit);
}

bool BrowserWindowDirectoryProvider::isSoleWebCaptureWindowFrontmost() const {
  if (openWebCaptureWindowCount() != 1) return false;
  QWidget* window = nullptr;
  for (auto* c : WebCaptureWindowController::controllers())
    if (c->window()) window = c->window();
  for (auto* c : StandaloneWebCaptureWindowController::openControllers())
    if (c->window()) window = c->window();
  return window && window->isVisible() && !window->isMinimized() &&
         QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() == window;
}

void BrowserWindowDirectoryProvider::openWebCapture() {
  if (WebCaptureWindowController::controllers().isEmpty() && !StandaloneWebCaptureWindowController::openControllers().isEmpty())
    bringCaptureBrowserToFront();
  else
    WebCaptureWindowController::showPrimaryWindow();
}

void BrowserWindowDirectoryProvider::openNewWebCaptureWindow() {
  if (canOpenAnotherWebCaptureWindow()) WebCaptureWindowController::openNewWindow();
  else qlog(QStringLiteral("🌐 BrowserLaunchCoordinator: New Web Capture window ignored — no open window or at capacity"));
}

void BrowserWindowDirectoryProvider::bringCaptureBrowserToFront() {
  if (auto* standalone = StandaloneWebCaptureWindowController::frontmostController(); standalone && standalone->window()) {
    QWidget* window = standalone->window();
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  if (auto* tabbed = WebCaptureWindowController::frontmostController()) tabbed->makeKeyAndOrderFront();
}
