#include "app/shortcuts/quillora_app_intents.h"

#include "launcher/launch_action_names.h"
#include "guide/panels/options/screenshot_capture_guide_option.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

namespace QuilloraAppIntents {

const QList<ScreenshotMode>& screenshotModes() {
  static const QList<ScreenshotMode> modes{
      {QStringLiteral("selection"), QStringLiteral("Selection"), QStringLiteral("screenshot_selection")},
      {QStringLiteral("fullscreen"), QStringLiteral("Full Screen"), QStringLiteral("screenshot_fullscreen")},
      {QStringLiteral("window"), QStringLiteral("Window"), QStringLiteral("screenshot_window")},
      {QStringLiteral("multiWindow"), QStringLiteral("Multi-Window"), QStringLiteral("screenshot_multi_window")},
      {QStringLiteral("currentDisplay"), QStringLiteral("Focus Display Screenshot"),
       QStringLiteral("screenshot_current_display")},
      {QStringLiteral("allDisplays"), QStringLiteral("All Displays"), QStringLiteral("capture_all_displays")},
  };
  return modes;
}

std::optional<ScreenshotMode> screenshotMode(const QString& rawValue) {
  for (const ScreenshotMode& mode : screenshotModes())
    if (mode.rawValue == rawValue) return mode;
  return std::nullopt;
}

const QStringList& engineRawValues() {
  static const QStringList values{QStringLiteral("sc"), QStringLiteral("appcore"), QStringLiteral("cameracore")};
  return values;
}

const QStringList& targetRawValues() {
  static const QStringList values{QStringLiteral("main"),   QStringLiteral("current"),     QStringLiteral("active"),
                                  QStringLiteral("all"),    QStringLiteral("window"),      QStringLiteral("region"),
                                  QStringLiteral("multiWindow"), QStringLiteral("multiRegion"),
                                  QStringLiteral("webRecording")};
  return values;
}

void takeScreenshot(const ScreenshotMode& mode, const AppSettings& settings, const Targets& targets) {
  const QString displayMode = settings.displayMode();
  const std::optional<QuilloraScreenshotMode> captureType = QuilloraScreenshotModes::fromRawValue(mode.rawValue);
  if (!captureType || !ScreenshotCaptureGuideOptions::isAvailable(*captureType, displayMode)) {
    qlog(QStringLiteral("🚫 QuilloraScreenshotIntent: mode ") + mode.rawValue +
         QStringLiteral(" unavailable for display mode ") + displayMode);
    return;
  }
  if (targets.executeAction) targets.executeAction(mode.hotkeyAction);
}

void setRecordingEngine(const QString& engine, AppSettings& settings) { settings.setRecordingEngine(engine); }

bool setRecordingTarget(const QString& target, AppSettings& settings) {
  if (!settings.allowedTargetsForSettings().contains(target)) {
    qlog(QStringLiteral("🚫 QuilloraSetTargetIntent: target ") + target + QStringLiteral(" unavailable (engine=") +
         settings.recordingEngine() + QStringLiteral(", displayMode=") + settings.displayMode() + QLatin1Char(')'));
    return false;
  }
  settings.setRecordingTarget(target);
  return true;
}

void openArchive(const Targets& targets) {
  if (targets.activateApplication) targets.activateApplication();
  if (targets.openArchive) targets.openArchive();
}

namespace {
bool magnifierHosted(const Targets& targets) { return targets.magnifierAvailable && targets.magnifierAvailable(); }
}  // namespace

void toggleMagnifier(const Targets& targets) {
  if (magnifierHosted(targets) && targets.executeAction) targets.executeAction(QStringLiteral("toggle_magnifier"));
}

void toggleMagnifierFreeze(const Targets& targets) {
  if (magnifierHosted(targets) && targets.executeAction)
    targets.executeAction(QStringLiteral("magnifier_toggle_freeze"));
}

void openMagnifierControls(const Targets& targets) {
  if (magnifierHosted(targets) && targets.showMagnifierControls) targets.showMagnifierControls();
}

const QList<LaunchAction>& launchActions() {
  static const QList<LaunchAction> actions = [] {
    QList<LaunchAction> list;
    for (const LaunchActionNames::Entry& entry : LaunchActionNames::all)
      list.append({QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())),
                   QString::fromLatin1(entry.method.data(), qsizetype(entry.method.size()))});
    return list;
  }();
  return actions;
}

std::optional<LaunchAction> launchAction(const QString& name) {
  for (const LaunchAction& action : launchActions())
    if (action.name == name) return action;
  const QByteArray latin = name.toLatin1();
  if (const auto hotkey = LaunchActionNames::hotkeyActionNamed(std::string_view(latin.constData(), size_t(latin.size()))))
    return LaunchAction{name, QString::fromLatin1(LaunchActionNames::hotkeyMethod.data(), qsizetype(LaunchActionNames::hotkeyMethod.size())),
                        QString::fromLatin1(hotkey->data(), qsizetype(hotkey->size()))};
  return std::nullopt;
}

QStringList launchActionNames() {
  QStringList names;
  for (const LaunchAction& action : launchActions()) names << action.name;
  // A hot-key name the desktop file's actions already use is listed once.
  for (std::string_view action : LaunchActionNames::hotkeyActions)
    if (const QString name = QString::fromStdString(LaunchActionNames::hotkeyName(action)); !names.contains(name)) names << name;
  return names;
}

}  // namespace QuilloraAppIntents
