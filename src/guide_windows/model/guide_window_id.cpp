#include "guide_windows/model/guide_window_id.h"

namespace {

struct GuideWindowRow {
  GuideWindowID id;
  const char* raw;
  const char* title;  // UTF-8
  char sizeGroup;
};

// In declaration order.
const GuideWindowRow kGuideWindowRows[] = {
    {GuideWindowID::screenshotFormat, "screenshotFormat", "Screenshot Format Guide", 'A'},
    {GuideWindowID::screenshotAvailability, "screenshotAvailability", "Screenshot Availability Guide", 'A'},
    {GuideWindowID::engineComparison, "engineComparison", "Recording Engine Comparison", 'A'},
    {GuideWindowID::displayQualitySingle, "displayQualitySingle", "Display & Quality Guide — Single Display", 'A'},
    {GuideWindowID::displayQualityMulti, "displayQualityMulti", "Display & Quality Guide — Multi-Display", 'A'},
    {GuideWindowID::allDisplaysAudio, "allDisplaysAudio", "All Displays guide", 'B'},
    {GuideWindowID::toolkitComponents, "toolkitComponents", "Toolkit components guide", 'B'},
    {GuideWindowID::quitProtection, "quitProtection", "About Quit Protection", 'C'},
    {GuideWindowID::openSourceLicenses, "openSourceLicenses", "Open Source & Licenses", 'A'},
    {GuideWindowID::privacyAndCredits, "privacyAndCredits", "Privacy & Credits", 'C'},
    {GuideWindowID::quilloraFeatures, "quilloraFeatures", "Quillora Features", 'A'},
    {GuideWindowID::quickSetup, "quickSetup", "Quick Setup", 'C'},
    {GuideWindowID::appCoreAudioEducation, "appCoreAudioEducation", "App Core Audio", 'A'},
    {GuideWindowID::audioTroubleshooting, "audioTroubleshooting", "Audio Input Troubleshooting", 'C'},
    {GuideWindowID::audioDeviceChooser, "audioDeviceChooser", "Audio Input Device", 'B'},
    {GuideWindowID::perAppMicTagLibrary, "perAppMicTagLibrary", "Microphone Tags", 'D'},
    {GuideWindowID::perAppMicTagAssignment, "perAppMicTagAssignment", "Assign Microphone Tags", 'D'},
    {GuideWindowID::recordingExclusionRemove, "recordingExclusionRemove", "Remove Application", 'C'},
    {GuideWindowID::appCoreGamesGuide, "appCoreGamesGuide", "Custom Launcher Games", 'C'},
    {GuideWindowID::runningLaunchers, "runningLaunchers", "Running Launchers", 'C'},
    {GuideWindowID::floatingToolkitLook, "floatingToolkitLook", "Floating Toolkit Look", 'C'},
    {GuideWindowID::webCaptureBrowserTheme, "webCaptureBrowserTheme", "Browser Theme", 'B'},
    {GuideWindowID::cameraCoreCaptureSettings, "cameraCoreCaptureSettings", "Live Filters", 'C'},
    {GuideWindowID::usingRecordingBrowser, "usingRecordingBrowser", "Using the Recording Browser", 'A'},
    {GuideWindowID::webCaptureBrowserWindowsAndTabs, "webCaptureBrowserWindowsAndTabs", "Browser windows and tabs", 'B'},
    {GuideWindowID::settingsWindowStyle, "settingsWindowStyle", "Settings Window & Menu", 'W'},
    {GuideWindowID::windowCaptureExclusionRemove, "windowCaptureExclusionRemove", "Remove Window", 'C'},
    {GuideWindowID::diagnosticsExport, "diagnosticsExport", "Diagnostics", 'C'},
    {GuideWindowID::capturePreview, "capturePreview", "Preview Capture", 'B'},
    {GuideWindowID::captureRename, "captureRename", "Rename Capture", 'C'},
    {GuideWindowID::captureDelete, "captureDelete", "Delete Capture", 'B'},
    {GuideWindowID::captureConvertRecording, "captureConvertRecording", "Convert Recording", 'C'},
    {GuideWindowID::captureConvertScreenshot, "captureConvertScreenshot", "Convert Screenshot", 'C'},
    {GuideWindowID::webCapturePreview, "webCapturePreview", "Preview web capture", 'B'},
    {GuideWindowID::webCaptureRename, "webCaptureRename", "Rename web capture", 'C'},
    {GuideWindowID::webCaptureDelete, "webCaptureDelete", "Move to Trash", 'B'},
    {GuideWindowID::webCaptureConvert, "webCaptureConvert", "Convert Web Capture", 'C'},
    {GuideWindowID::batchCaptureHistoryPicker, "batchCaptureHistoryPicker", "Capture History", 'B'},
    {GuideWindowID::aboutUninstall, "aboutUninstall", "Uninstall Quillora", 'C'},
    {GuideWindowID::magnifierControls, "magnifierControls", "Magnifier Controls", 'C'},
    {GuideWindowID::featureNavAppBehavior, "featureNavAppBehavior", "Finding App Behavior Settings", 'C'},
    {GuideWindowID::featureNavSettingsSections, "featureNavSettingsSections", "Settings Sections Guide", 'B'},
    {GuideWindowID::featureNavAppearance, "featureNavAppearance", "Appearance Settings Guide", 'C'},
    {GuideWindowID::featureNavBuriedTools, "featureNavBuriedTools", "Enabling Built-in Tools", 'C'},
    {GuideWindowID::featureNavRecordingDepth, "featureNavRecordingDepth", "Recording Settings Map", 'C'},
};

const GuideWindowRow& guideWindowRow(GuideWindowID id) { return kGuideWindowRows[int(id)]; }

struct GuideWindowSizes {
  QSize minimum, maximum, initial;
};

GuideWindowSizes guideWindowSizes(GuideWindowID id) {
  switch (guideWindowRow(id).sizeGroup) {
    case 'A': return {{820, 520}, {1400, 1000}, {920, 600}};
    // Rows of four option buttons named in full ("Standard Settings Window").
    case 'W': return {{960, 520}, {1400, 1000}, {1040, 640}};
    case 'B': return {{640, 500}, {1000, 900}, {760, 620}};
    case 'C': return {{520, 420}, {800, 700}, {640, 560}};
    default: return {{360, 280}, {600, 500}, {420, 320}};
  }
}

}  // namespace

namespace GuideWindowIDs {

const QList<GuideWindowID>& allCases() {
  static const QList<GuideWindowID> cases = [] {
    QList<GuideWindowID> list;
    for (const GuideWindowRow& row : kGuideWindowRows) list << row.id;
    return list;
  }();
  return cases;
}

QString rawValue(GuideWindowID id) { return QString::fromLatin1(guideWindowRow(id).raw); }

std::optional<GuideWindowID> fromRawValue(const QString& raw) {
  for (const GuideWindowRow& row : kGuideWindowRows)
    if (raw == QLatin1String(row.raw)) return row.id;
  return std::nullopt;
}

QString title(GuideWindowID id) { return QString::fromUtf8(guideWindowRow(id).title); }
QSize minimumSize(GuideWindowID id) { return guideWindowSizes(id).minimum; }
QSize maximumSize(GuideWindowID id) { return guideWindowSizes(id).maximum; }
QSize defaultSize(GuideWindowID id) { return guideWindowSizes(id).initial; }
QString frameKey(GuideWindowID id) { return QStringLiteral("QuilloraGuideWindowFrame.") + rawValue(id); }

}  // namespace GuideWindowIDs
