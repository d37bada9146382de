#include "web/browser/launch/views/browser_window_directory_provider.h"

#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/launch/views/browser_window_picker_sections.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/browser/launch/views/standalone_web_recording_window_controller.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/web_recording_window_controller.h"

#include <QWidget>

namespace {

// The count, windows and front-most window of one window class, as the coordinator reads them.
template <typename Controller>
void readWindowClass(std::function<int()>& count, std::function<QList<QWidget*>()>& windows,
                     std::function<QWidget*()>& frontmost, QList<Controller*> (*list)()) {
  count = [list] { return static_cast<int>(list().size()); };
  windows = [list] {
    QList<QWidget*> shown;
    for (Controller* c : list())
      if (c->window()) shown << c->window();
    return shown;
  };
  frontmost = []() -> QWidget* {
    Controller* c = Controller::frontmostController();
    return c ? c->window() : nullptr;
  };
}

// The family's standalone windows open and ask for another through the coordinator.
template <typename Controller>
void installStandaloneWindows(BrowserLaunchPickerCoordinator& coordinator, BrowserProduct product) {
  BrowserLaunchFamily& f = coordinator.family(product);
  readWindowClass<Controller>(f.standaloneCount, f.standaloneWindows, f.frontmostStandaloneWindow,
                              &Controller::openControllers);
  f.openStandaloneWindow = [](const QUrl& url, const std::optional<QRectF>& cascade) {
    Controller::openWindow(url, cascade);
  };
  BrowserLaunchPickerCoordinator* target = &coordinator;
  Controller::openAnotherWindowHandler() = [target, product] {
    target->present(product, BrowserLaunchIntent::pickAnotherStandaloneURL, target->openAnotherStandaloneWindow(product));
  };
}

}  // namespace

void installWebCaptureLaunchFamily(BrowserLaunchPickerCoordinator& coordinator) {
  BrowserLaunchFamily& f = coordinator.family(BrowserProduct::webCapture);
  readWindowClass<WebCaptureWindowController>(f.tabbedCount, f.tabbedWindows, f.frontmostTabbedWindow,
                                              &WebCaptureWindowController::controllers);
  f.showPrimaryWindow = [] { WebCaptureWindowController::showPrimaryWindow(); };
  f.openNewWindow = [] { WebCaptureWindowController::openNewWindow(); };
  f.presentFrontPicker = [] { presentWebCaptureFrontPicker(); };
  installStandaloneWindows<StandaloneWebCaptureWindowController>(coordinator, BrowserProduct::webCapture);
}

void installWebRecordingLaunchFamily(BrowserLaunchPickerCoordinator& coordinator) {
  BrowserLaunchFamily& f = coordinator.family(BrowserProduct::webRecording);
  readWindowClass<WebRecordingWindowController>(f.tabbedCount, f.tabbedWindows, f.frontmostTabbedWindow,
                                                &WebRecordingWindowController::controllers);
  f.showPrimaryWindow = [] { WebRecordingWindowController::showRecordingBrowser(); };
  f.openNewWindow = [] { WebRecordingWindowController::openWindow(false); };
  f.presentFrontPicker = [] { presentWebRecordingFrontPicker(); };
  installStandaloneWindows<StandaloneWebRecordingWindowController>(coordinator, BrowserProduct::webRecording);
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
