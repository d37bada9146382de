#include "hotkeys/hotkey_actions.h"

namespace {

struct ActionRow {
  const char* id;
  const char* name;
};

constexpr ActionRow kActions[] = {
    {"screenshot_selection", "Selection Screenshot"},
    {"screenshot_fullscreen", "Full Screen Screenshot"},
    {"screenshot_window", "Window Screenshot"},
    {"screenshot_multi_window", "Multi-Window Screenshot"},
    {"screenshot_current_display", "Focus Display Screenshot"},
    {"capture_all_displays", "Capture All Displays"},
    {"web_capture", "Web Capture"},
    {"web_capture_new_window", "New Web Capture Window"},
    {"web_recording_new_window", "New Recording Browser Window"},
    {"recording_toggle", "Toggle Screen Recording"},
    {"recording_pause_toggle", "Pause/Resume Screen Recording"},
    {"show_microphone_status", "Show Microphone Status"},
    {"camera_toggle", "Toggle Camera"},
    {"show_settings", "Open Settings"},
    {"cancel_selection", "Cancel Selection"},
    {"floating_toolkit_toggle", "Toggle Floating Toolkit Visibility"},
    {"show_archiver", "Open Archive (Media Studio)"},
    {"toggle_magnifier", "Toggle Magnifier"},
    {"show_magnifier_controls", "Open Magnifier Controls"},
    {"magnifier_zoom_in", "Magnifier Zoom In"},
    {"magnifier_zoom_out", "Magnifier Zoom Out"},
    {"magnifier_toggle_focus_mode", "Toggle Magnifier Focus Mode"},
    {"magnifier_toggle_freeze", "Toggle Magnifier Freeze"},
    {"show_settings_popout_launcher", "Open Settings Sections"},
    {"show_settings_windows_manager", "Open Settings Windows"},
    {"show_parked_settings_cards", "Open Parked Settings Cards"},
    {"show_quillora_tools_launcher", "Open Quillora Tools"},
};

}  // namespace

namespace HotkeyActions {

const QStringList& all() {
  static const QStringList ids = [] {
    QStringList out;
    for (const auto& row : kActions) out.append(QString::fromLatin1(row.id));
    return out;
  }();
  return ids;
}

QString displayName(const QString& action) {
  for (const auto& row : kActions)
    if (action == QLatin1String(row.id)) return QString::fromLatin1(row.name);
  return {};
}

QString launcherCommand(const QString& action) {
  return QStringLiteral("quillora-action ") + QString(action).replace(QLatin1Char('_'), QLatin1Char('-'));
}

const QStringList& retired() {
  static const QStringList ids{QStringLiteral("show_video_converter"), QStringLiteral("show_audio_converter"),
                               QStringLiteral("screenshot_scrolling")};
  return ids;
}

std::optional<HotkeyConfig> multiWindowCompanion(const HotkeyConfig& window) {
  if (window.modifiers.isEmpty() || !hotKeyKey(window.key)) return std::nullopt;
  HotkeyConfig companion{window.key, window.modifiers, multiWindow, displayName(multiWindow)};
  if (!companion.modifiers.contains(QLatin1String("option"))) companion.modifiers.append(QStringLiteral("option"));
  return companion;
}

const QStringList& screenshotActions() {
  static const QStringList ids{QStringLiteral("screenshot_selection"), QStringLiteral("screenshot_fullscreen"),
                               QStringLiteral("screenshot_window"), QStringLiteral("screenshot_multi_window"),
                               QStringLiteral("screenshot_current_display"),
                               QStringLiteral("capture_all_displays")};
  return ids;
}

}  // namespace HotkeyActions
