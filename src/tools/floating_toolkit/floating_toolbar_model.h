#pragma once

#include <QList>
#include <QPair>
#include <QString>

class AppSettings;
struct FloatingToolkitDoors;

// What the floating toolkit's bar shows and does, read from the settings on each call (the bar
// keeps no state of its own). Interface thread.
namespace FloatingToolbarModel {

enum class Item {
  screenshotMenu,
  recordButton,
  divider,
  engineMenu,
  targetMenu,
  audioOnlyLabel,
  allDisplaysAudioMenu,
  appearanceButton,
  saveLocationButton,
  archiveButton,
  magnifierButton,
  textToSpeechMenu,
  guideButton,
  settingsButton,
  toolsHubButton,
  settingsSectionsButton,
  collapseButton,
};

// The bar from left to right.
QList<Item> items(const AppSettings& settings);

// A recording runs and screenshots during recording are off.
bool isScreenshotBlocked(const AppSettings& settings, bool isRecording);
// The screen engine with the web-recording target and its networking on.
bool isWebRecordingTarget(const AppSettings& settings);

struct ScreenshotItem {
  QString title;
  QString symbol;
  QString actionID;  // empty for "Web Capture"
  bool enabled = true;
  bool dividerBefore = false;
};
QList<ScreenshotItem> screenshotItems(const AppSettings& settings, bool isRecording);
constexpr double kBlockedScreenshotMenuOpacity = 0.4;

// "MobilityCore", "AppCore", "CameraCore", or the stored value itself.
QString engineDisplayName(const QString& engine);
// The engine menu's (value, title) pairs.
QList<QPair<QString, QString>> engineChoices();
// The targets the current settings allow, (key, label) in catalogue order.
QList<QPair<QString, QString>> allowedTargets(const AppSettings& settings);
// The label of the stored target, or the stored value when no allowed target has it.
QString currentTargetLabel(const AppSettings& settings);
QString targetAccessibilityLabel(const AppSettings& settings);
// After an engine or display-mode change: a stored target the settings no longer allow becomes
// the first allowed one ("main" when none is).
void ensureRecordingTargetAllowed(AppSettings& settings);

// The record button.
QString recordAccessibilityLabel(const AppSettings& settings, bool isRecording);
void performRecordAction(const AppSettings& settings, const FloatingToolkitDoors& doors);
// The Web Capture item: brings an open web-capture window forward, else opens the browser.
void performWebCapture(const FloatingToolkitDoors& doors);

}  // namespace FloatingToolbarModel
