#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The launcher's App Shortcuts as `quillora --action <name>` names, the bus method each calls, and
// where the running copy answers. Plain data: the lean launcher (src/launcher) reads it without
// the toolkit, the application through QuilloraAppIntents and its bus service.
namespace LaunchActionNames {

inline constexpr std::string_view busService = "com.orbitalquarry.Quillora";
inline constexpr std::string_view busObjectPath = "/com/orbitalquarry/Quillora/Actions";
inline constexpr std::string_view busInterface = "com.orbitalquarry.Quillora.Actions";

struct Entry {
  std::string_view name;
  std::string_view method;
};

// The desktop file's actions.
inline constexpr std::array<Entry, 6> all{{
    {"take-screenshot", "TakeScreenshot"},
    {"toggle-recording", "ToggleRecording"},
    {"open-archive", "OpenArchive"},
    {"open-magnifier-controls", "OpenMagnifierControls"},
    {"toggle-magnifier", "ToggleMagnifier"},
    {"toggle-magnifier-freeze", "ToggleMagnifierFreeze"},
}};

// The launcher's screenshot shortcut takes this mode; the other methods take no argument.
inline constexpr std::string_view screenshotMethod = "TakeScreenshot";
inline constexpr std::string_view screenshotMode = "fullscreen";

// Every hot-key action also has a name, its identifier with '-' for '_' ("screenshot-selection"),
// run through this method with the identifier as its argument: what a user binds in the desktop's
// own keyboard settings where the desktop gives applications no global shortcuts. The list is the
// hot-key dispatcher's (HotkeyActions::all(), which a test holds it to).
inline constexpr std::string_view hotkeyMethod = "RunHotkeyAction";
inline constexpr std::array<std::string_view, 27> hotkeyActions{{
    "screenshot_selection",       "screenshot_fullscreen",       "screenshot_window",
    "screenshot_multi_window",    "screenshot_current_display",  "capture_all_displays",
    "web_capture",                "web_capture_new_window",      "web_recording_new_window",
    "recording_toggle",           "recording_pause_toggle",      "show_microphone_status",
    "camera_toggle",              "show_settings",               "cancel_selection",
    "floating_toolkit_toggle",    "show_archiver",               "toggle_magnifier",
    "show_magnifier_controls",    "magnifier_zoom_in",           "magnifier_zoom_out",
    "magnifier_toggle_focus_mode", "magnifier_toggle_freeze",    "show_settings_popout_launcher",
    "show_settings_windows_manager", "show_parked_settings_cards", "show_quillora_tools_launcher",
}};

// The launcher name of a hot-key action.
inline std::string hotkeyName(std::string_view action) {
  std::string name(action);
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

// The hot-key action a launcher name stands for, if it is one.
inline std::optional<std::string_view> hotkeyActionNamed(std::string_view name) {
  for (std::string_view action : hotkeyActions)
    if (hotkeyName(action) == name) return action;
  return std::nullopt;
}

}  // namespace LaunchActionNames
