#pragma once

#include "web/browser/browser_window_directory.h"

#include <QImage>
#include <QList>
#include <optional>

class QWidget;
class StandaloneWebCaptureWindowController;
class StandaloneWebRecordingWindowController;
class WebCaptureWindowController;
class WebRecordingWindowController;

// What the bring-to-front picker lists for the web-capture family: "Tabbed windows (n)" then
// "Standalone windows (n)", each in window order, a section left out when it has no window.
// Only controllers that still have a window count (a minimised one does).
QList<BrowserWindowPickerSection> captureWindowPickerSections(
    const QList<WebCaptureWindowController*>& tabbed, const QList<StandaloneWebCaptureWindowController*>& standalone);

// What the bring-to-front picker lists for the web-recording family: "Tabbed windows (n)" then
// "Standalone windows (n)", each in window order, with the recording mark while a window records
// and the microphone mark when the microphone is recorded and the window has an audio tab.
QList<BrowserWindowPickerSection> recordingWindowPickerSections(
    const QList<WebRecordingWindowController*>& tabbed, const QList<StandaloneWebRecordingWindowController*>& standalone,
    bool recordMicrophone);
// The card of the standalone recording window at `position` (from 0) among the listed ones.
BrowserWindowFrontPickerItem standaloneRecordingPickerItem(StandaloneWebRecordingWindowController* controller,
                                                           qsizetype position, bool recordMicrophone);
BrowserWindowRecord webRecordingBrowserWindowRecord(WebRecordingWindowController* controller);

// A tabbed capture window as the picker rows describe it; its snapshot and bring-forward hold
// the controller weakly.
BrowserWindowRecord webCaptureBrowserWindowRecord(WebCaptureWindowController* controller);

// A snapshot of the window's content as it is now; none without a window, or when it is 1 pixel
// or less in either direction.
std::optional<QImage> windowSnapshotImage(QWidget* window);

// Shows the picker of the open web-capture windows ("Bring Capture Window to Front").
void presentWebCaptureFrontPicker();
// Shows the picker of the open recording windows ("Bring Browser Window to Front").
void presentWebRecordingFrontPicker();
