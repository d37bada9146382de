#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// The guide windows, one per identifier. The raw value is the case name; it keys the window
// registry, selects the content and suffixes the stored frame key. Order matters: allCases()
// follows it and content is chosen by runs of neighbouring identifiers.
enum class GuideWindowID {
  screenshotFormat,
  screenshotAvailability,
  engineComparison,
  displayQualitySingle,
  displayQualityMulti,
  allDisplaysAudio,
  toolkitComponents,
  quitProtection,
  openSourceLicenses,
  privacyAndCredits,
  quilloraFeatures,
  quickSetup,
  appCoreAudioEducation,
  audioTroubleshooting,
  audioDeviceChooser,
  perAppMicTagLibrary,
  perAppMicTagAssignment,
  recordingExclusionRemove,
  appCoreGamesGuide,
  runningLaunchers,
  floatingToolkitLook,
  webCaptureBrowserTheme,
  cameraCoreCaptureSettings,
  usingRecordingBrowser,
  webCaptureBrowserWindowsAndTabs,
  settingsWindowStyle,
  windowCaptureExclusionRemove,
  diagnosticsExport,
  capturePreview,
  captureRename,
  captureDelete,
  captureConvertRecording,
  captureConvertScreenshot,
  webCapturePreview,
  webCaptureRename,
  webCaptureDelete,
  webCaptureConvert,
  batchCaptureHistoryPicker,
  aboutUninstall,
  magnifierControls,
  featureNavAppBehavior,
  featureNavSettingsSections,
  featureNavAppearance,
  featureNavBuriedTools,
  featureNavRecordingDepth,
};

inline size_t qHash(GuideWindowID id, size_t seed = 0) noexcept { return ::qHash(int(id), seed); }

namespace GuideWindowIDs {

const QList<GuideWindowID>& allCases();
QString rawValue(GuideWindowID id);
// Exactly one of the raw values (case-sensitive); nothing for any other text.
std::optional<GuideWindowID> fromRawValue(const QString& raw);
QString title(GuideWindowID id);
QSize minimumSize(GuideWindowID id);
QSize maximumSize(GuideWindowID id);
QSize defaultSize(GuideWindowID id);
// "QuilloraGuideWindowFrame." directly followed by the raw value.
QString frameKey(GuideWindowID id);

}  // namespace GuideWindowIDs

// The anchor a guide window is opened on, and the title of the result or item that asked.
struct FeatureGuideFocus {
  QString anchorId;
  std::optional<QString> sourceTitle;
  bool operator==(const FeatureGuideFocus&) const = default;
};
