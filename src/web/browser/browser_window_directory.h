#pragma once

#include "platform/foundation/service_slot.h"
#include "web/browser/browser_kinds.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

// One row of the bring-to-front picker of browser windows.
struct BrowserWindowFrontPickerItem {
  QUuid id;
  QString title;
  QString subtitle;
  bool isRecording = false;
  bool hasMicrophoneAudio = false;
  std::function<std::optional<QImage>()> thumbnailProvider;
  std::function<void()> bringToFront;
};

// One group of the bring-to-front picker: the tabbed or the standalone windows of a family.
struct BrowserWindowPickerSection {
  BrowserWindowKind id = BrowserWindowKind::tabbed;
  QString title;
  QList<BrowserWindowFrontPickerItem> items;
};

// What a browser window tells the picker about one of its tabs.
struct BrowserTabRecord {
  QUuid id;
  QUrl url;
  QString title;
  bool isCapturing = false;  // web-capture tabs only
};

// A plain description of one open browser window, as its controller gives it. The two functions
// hold the controller weakly: they do nothing (or give nothing) once the window is gone.
struct BrowserWindowRecord {
  QUuid windowID;
  QList<BrowserTabRecord> tabs;
  std::optional<QUuid> activeTabID;
  std::optional<QUuid> audioTabID;  // recording browsers: the tab whose sound is recorded
  bool hasActiveRecording = false;  // recording browsers: a tab is starting, recording, paused or stopping
  std::function<std::optional<QImage>()> thumbnail;
  std::function<void()> bringToFront;
};

// The web-capture and web-recording browser windows (tabbed and standalone) as the status menu
// and its commands see them. The browser subsystem implements and installs it; while nothing is
// installed no browser window is open and the commands have nothing to bring forward.
class BrowserWindowDirectory : public ServiceSlot<BrowserWindowDirectory> {
 public:
  virtual ~BrowserWindowDirectory() = default;

  // Open windows with a window, tabbed followed by standalone.
  virtual int openWebCaptureWindowCount() const = 0;
  virtual int openWebRecordingWindowCount() const = 0;
  virtual bool canOpenAnotherWebCaptureWindow() const = 0;
  // Exactly one web-capture window, shown, frontmost among ours, and the application active.
  virtual bool isSoleWebCaptureWindowFrontmost() const = 0;
  // The same two questions for the recording browsers (tabbed and standalone).
  virtual bool canOpenAnotherWebRecordingWindow() const { return false; }
  virtual bool isSoleWebRecordingWindowFrontmost() const { return false; }

  virtual void openWebCapture() = 0;
  virtual void openNewWebCaptureWindow() = 0;
  virtual void bringCaptureBrowserToFront() = 0;
  virtual void bringRecordingBrowserToFront() = 0;
};
