#include "web/browser/launch/views/browser_window_directory_provider.h"

#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/launch/views/browser_window_picker_sections.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/web_recording_window_controller.h"

#include <QWidget>

void installWebCaptureLaunchFamily(BrowserLaunchPickerCoordinator& coordinator) {
  BrowserLaunchFamily& f = coordinator.family(BrowserProduct::webCapture);
  f.tabbedCount = [] { return static_cast<int>(WebCaptureWindowController::controllers().size()); };
  f.standaloneCount = [] { return static_cast<int>(StandaloneWebCaptureWindowController::openControllers().size()); };
  f.tabbedWindows = [] {
    QList<QWidget*> windows;
    for (auto* c : WebCaptureWindowController::controllers())
      if (c->window()) windows << c->window();
    return windows;
  };
  f.standaloneWindows = [] {
    QList<QWidget*> windows;
    for (auto* c : StandaloneWebCaptureWindowController::openControllers())
      if (c->window()) windows << c->window();
    return windows;
  };
  f.frontmostTabbedWindow = []() -> QWidget* {
    auto* c = WebCaptureWindowController::frontmostController();
    return c ? c->window() : nullptr;
  };
  f.frontmostStandaloneWindow = []() -> QWidget* {
    auto* c = StandaloneWebCaptureWindowController::frontmostController();
    return c ? c->window() : nullptr;
  };
  f.showPrimaryWindow = [] { WebCaptureWindowController::showPrimaryWindow(); };
  f.openNewWindow = [] { WebCaptureWindowController::openNewWindow(); };
  f.openStandaloneWindow = [](const QUrl& url, const std::optional<QRectF>& cascade) {
    StandaloneWebCaptureWindowController::openWindow(url, cascade);
  };
  f.presentFrontPicker = [] { presentWebCaptureFrontPicker(); };
  BrowserLaunchPickerCoordinator* target = &coordinator;
  StandaloneWebCaptureWindowController::openAnotherWindowHandler() = [target] {
    target->present(BrowserProduct::webCapture, BrowserLaunchIntent::pickAnotherStandaloneURL,
                    target->openAnotherStandaloneWindow(BrowserProduct::webCapture));
  };
}

void installWebRecordingLaunchFamily(BrowserLaunchPickerCoordinator& coordinator) {
  BrowserLaunchFamily& f = coordinator.family(BrowserProduct::webRecording);
  f.tabbedCount = [] { return static_cast<int>(WebRecordingWindowController::controllers().size()); };
  f.tabbedWindows = [] {
    QList<QWidget*> windows;
    for (auto* c : WebRecordingWindowController::controllers())
      if (c->window()) windows << c->window();
    return windows;
  };
  f.frontmostTabbedWindow = []() -> QWidget* {
    auto* c = WebRecordingWindowController::frontmostController();
    return c ? c->window() : nullptr;
  };
  f.showPrimaryWindow = [] { WebRecordingWindowController::showRecordingBrowser(); };
  f.openNewWindow = [] { WebRecordingWindowController::openWindow(false); };
  f.presentFrontPicker = [] { presentWebRecordingFrontPicker(); };
}

BrowserWindowDirectoryProvider& BrowserWindowDirectoryProvider::shared() {
  static BrowserWindowDirectoryProvider provider(BrowserLaunchPickerCoordinator::shared());
  return provider;
}

BrowserWindowDirectoryProvider::BrowserWindowDirectoryProvider(BrowserLaunchPickerCoordinator& coordinator)
    : m_coordinator(coordinator) {
  installWebCaptureLaunchFamily(coordinator);
  installWebRecordingLaunchFamily(coordinator);
}

int BrowserWindowDirectoryProvider::openWebCaptureWindowCount() const {
  return static_cast<int>(m_coordinator.allWebCaptureBrowserWindows().size());
}

bool BrowserWindowDirectoryProvider::canOpenAnotherWebCaptureWindow() const {
  return m_coordinator.canOpenAnotherWebCaptureWindow();
}

bool BrowserWindowDirectoryProvider::isSoleWebCaptureWindowFrontmost() const {
  return m_coordinator.isSoleWindowFrontmost(m_coordinator.allWebCaptureBrowserWindows());
}

void BrowserWindowDirectoryProvider::openWebCapture() { m_coordinator.openWebCapture(); }
void BrowserWindowDirectoryProvider::openNewWebCaptureWindow() { m_coordinator.openNewWebCaptureWindow(); }
void BrowserWindowDirectoryProvider::bringCaptureBrowserToFront() { m_coordinator.bringCaptureWindowToFront(); }

int BrowserWindowDirectoryProvider::openWebRecordingWindowCount() const {
  return static_cast<int>(m_coordinator.allWebRecordingBrowserWindows().size());
}

bool BrowserWindowDirectoryProvider::canOpenAnotherWebRecordingWindow() const {
  return m_coordinator.canOpenAnotherWebRecordingWindow();
}

bool BrowserWindowDirectoryProvider::isSoleWebRecordingWindowFrontmost() const {
  return m_coordinator.isSoleWindowFrontmost(m_coordinator.allWebRecordingBrowserWindows());
}

void BrowserWindowDirectoryProvider::bringRecordingBrowserToFront() { m_coordinator.bringRecordingWindowToFront(); }
