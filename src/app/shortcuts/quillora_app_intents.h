#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppSettings;

// The actions Quillora offers to other programs. Almost all hand a hot-key action to the
// dispatcher, so the menu, the hot keys and these share one path; the two setting actions go
// through the settings' own rules. None opens a dialog; a refusal is a log line.
namespace QuilloraAppIntents {

struct ScreenshotMode {
  QString rawValue;
  QString displayName;
  QString hotkeyAction;
};
// selection, fullscreen, window, multiWindow, currentDisplay, allDisplays.
const QList<ScreenshotMode>& screenshotModes();
std::optional<ScreenshotMode> screenshotMode(const QString& rawValue);
// Stored engine values: "sc", "appcore", "cameracore".
const QStringList& engineRawValues();
// Stored target values: main, current, active, all, window, region, multiWindow, multiRegion,
// webRecording.
const QStringList& targetRawValues();

// What the actions reach; the application wires the real ones.
struct Targets {
  std::function<void(const QString& hotkeyAction)> executeAction;
  std::function<void()> activateApplication;
  std::function<void()> openArchive;
  std::function<bool()> magnifierAvailable;
  std::function<void()> showMagnifierControls;
};

void takeScreenshot(const ScreenshotMode& mode, const AppSettings& settings, const Targets& targets);
void setRecordingEngine(const QString& engine, AppSettings& settings);
// False (logged) when the engine and display setup do not offer the target: nothing changes.
bool setRecordingTarget(const QString& target, AppSettings& settings);
void openArchive(const Targets& targets);
// "toggle_magnifier", "magnifier_toggle_freeze", or the controls; nothing without the magnifier.
void toggleMagnifier(const Targets& targets);
void toggleMagnifierFreeze(const Targets& targets);
void openMagnifierControls(const Targets& targets);

// The six App Shortcuts as `quillora --action <name>` names, with the bus method each calls.
struct LaunchAction {
  QString name;
  QString method;
};
const QList<LaunchAction>& launchActions();
std::optional<LaunchAction> launchAction(const QString& name);

}  // namespace QuilloraAppIntents
