#pragma once

#include <array>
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

}  // namespace LaunchActionNames
