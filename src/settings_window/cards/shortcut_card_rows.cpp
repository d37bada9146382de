#include "settings_window/cards/shortcut_card_rows.h"

#include "hotkeys/hotkey_actions.h"
#include "hotkeys/hotkey_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "ui/windows/toolkit_host_capability.h"

namespace ShortcutCardRows {

namespace {

using C = SettingsPopoutCardID;

const QString kNotAssigned = QStringLiteral("not assigned");

bool isCameraRestrictedTarget(const QString& target) {
  static const QStringList restricted{QStringLiteral("webRecording"), QStringLiteral("active"),
                                      QStringLiteral("window"),       QStringLiteral("region"),
                                      QStringLiteral("multiWindow"),  QStringLiteral("multiRegion")};
  return restricted.contains(target);
}

ShortcutCardRow row(const char* title, const char* description, const char* action, const char* icon) {
  return {QString::fromUtf8(title), QString::fromUtf8(description), QString::fromLatin1(action),
          QString::fromLatin1(icon)};
}

QList<ShortcutCardRow> screenshotRows(const AppSettings& s, const HotkeyManager& hotkeys) {
  QList<ShortcutCardRow> rows{
      row("Selection Screenshot", "Capture selected area", "screenshot_selection", "rectangle.dashed"),
      row("Full Screen Screenshot", "Capture main display only", "screenshot_fullscreen", "rectangle.inset.filled"),
      {QStringLiteral("Window Screenshot"), windowDescription(hotkeys), QStringLiteral("screenshot_window"),
       QStringLiteral("rectangle.on.rectangle")}};
  if (s.displayMode() != QLatin1String("single"))
    rows << row("Focus Display Screenshot", "Choose a display to capture", "screenshot_current_display", "display");
  if (s.webCaptureNetworkEnabled())
    rows << row("Web Capture", "Open full-page web capture window", "web_capture", "globe")
         << row("New Web Capture Window", "Open another tabbed or standalone capture window",
                "web_capture_new_window", "macwindow.badge.plus");
  return rows;
}

QList<ShortcutCardRow> recordingRows(const AppSettings& s) {
  const QString engine = s.recordingEngine();
  QList<ShortcutCardRow> rows;
  if (engine == QLatin1String("cameracore")) {
    rows << row("Toggle CameraCore Recording",
                "When idle: opens the CameraCore capture window. When recording: stops and saves.",
                "recording_toggle", "record.circle");
  } else if (engine == QLatin1String("sc") && s.recordingTarget() == QLatin1String("webRecording")) {
    rows << row("Toggle Web Recording", "When idle: opens Recording Browser. When recording: stops and saves.",
                "recording_toggle", "record.circle")
         << row("New Recording Browser Window", "Open another tabbed or standalone recording window",
                "web_recording_new_window", "macwindow.badge.plus");
  } else if (isAppCoreAudioOnlyCapture(s)) {
    rows << row("Toggle Audio Capture",
                "When idle: opens the Audio Capture window. When recording: stops and saves.", "recording_toggle",
                "record.circle");
  } else {
    rows << row("Toggle Screen Recording", "Start/stop recording using selected engine", "recording_toggle",
                "record.circle");
    if (engine == QLatin1String("sc") || engine == QLatin1String("appcore"))
      rows << row("Pause/Resume Screen Recording",
                  "Pause or resume the active recording — paused time is excluded from the saved file",
                  "recording_pause_toggle", "pause.circle");
  }
  rows << row("Show Microphone Status",
              "Briefly shows microphone on or off. CameraCore follows the camera capture window.",
              "show_microphone_status", "mic");
  return rows;
}

QList<ShortcutCardRow> generalRows(const AppSettings& s, const HotkeyManager& hotkeys, bool hasParkedCards) {
  QList<ShortcutCardRow> rows{
      row("Cancel Selection", "Cancel any active selection mode (screenshot, window, multi-window, or region)",
          "cancel_selection", "xmark.circle.fill"),
      row("Open Settings", "Open this settings window", "show_settings", "gearshape"),
      row("Open Settings Sections",
          "Opens the Settings Sections list (full Settings tabs and settings slices). Works even when settings "
          "slices are hidden from the system tray and toolkit.",
          "show_settings_popout_launcher", "macwindow.on.rectangle")};
  if (s.showSettingsWindowsManagerOnSettingsSections())
    rows << row("Open Settings Windows",
                "Opens the Settings Windows list of open settings slices and related chrome windows.",
                "show_settings_windows_manager", "rectangle.on.rectangle");
  if (hasParkedCards)
    rows << row("Open Parked Settings Cards",
                "Opens Settings Windows to the Parked section. The shortcut is available only while at least one "
                "settings card is parked.",
                "show_parked_settings_cards", "rectangle.stack");
  rows << row("Open Quillora Tools",
              "Opens the Quillora Tools list (Media Studio, Magnifier, and Text to Speech). Works even when the hub "
              "is hidden from the system tray and toolkit.",
              "show_quillora_tools_launcher", "shippingbox")
       << row("Toggle Floating Toolkit Visibility",
              "Temporarily hide or show the on-screen toolbar without disabling it in App Behavior settings",
              "floating_toolkit_toggle", "square.grid.2x2")
       << ShortcutCardRow{QStringLiteral("Open Archive (Media Studio)"), archiveDescription(hotkeys),
                          QStringLiteral("show_archiver"), QStringLiteral("doc.zipper")};
  return rows;
}

QList<ShortcutCardRow> magnifierRows() {
  return {
      row("Toggle Magnifier",
          "Shows or hides the magnifier overlay. Use App Behavior → General → Quillora Tools → Magnifier on the "
          "toolkit to show or hide the floating-toolbar button.",
          "toggle_magnifier", "magnifyingglass.circle"),
      row("Open Magnifier Controls",
          "Opens the magnifier settings panel from a shortcut; the tray menu and the floating toolkit can also "
          "open it.",
          "show_magnifier_controls", "slider.horizontal.3"),
      row("Magnifier Zoom In", "Increases the magnifier zoom level.", "magnifier_zoom_in", "plus.magnifyingglass"),
      row("Magnifier Zoom Out", "Decreases the magnifier zoom level.", "magnifier_zoom_out",
          "minus.magnifyingglass"),
      row("Toggle Magnifier Focus Mode", "Dims or clears the area outside the magnifier.",
          "magnifier_toggle_focus_mode", "circle.dashed.inset.filled"),
      row("Toggle Magnifier Freeze",
          "Locks the magnifier lens in place while your cursor moves freely. Also available from Magnifier "
          "Controls.",
          "magnifier_toggle_freeze", "lock.fill")};
}

}  // namespace

const QList<SettingsPopoutCardID>& cards() {
  static const QList<SettingsPopoutCardID> all{C::screenshotShortcuts, C::multiDisplayCaptureHotkeys,
                                               C::recordingHotkeys,    C::cameraHotkeys,
                                               C::generalHotkeys,      C::magnifierHotkeys};
  return all;
}

bool isShortcutCard(SettingsPopoutCardID card) { return cards().contains(card); }

Frame frame(SettingsPopoutCardID card) {
  using namespace SystemColors;
  switch (card) {
    case C::screenshotShortcuts: return {QStringLiteral("Screenshot Shortcuts"), QStringLiteral("camera.fill"), blue()};
    case C::multiDisplayCaptureHotkeys:
      return {QStringLiteral("Multi-Display Capture"), QStringLiteral("display.2"), orange()};
    case C::recordingHotkeys:
      return {QStringLiteral("Recording Shortcuts"), QStringLiteral("record.circle.fill"), red()};
    case C::cameraHotkeys: return {QStringLiteral("Camera Shortcuts"), QStringLiteral("camera.fill"), green()};
    case C::generalHotkeys: return {QStringLiteral("General Shortcuts"), QStringLiteral("gearshape.fill"), indigo()};
    case C::magnifierHotkeys:
      return {QStringLiteral("Magnifier Shortcuts"), QStringLiteral("magnifyingglass.circle"), blue()};
    default: return {};
  }
}

Availability availability(SettingsPopoutCardID card, const AppSettings& s) {
  switch (card) {
    case C::multiDisplayCaptureHotkeys:
      if (s.displayMode() != QLatin1String("single")) return {};
      return {false, QStringLiteral("Multi-Display Capture shortcuts are available when display mode is not single "
                                    "display. Change display mode in All Settings.")};
    case C::recordingHotkeys:
      if (s.isScreenRecordingEnabled()) return {};
      return {false, QStringLiteral("Recording shortcuts are available when screen recording is enabled. Enable "
                                    "recording in All Settings.")};
    case C::cameraHotkeys: {
      const QString engine = s.recordingEngine();
      const bool restricted = isCameraRestrictedTarget(s.recordingTarget());
      const bool sc = engine == QLatin1String("sc");
      const bool appCore = engine == QLatin1String("appcore");
      if (!restricted && (sc || (appCore && !isAppCoreAudioOnlyCapture(s)))) return {};
      if (restricted && (sc || appCore))
        return {false, QStringLiteral("Camera shortcuts are unavailable for Active Display, Window, Multiple "
                                      "Windows, Region, and Web Recording targets. Choose a different target in "
                                      "Recording settings.")};
      return {false,
              QStringLiteral("Camera shortcuts are available for MobilityCore and AppCore. Switch engine in All "
                             "Settings.")};
    }
    case C::magnifierHotkeys:
      return {ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI), {}};
    default: return {};
  }
}

std::optional<QString> notice(SettingsPopoutCardID card, const AppSettings& s) {
  if (!s.showInformationNotes()) return std::nullopt;
  if (card == C::screenshotShortcuts)
    return QStringLiteral("Note: 'Full Screen Screenshot' only captures the main display. For multi-display setups, "
                          "use 'Focus Display Screenshot' instead.");
  if (card == C::multiDisplayCaptureHotkeys)
    return QStringLiteral("'Capture All Displays' uses our custom implementation for multi-display setups.");
  return std::nullopt;
}

QList<ShortcutCardRow> rows(SettingsPopoutCardID card, const AppSettings& s, const HotkeyManager& hotkeys,
                            bool hasParkedCards) {
  switch (card) {
    case C::screenshotShortcuts: return screenshotRows(s, hotkeys);
    case C::multiDisplayCaptureHotkeys: {
      ShortcutCardRow all = row("Capture All Displays", "Capture all connected displays simultaneously",
                                "capture_all_displays", "display.2");
      all.showInfo = true;
      all.infoText = QStringLiteral(
          "This feature uses our custom multi-display capture system. It creates individual images for each display "
          "with intelligent naming, regardless of display count, resolution, or arrangement.");
      return {all};
    }
    case C::recordingHotkeys: return recordingRows(s);
    case C::cameraHotkeys: return {row("Toggle Camera", "Turn camera PiP on/off", "camera_toggle", "video.fill")};
    case C::generalHotkeys: return generalRows(s, hotkeys, hasParkedCards);
    case C::magnifierHotkeys: return magnifierRows();
    default: return {};
  }
}

QString windowDescription(const HotkeyManager& hotkeys) {
  // The first part falls back to the factory shortcut; the companion comes from the saved table
  // alone, so a saved entry without a key shows the default and "not assigned".
  QString window = hotkeys.savedShortcutDisplayString(HotkeyActions::window).value_or(QString());
  if (window.isEmpty()) {
    const HotkeyConfig factory = HotkeyManager::defaultHotkeys().value(HotkeyActions::window);
    if (!factory.key.isEmpty()) window = factory.displayString();
  }
  if (window.isEmpty()) window = kNotAssigned;
  const QString companion = hotkeys.multiWindowCompanionShortcut().value_or(kNotAssigned);
  return QStringLiteral("One window (") + window + QStringLiteral(") or up to ") + QString::number(10) +
         QStringLiteral(" with ") + companion + QStringLiteral(" on the same shortcut");
}

QString archiveDescription(const HotkeyManager& hotkeys) {
  return QStringLiteral(
             "Opens Media Studio in Archive mode (create ZIP, 7-Zip, and TAR; extract ZIP, 7z, RAR, and TAR). The "
             "same window is brought forward if it is already open. Archive is not in the system tray dropdown; use "
             "Media Studio or this shortcut (") +
         hotkeys.savedShortcutDisplayString(QStringLiteral("show_archiver")).value_or(kNotAssigned) +
         QStringLiteral(").");
}

}  // namespace ShortcutCardRows
