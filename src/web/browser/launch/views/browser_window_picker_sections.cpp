#include "web/browser/launch/views/browser_window_picker_sections.h"

#include "web/browser/browser_picker_rows.h"
#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/browser/launch/views/standalone_web_recording_window_controller.h"
#include "web/browser/views/browser_window_front_picker_panel.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"
#include "settings/store/app_settings.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/recording/web_recording_view_model.h"
#include "web/recording/web_recording_window_controller.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

template <typename Controller>
QList<Controller*> present(const QList<Controller*>& controllers) {
  QList<Controller*> kept;
  for (Controller* controller : controllers)
    if (controller && controller->window()) kept << controller;
  return kept;
}

// A standalone window's card: its id, "Standalone <n>", and a snapshot and bring-forward that
// hold the controller weakly.
template <typename Controller>
BrowserWindowFrontPickerItem standalonePickerItem(Controller* controller, qsizetype position) {
  BrowserWindowFrontPickerItem item;
  item.id = controller->configuration().windowID;
  item.title = QStringLiteral("Standalone %1").arg(position + 1);
  QPointer<Controller> weak(controller);
  item.thumbnailProvider = [weak]() -> std::optional<QImage> {
    return weak ? windowSnapshotImage(weak->window()) : std::nullopt;
  };
  item.bringToFront = [weak] {
    if (weak) bringBrowserWindowForward(weak->window());
  };
  return item;
}

BrowserWindowFrontPickerItem standaloneCapturePickerItem(StandaloneWebCaptureWindowController* controller,
                                                         qsizetype position) {
  BrowserWindowFrontPickerItem item = standalonePickerItem(controller, position);
  const StandaloneWebCaptureViewModel& model = controller->viewModel();
  const std::optional<WebCaptureNavigationState> state = model.engine().navigationState(model.tabID());
  item.subtitle = state && !state->url.isEmpty() ? state->url.toString(QUrl::FullyEncoded)
                                                 : QStringLiteral("No URL loaded");
  return item;
}

// "Standalone windows (n)" with a card per window; none without windows.
template <typename Controller, typename MakeItem>
std::optional<BrowserWindowPickerSection> standaloneSection(const QList<Controller*>& controllers, MakeItem makeItem) {
  const QList<Controller*> windows = present(controllers);
  if (windows.isEmpty()) return std::nullopt;
  BrowserWindowPickerSection section{BrowserWindowKind::standalone,
                                     QStringLiteral("Standalone windows (%1)").arg(windows.size()), {}};
  for (qsizetype i = 0; i < windows.size(); ++i) section.items << makeItem(windows.at(i), i);
  return section;
}

}  // namespace

std::optional<QImage> windowSnapshotImage(QWidget* window) {
  if (!window) return std::nullopt;
  if (window->width() <= 1 || window->height() <= 1) return std::nullopt;
  const QImage image = window->grab().toImage();
  if (image.isNull()) return std::nullopt;
  return image;
}

BrowserWindowRecord webCaptureBrowserWindowRecord(WebCaptureWindowController* controller) {
  BrowserWindowRecord record;
  record.windowID = controller->configuration().windowID;
  const WebCaptureViewModel& model = controller->viewModel();
  for (const WebCaptureTab& tab : model.tabs()) record.tabs << BrowserTabRecord{tab.id, tab.url, tab.title, tab.isCapturing};
  record.activeTabID = model.activeTabID();
  QPointer<WebCaptureWindowController> weak(controller);
  record.thumbnail = [weak]() -> std::optional<QImage> {
    return weak ? windowSnapshotImage(weak->window()) : std::nullopt;
  };
  record.bringToFront = [weak] {
    if (weak) bringBrowserWindowForward(weak->window());
  };
  return record;
}

QList<BrowserWindowPickerSection> captureWindowPickerSections(
    const QList<WebCaptureWindowController*>& tabbed, const QList<StandaloneWebCaptureWindowController*>& standalone) {
  QList<BrowserWindowPickerSection> sections;
  const QList<WebCaptureWindowController*> tabbedWindows = present(tabbed);
  if (!tabbedWindows.isEmpty()) {
    QList<BrowserWindowRecord> records;
    for (WebCaptureWindowController* controller : tabbedWindows) records << webCaptureBrowserWindowRecord(controller);
    sections << BrowserWindowPickerSection{BrowserWindowKind::tabbed,
                                           QStringLiteral("Tabbed windows (%1)").arg(tabbedWindows.size()),
                                           BrowserPickerRows::captureBrowserPickerItems(records)};
  }
  if (auto section = standaloneSection(standalone, standaloneCapturePickerItem)) sections << *section;
  return sections;
}

BrowserWindowRecord webRecordingBrowserWindowRecord(WebRecordingWindowController* controller) {
  BrowserWindowRecord record;
  record.windowID = controller->windowID();
  const WebRecordingViewModel& model = controller->model();
  for (const WebRecordingTab& tab : model.tabs()) record.tabs << BrowserTabRecord{tab.id, tab.url.value_or(QUrl()), tab.title, false};
  record.activeTabID = model.activeTabID();
  record.audioTabID = model.audioTabID();
  record.hasActiveRecording = model.hasActiveRecording();
  QPointer<WebRecordingWindowController> weak(controller);
  record.thumbnail = [weak]() -> std::optional<QImage> {
    return weak ? windowSnapshotImage(weak->window()) : std::nullopt;
  };
  record.bringToFront = [weak] {
    if (weak) bringBrowserWindowForward(weak->window());
  };
  return record;
}

BrowserWindowFrontPickerItem standaloneRecordingPickerItem(StandaloneWebRecordingWindowController* controller,
                                                           qsizetype position, bool recordMicrophone) {
  BrowserWindowFrontPickerItem item = standalonePickerItem(controller, position);
  const WebRecordingViewModel& model = controller->model();
  item.subtitle = model.currentPageLabel();
  item.isRecording = model.hasActiveRecording();
  item.hasMicrophoneAudio = recordMicrophone && model.audioTabID().has_value();
  return item;
}

QList<BrowserWindowPickerSection> recordingWindowPickerSections(
    const QList<WebRecordingWindowController*>& tabbed, const QList<StandaloneWebRecordingWindowController*>& standalone,
    bool recordMicrophone) {
  QList<BrowserWindowPickerSection> sections;
  const QList<WebRecordingWindowController*> tabbedWindows = present(tabbed);
  if (!tabbedWindows.isEmpty()) {
    QList<BrowserWindowRecord> records;
    for (WebRecordingWindowController* controller : tabbedWindows) records << webRecordingBrowserWindowRecord(controller);
    sections << BrowserWindowPickerSection{BrowserWindowKind::tabbed,
                                           QStringLiteral("Tabbed windows (%1)").arg(tabbedWindows.size()),
                                           BrowserPickerRows::recordingBrowserPickerItems(records, recordMicrophone)};
  }
  const auto makeItem = [recordMicrophone](StandaloneWebRecordingWindowController* controller, qsizetype position) {
    return standaloneRecordingPickerItem(controller, position, recordMicrophone);
  };
  if (auto section = standaloneSection(standalone, makeItem)) sections << *section;
  return sections;
}

void presentWebRecordingFrontPicker() {
  BrowserWindowFrontPickerPanelController::shared().present(
      QStringLiteral("Bring Browser Window to Front"),
      recordingWindowPickerSections(WebRecordingWindowController::controllers(),
                                    StandaloneWebRecordingWindowController::openControllers(),
                                    AppSettings::shared().recordMicrophone()));
}

void presentWebCaptureFrontPicker() {
  BrowserWindowFrontPickerPanelController::shared().present(
      QStringLiteral("Bring Capture Window to Front"),
      captureWindowPickerSections(WebCaptureWindowController::controllers(),
                                  StandaloneWebCaptureWindowController::openControllers()));
}
