#include "hotkeys/hotkeys_tab_search_index.h"

#include "hotkeys/hotkey_action_targets.h"
#include "recording/manager/recording_target_catalog.h"

namespace HotkeysTabSearchIndex {

QList<HotkeysTabSearchEntry> entries(const HotkeySettings& s) {
  const QString engine = s.recordingEngine();
  const QString target = s.recordingTarget();
  const bool multiDisplay = s.displayMode() != QLatin1String("single");
  const bool web = s.webCaptureNetworkEnabled();
  const bool recording = s.isScreenRecordingEnabled();
  const bool audioOnly = s.isAppCoreAudioOnlyCapture();
  const bool webTarget = target == QLatin1String("webRecording");
  const bool sc = engine == QLatin1String("sc");
  const bool appCore = engine == QLatin1String("appcore");

  QString recordingTitle = QStringLiteral("Toggle Screen Recording");
  if (engine == QLatin1String("cameracore"))
    recordingTitle = QStringLiteral("Toggle CameraCore Recording");
  else if (sc && webTarget)
    recordingTitle = QStringLiteral("Toggle Web Recording");
  else if (audioOnly)
    recordingTitle = QStringLiteral("Toggle Audio Capture");

  const bool cameraShown = (sc || (appCore && !audioOnly)) && !RecordingTargetCatalog::isSelectionTarget(target);

  struct Row {
    const char* action;
    QString title;
    const char* card;
    bool shown;
  };
  const Row rows[] = {
      {"screenshot_selection", QStringLiteral("Selection Screenshot"), "Screenshot Shortcuts", true},
      {"screenshot_fullscreen", QStringLiteral("Full Screen Screenshot"), "Screenshot Shortcuts", true},
      {"screenshot_window", QStringLiteral("Window Screenshot"), "Screenshot Shortcuts", true},
      {"screenshot_current_display", QStringLiteral("Focus Display Screenshot"), "Screenshot Shortcuts", multiDisplay},
      {"web_capture", QStringLiteral("Web Capture"), "Screenshot Shortcuts", web},
      {"web_capture_new_window", QStringLiteral("New Web Capture Window"), "Screenshot Shortcuts", web},
      {"capture_all_displays", QStringLiteral("Capture All Displays"), "Multi-Display Capture", multiDisplay},
      {"recording_toggle", recordingTitle, "Recording Shortcuts", recording},
      {"recording_pause_toggle", QStringLiteral("Pause/Resume Screen Recording"), "Recording Shortcuts",
       recording && (appCore || (sc && !webTarget))},
      {"show_microphone_status", QStringLiteral("Show Microphone Status"), "Recording Shortcuts", recording},
      {"web_recording_new_window", QStringLiteral("New Recording Browser Window"), "Recording Shortcuts",
       recording && sc && webTarget},
      {"camera_toggle", QStringLiteral("Toggle Camera"), "Camera Shortcuts", cameraShown},
      {"cancel_selection", QStringLiteral("Cancel Selection"), "General Shortcuts", true},
      {"show_settings", QStringLiteral("Open Settings"), "General Shortcuts", true},
      {"show_settings_popout_launcher", QStringLiteral("Open Settings Sections"), "General Shortcuts", true},
      {"show_settings_windows_manager", QStringLiteral("Open Settings Windows"), "General Shortcuts",
       s.showSettingsWindowsManagerOnSettingsSections()},
      {"show_parked_settings_cards", QStringLiteral("Open Parked Settings Cards"), "General Shortcuts", s.hasParkedCards()},
      {"show_quillora_tools_launcher", QStringLiteral("Open Quillora Tools"), "General Shortcuts", true},
      {"floating_toolkit_toggle", QStringLiteral("Toggle Floating Toolkit Visibility"), "General Shortcuts", true},
      {"show_archiver", QStringLiteral("Open Archive (Media Studio)"), "General Shortcuts", true},
      {"toggle_magnifier", QStringLiteral("Toggle Magnifier"), "Magnifier Shortcuts", true},
      {"show_magnifier_controls", QStringLiteral("Open Magnifier Controls"), "Magnifier Shortcuts", true},
      {"magnifier_zoom_in", QStringLiteral("Magnifier Zoom In"), "Magnifier Shortcuts", true},
      {"magnifier_zoom_out", QStringLiteral("Magnifier Zoom Out"), "Magnifier Shortcuts", true},
      {"magnifier_toggle_focus_mode", QStringLiteral("Toggle Magnifier Focus Mode"), "Magnifier Shortcuts", true},
      {"magnifier_toggle_freeze", QStringLiteral("Toggle Magnifier Freeze"), "Magnifier Shortcuts", true},
  };
  QList<HotkeysTabSearchEntry> out;
  for (const Row& row : rows) {
    if (!row.shown) continue;
    HotkeysTabSearchEntry entry;
    entry.action = QString::fromLatin1(row.action);
    entry.title = row.title;
    entry.cardTitle = QString::fromLatin1(row.card);
    out.append(entry);
  }
  return out;
}

}  // namespace HotkeysTabSearchIndex
