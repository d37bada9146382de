#include "hotkeys/quick_actions_launcher.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/scheduler.h"

namespace QuickActionsLauncher {

namespace {

struct SectionRow {
  QuickActionsSection section;
  const char* name;
};

constexpr SectionRow kSections[] = {
    {QuickActionsSection::screenshot, "Screenshot"}, {QuickActionsSection::multiDisplay, "Multi-Display"},
    {QuickActionsSection::recording, "Recording"},   {QuickActionsSection::camera, "Camera"},
    {QuickActionsSection::general, "General"},       {QuickActionsSection::tools, "Tools"},
};

QuickActionsSection sectionOf(const HotkeysTabSearchEntry& entry) {
  if (toolsActionIDs().contains(entry.action)) return QuickActionsSection::tools;
  if (entry.cardTitle == QLatin1String("Screenshot Shortcuts")) return QuickActionsSection::screenshot;
  if (entry.cardTitle == QLatin1String("Multi-Display Capture")) return QuickActionsSection::multiDisplay;
  if (entry.cardTitle == QLatin1String("Recording Shortcuts")) return QuickActionsSection::recording;
  if (entry.cardTitle == QLatin1String("Camera Shortcuts")) return QuickActionsSection::camera;
  return QuickActionsSection::general;
}

}  // namespace

QString sectionName(QuickActionsSection section) {
  for (const auto& s : kSections)
    if (s.section == section) return QString::fromLatin1(s.name);
  return {};
}

std::optional<QuickActionsSection> sectionNamed(const QString& name) {
  for (const auto& s : kSections)
    if (name == QLatin1String(s.name)) return s.section;
  return std::nullopt;
}

const QStringList& hiddenActionIDs() {
  static const QStringList ids{"show_settings", "floating_toolkit_toggle", "show_settings_popout_launcher",
                               "show_settings_windows_manager", "show_quillora_tools_launcher"};
  return ids;
}

const QStringList& toolsActionIDs() {
  static const QStringList ids{"show_archiver",      "toggle_magnifier",           "show_magnifier_controls",
                               "magnifier_zoom_in",  "magnifier_zoom_out",         "magnifier_toggle_focus_mode",
                               "magnifier_toggle_freeze"};
  return ids;
}

const QStringList& screenshotActionIDs() {
  static const QStringList ids{"screenshot_selection",       "screenshot_fullscreen", "screenshot_window",
                               "screenshot_current_display", "web_capture",           "web_capture_new_window"};
  return ids;
}

const QStringList& dismissBeforeRunActionIDs() {
  static const QStringList ids{"screenshot_selection", "screenshot_window", "screenshot_multi_window",
                               "screenshot_current_display", "capture_all_displays"};
  return ids;
}

QuickActionsSectionList sections(const HotkeySettings& settings) {
  QuickActionsSectionList out;
  for (const auto& s : kSections) out.append({s.section, {}});
  for (const auto& entry : HotkeysTabSearchIndex::entries(settings)) {
    if (hiddenActionIDs().contains(entry.action)) continue;
    out[int(sectionOf(entry))].second.append(entry);
  }
  out.removeIf([](const auto& section) { return section.second.isEmpty(); });
  return out;
}

QString rowTitle(const HotkeysTabSearchEntry& entry, const HotkeySettings& settings, bool recording) {
  if (entry.action != QLatin1String("recording_toggle") || !recording) return entry.title;
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("cameracore")) return QStringLiteral("Stop CameraCore Recording");
  if (engine == QLatin1String("sc") && settings.recordingTarget() == QLatin1String("webRecording"))
    return QStringLiteral("Stop Web Recording");
  if (settings.isAppCoreAudioOnlyCapture()) return QStringLiteral("Stop Audio Capture");
  return QStringLiteral("Stop Screen Recording");
}

QString symbolName(const QString& action, bool recording) {
  if (action == QLatin1String("recording_toggle"))
    return recording ? QStringLiteral("stop.circle.fill") : QStringLiteral("record.circle");
  static const QHash<QString, QString> symbols{
      {"screenshot_selection", "rectangle.dashed"},
      {"screenshot_fullscreen", "rectangle.inset.filled"},
      {"screenshot_window", "macwindow"},
      {"screenshot_current_display", "display"},
      {"web_capture", "globe"},
      {"web_capture_new_window", "macwindow.badge.plus"},
      {"capture_all_displays", "display.2"},
      {"recording_pause_toggle", "bolt.circle"},
      {"show_microphone_status", "mic"},
      {"web_recording_new_window", "macwindow.badge.plus"},
      {"camera_toggle", "video.fill"},
      {"cancel_selection", "xmark.circle.fill"},
      {"show_parked_settings_cards", "bolt.circle"},
      {"show_archiver", "doc.zipper"},
      {"toggle_magnifier", "magnifyingglass.circle"},
      {"show_magnifier_controls", "slider.horizontal.3"},
      {"magnifier_zoom_in", "plus.magnifyingglass"},
      {"magnifier_zoom_out", "minus.magnifyingglass"},
      {"magnifier_toggle_focus_mode", "scope"},
      {"magnifier_toggle_freeze", "lock.fill"},
  };
  return symbols.value(action, QStringLiteral("bolt.circle"));
}

QString shortcutText(const HotkeyManager& manager, const QString& action) {
  const QString shown = manager.shortcutDisplayString(action);
  return shown.isEmpty() ? QStringLiteral("No shortcut assigned") : shown;
}

bool isBlocked(const QString& action, const HotkeyManager& manager) {
  return (screenshotActionIDs().contains(action) || action == QLatin1String("capture_all_displays")) &&
         manager.isScreenshotBlocked();
}

void runAction(const QString& action, HotkeyManager& manager, Scheduler& scheduler,
               const std::function<void()>& dismissWindows) {
  if (!dismissBeforeRunActionIDs().contains(action)) {
    manager.executeAction(action);
    return;
  }
  if (dismissWindows) dismissWindows();
  scheduler.after(120, [&manager, action] { manager.executeAction(action); }, &manager);
}

}  // namespace QuickActionsLauncher
