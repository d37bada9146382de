#pragma once

#include "capture/screenshot/display_capture_engine.h"

#include <QObject>
#include <functional>


// The all-displays screenshot: every connected display at the same moment, one file each, then
// one report. Two doors (the menu and the hot key) differ only in their log lines and in the
// second look for displays. Main thread.
class AllDisplaysCapture : public QObject {
  Q_OBJECT
 public:
  struct Environment {
    std::function<void()> refreshDisplays;
    std::function<QList<DisplayInfo>()> orderedDisplays;
    std::function<bool()> showInformationNotes;
    std::function<ImageFormat()> currentFormat;
  };

  static AllDisplaysCapture& shared();
  AllDisplaysCapture(ScreenshotManager& screenshots, DisplayCaptureEngine& engine, Environment environment,
                     QObject* parent = nullptr);

  void captureAllDisplaysFromMenu();    // "MENU"
  void captureAllDisplaysFromHotkey();  // "HOTKEY"
  // Step B onwards for the hot-key dispatcher, which has already found the displays (capture order).
  void captureDisplaysFromHotkey(const QList<quint32>& displayIDs);

 private:
  void start(const QList<DisplayInfo>& displays, const QString& door);
  // `inProgress` is held until the report (record and notice) is done.
  void handleAllDisplaysCaptureResult(const DisplayCaptureResult& result, const QList<DisplayInfo>& displays,
                                      const QString& door, const ScreenshotManager::StillInProgress& inProgress);
  void saveAllDisplaysCapture(const DisplayCaptureResult& result, const QList<DisplayInfo>& displays,
                              const QString& door, const ScreenshotManager::StillInProgress& inProgress);
  void reportAllDisplaysSave(const MultiDisplayImageSaveOutcome& outcome, const QList<DisplayInfo>& failedCaptures,
                             const QList<DisplayInfo>& displays, const QString& door);
  void notifyInformation(const QString& title, const QString& body);

  ScreenshotManager& m_screenshots;
  DisplayCaptureEngine& m_engine;
  Environment m_env;
};
