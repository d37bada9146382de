#include "hotkeys/hotkeys_tab_search_index.h"

#include "hotkeys/hotkey_action_targets.h"
#include "hotkeys/normalized_search_text.h"
#include "recording/manager/recording_target_catalog.h"

#include <QSet>

namespace HotkeysTabSearchIndex {

namespace {

struct IndexCard {
  const char* title;
  const char* scrollID;
};

constexpr IndexCard kScreenshotCard{"Screenshot Shortcuts", "hotkeyCard.screenshotShortcuts"};
constexpr IndexCard kDisplaysCard{"Multi-Display Capture", "hotkeyCard.multiDisplayCaptureHotkeys"};
constexpr IndexCard kRecordingCard{"Recording Shortcuts", "hotkeyCard.recordingHotkeys"};
constexpr IndexCard kCameraCard{"Camera Shortcuts", "hotkeyCard.cameraHotkeys"};
constexpr IndexCard kGeneralCard{"General Shortcuts", "hotkeyCard.generalHotkeys"};
constexpr IndexCard kMagnifierCard{"Magnifier Shortcuts", "hotkeyCard.magnifierHotkeys"};

using IndexCondition = std::function<bool(const HotkeySettings&)>;

bool indexAlways(const HotkeySettings&) { return true; }
bool indexWebCaptureOn(const HotkeySettings& s) { return s.webCaptureNetworkEnabled(); }
bool indexSeveralDisplays(const HotkeySettings& s) { return s.displayMode() != QLatin1String("single"); }
bool indexRecordingOn(const HotkeySettings& s) { return s.isScreenRecordingEnabled(); }
bool indexPauseAvailable(const HotkeySettings& s) {
  if (!s.isScreenRecordingEnabled()) return false;
  const QString engine = s.recordingEngine();
  return engine == QLatin1String("appcore") ||
         (engine == QLatin1String("sc") && s.recordingTarget() != QLatin1String("webRecording"));
}
bool indexWebRecordingTarget(const HotkeySettings& s) {
  return s.isScreenRecordingEnabled() && s.recordingEngine() == QLatin1String("sc") &&
         s.recordingTarget() == QLatin1String("webRecording");
}
// Recording being switched off does not hide the camera: it follows the engine and target only.
bool indexCameraAvailable(const HotkeySettings& s) {
  if (RecordingTargetCatalog::isSelectionTarget(s.recordingTarget())) return false;
  const QString engine = s.recordingEngine();
  return engine == QLatin1String("sc") || (engine == QLatin1String("appcore") && !s.isAppCoreAudioOnlyCapture());
}
bool indexSettingsWindowsListed(const HotkeySettings& s) { return s.showSettingsWindowsManagerOnSettingsSections(); }
bool indexCardsParked(const HotkeySettings& s) { return s.hasParkedCards(); }
// The magnifier is one of the always-enabled toolkit host capabilities.
bool indexMagnifierHost(const HotkeySettings&) { return true; }

RowSpec indexRow(const char* action, const char* title, const char* detail, const IndexCard& card,
                 QStringList keywords, IndexCondition visible) {
  RowSpec row;
  row.action = QString::fromLatin1(action);
  row.title = QString::fromUtf8(title);
  row.detail = QString::fromUtf8(detail);
  row.cardTitle = QString::fromLatin1(card.title);
  row.cardScrollID = QString::fromLatin1(card.scrollID);
  row.searchKeywords = std::move(keywords);
  row.isVisible = std::move(visible);
  return row;
}

QList<RowSpec> buildIndexRows() {
  QList<RowSpec> r;
  r << indexRow("screenshot_selection", "Selection Screenshot", "Capture selected area", kScreenshotCard,
                {"selection", "area", "region", "crop"}, indexAlways);
  r << indexRow("screenshot_fullscreen", "Full Screen Screenshot", "Capture main display only", kScreenshotCard,
                {"fullscreen", "full screen", "main display"}, indexAlways);
  r << indexRow("screenshot_window", "Window Screenshot", "One window or multi-window with Alt companion",
                kScreenshotCard,
                {"multi window", "multi-window", "alt window", "option window", "window mode", "multiple windows",
                 "companion", "alt companion", "option companion"},
                indexAlways);
  r << indexRow("screenshot_current_display", "Focus Display Screenshot", "Choose a display to capture",
                kScreenshotCard, {"focus display", "display picker", "monitor picker", "multi display"},
                indexSeveralDisplays);
  r << indexRow("web_capture", "Web Capture", "Open full-page web capture window", kScreenshotCard,
                {"web capture", "full page", "browser capture"}, indexWebCaptureOn);
  r << indexRow("web_capture_new_window", "New Web Capture Window", "Open another tabbed or standalone capture window",
                kScreenshotCard, {"web capture", "new window", "browser"}, indexWebCaptureOn);
  r << indexRow("capture_all_displays", "Capture All Displays", "Capture all connected displays simultaneously",
                kDisplaysCard, {"all displays", "multi display", "multi-display", "every display"},
                indexSeveralDisplays);
  RowSpec recording = indexRow("recording_toggle", "Toggle Recording",
                               "Start/stop screen, web, audio, or CameraCore recording", kRecordingCard,
                               {"recording", "record", "start stop"}, indexRecordingOn);
  recording.dynamicMetadata = [](const HotkeySettings& s) -> std::optional<RowMetadata> {
    return recordingToggleMetadata(s);
  };
  r << recording;
  r << indexRow("recording_pause_toggle", "Pause/Resume Screen Recording",
                "Pause or resume the active recording \u2014 paused time is excluded from the saved file",
                kRecordingCard, {"pause", "resume", "pause recording", "resume recording"}, indexPauseAvailable);
  r << indexRow("show_microphone_status", "Show Microphone Status",
                "Briefly shows microphone on or off. CameraCore follows the camera capture window.", kRecordingCard,
                {"microphone", "mic", "microphone status", "microphone on", "microphone off"}, indexRecordingOn);
  r << indexRow("web_recording_new_window", "New Recording Browser Window",
                "Open another tabbed or standalone recording window", kRecordingCard,
                {"web recording", "recording browser", "new window"}, indexWebRecordingTarget);
  r << indexRow("camera_toggle", "Toggle Camera", "Turn camera PiP on/off", kCameraCard,
                {"camera", "pip", "picture in picture", "overlay"}, indexCameraAvailable);
  r << indexRow("cancel_selection", "Cancel Selection", "Cancel screenshot, window, multi-window, or region selection",
                kGeneralCard, {"cancel", "escape", "abort"}, indexAlways);
  r << indexRow("show_settings", "Open Settings", "Open this settings window", kGeneralCard,
                {"settings", "preferences", "open settings"}, indexAlways);
  r << indexRow("show_settings_popout_launcher", "Open Settings Sections", "Opens the Settings Sections list",
                kGeneralCard, {"settings sections", "settings slices", "hub", "popout"}, indexAlways);
  r << indexRow("show_settings_windows_manager", "Open Settings Windows",
                "Opens the Settings Windows list of open settings slices and related chrome", kGeneralCard,
                {"settings windows", "settings windows manager", "open settings windows", "slices"},
                indexSettingsWindowsListed);
  r << indexRow("show_parked_settings_cards", "Open Parked Settings Cards",
                "Opens Settings Windows (Parked section when cards are popped out) while at least one settings card "
                "is parked",
                kGeneralCard, {"parked settings cards", "parked cards", "open parked settings cards", "pop in"},
                indexCardsParked);
  r << indexRow("show_quillora_tools_launcher", "Open Quillora Tools", "Opens the Quillora Tools list", kGeneralCard,
                {"quillora tools", "tools hub", "built-in tools"}, indexAlways);
  r << indexRow("floating_toolkit_toggle", "Toggle Floating Toolkit Visibility",
                "Temporarily hide or show the on-screen toolbar", kGeneralCard,
                {"floating toolbar", "floating toolkit", "toolbar", "on-screen toolkit"}, indexAlways);
  r << indexRow("show_archiver", "Open Archive (Media Studio)", "Opens Media Studio in Archive mode", kGeneralCard,
                {"archiver", "archive", "zip", "7-zip", "tar", "media studio"}, indexAlways);
  r << indexRow("toggle_magnifier", "Toggle Magnifier", "Shows or hides the magnifier overlay", kMagnifierCard,
                {"magnifier", "zoom", "screen magnifier"}, indexMagnifierHost);
  r << indexRow("show_magnifier_controls", "Open Magnifier Controls", "Opens the magnifier settings panel",
                kMagnifierCard, {"magnifier controls", "magnifier", "zoom", "lens"}, indexMagnifierHost);
  r << indexRow("magnifier_zoom_in", "Magnifier Zoom In", "Increases the magnifier zoom level", kMagnifierCard,
                {"magnifier", "zoom in"}, indexMagnifierHost);
  r << indexRow("magnifier_zoom_out", "Magnifier Zoom Out", "Decreases the magnifier zoom level", kMagnifierCard,
                {"magnifier", "zoom out"}, indexMagnifierHost);
  r << indexRow("magnifier_toggle_focus_mode", "Toggle Magnifier Focus Mode",
                "Dims or clears the area outside the magnifier", kMagnifierCard, {"magnifier", "focus mode"},
                indexMagnifierHost);
  r << indexRow("magnifier_toggle_freeze", "Toggle Magnifier Freeze", "Locks the magnifier lens in place",
                kMagnifierCard, {"magnifier", "freeze", "lock"}, indexMagnifierHost);
  return r;
}

}  // namespace

const QList<RowSpec>& rows() {
  static const QList<RowSpec> table = buildIndexRows();
  return table;
}

const QStringList& commonKeywords() {
  static const QStringList words{"keyboard shortcut", "hotkey", "global shortcut", "shortcuts"};
  return words;
}

RowMetadata recordingToggleMetadata(const HotkeySettings& s) {
  const QString engine = s.recordingEngine();
  if (engine == QLatin1String("cameracore"))
    return {QStringLiteral("Toggle CameraCore Recording"),
            QStringLiteral("When idle: opens the CameraCore capture window. When recording: stops and saves."),
            {"cameracore", "camera core", "capture window", "camera recording", "standalone camera"}};
  if (engine == QLatin1String("sc") && s.recordingTarget() == QLatin1String("webRecording"))
    return {QStringLiteral("Toggle Web Recording"),
            QStringLiteral("When idle: opens Recording Browser. When recording: stops and saves."),
            {"web recording", "recording browser", "browser recording", "web page recording"}};
  if (s.isAppCoreAudioOnlyCapture())
    return {QStringLiteral("Toggle Audio Capture"),
            QStringLiteral("When idle: opens the Audio Capture window. When recording: stops and saves."),
            {"audio only", "audio capture", "waveform window", "appcore audio", "microphone waveform"}};
  return {QStringLiteral("Toggle Screen Recording"), QStringLiteral("Start/stop recording using selected engine"),
          {"screen recording", "mobilitycore", "appcore", "start stop recording"}};
}

QList<HotkeysTabSearchEntry> entries(const HotkeySettings& settings) {
  QList<HotkeysTabSearchEntry> out;
  for (const RowSpec& row : rows()) {
    if (!row.isVisible(settings)) continue;
    HotkeysTabSearchEntry entry{row.action, row.title, row.detail, row.cardTitle, row.cardScrollID, {}};
    QStringList words = row.searchKeywords;
    if (row.dynamicMetadata) {
      if (const std::optional<RowMetadata> metadata = row.dynamicMetadata(settings)) {
        entry.title = metadata->title;
        entry.detail = metadata->detail;
        words << metadata->keywords;
      }
    }
    words << commonKeywords();
    QSet<QString> seen;
    for (const QString& word : words) {
      const QString normalized = normalizedSearchText(word);
      if (normalized.isEmpty() || seen.contains(normalized)) continue;
      seen.insert(normalized);
      entry.searchKeywords << normalized;
    }
    out << entry;
  }
  return out;
}

}  // namespace HotkeysTabSearchIndex
