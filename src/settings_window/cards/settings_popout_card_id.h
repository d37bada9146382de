#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

class AppSettings;
enum class SettingsTab : quint8;

// Every settings card ("slice" of the settings window). The raw value is the case name; stored
// keys embed it. Case order is the listing order of eligible cards and of each hub section.
enum class SettingsPopoutCardID {
  fileFormat,
  applicationExclusions,
  displaySetup,
  cameraCapture,
  cameraCoreCameraSelection,
  recordingExclusions,
  engineAndQuality,
  recordingTarget,
  recordingsAndScreenshots,
  recentCaptures,
  webCaptureSettings,
  screenshotShortcuts,
  multiDisplayCaptureHotkeys,
  recordingHotkeys,
  cameraHotkeys,
  generalHotkeys,
  magnifierHotkeys,
  interfaceTheme,
  inAppBrowserTheme,
  colorVision,
  menuBarIcon,
  windowHighlight,
  appBehaviorAndNotifications,
  quitProtection,
  removeQuillora,
  toolMagnifier,
  toolMediaStudio,
  toolTextToSpeech,
  supportApplication,
  supportUpdates,
  supportGetHelp,
  supportDiagnostics,
  supportPreferences,
  supportFactoryDefaults,
  supportLegal,
  supportOpenSourceLicenses,
};

inline size_t qHash(SettingsPopoutCardID id, size_t seed = 0) noexcept { return ::qHash(int(id), seed); }

// One section of the Settings Sections hub: its label and its cards in order.
struct SettingsPopoutCardSection {
  QString label;
  QList<SettingsPopoutCardID> cards;
  bool operator==(const SettingsPopoutCardSection&) const = default;
};

namespace SettingsPopoutCardIDs {

const QList<SettingsPopoutCardID>& allCases();
QString rawValue(SettingsPopoutCardID id);
// Exactly one of the 36 raw values (case-sensitive); nothing for any other text.
std::optional<SettingsPopoutCardID> fromRawValue(const QString& raw);
// Title, subtitle and symbol follow the administrator flag for the help card, read afresh on
// every call.
QString title(SettingsPopoutCardID id);
QString subtitle(SettingsPopoutCardID id);
QString symbolName(SettingsPopoutCardID id);
// The system colour's name ("blue") and the colour itself after the colour-vision adjustment.
QString tintName(SettingsPopoutCardID id);
QColor tint(SettingsPopoutCardID id);
// The settings tab the card lives on.
SettingsTab settingsTab(SettingsPopoutCardID id);
// The sizes of the card's own window, in device-independent pixels.
QSize minimumWindowSize(SettingsPopoutCardID id);
QSize defaultWindowSize(SettingsPopoutCardID id);
QSize maximumWindowSize(SettingsPopoutCardID id);

// Whether the card may be shown in a slice window of its own under the current settings.
bool isEligibleForPopout(SettingsPopoutCardID id, const AppSettings& settings);
QList<SettingsPopoutCardID> eligibleCards(const AppSettings& settings);
// The hub's sections of eligible cards, in fixed order; sections without a card are left out.
QList<SettingsPopoutCardSection> sections(const AppSettings& settings);

}  // namespace SettingsPopoutCardIDs
