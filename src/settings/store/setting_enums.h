#pragma once

// The enumerations the settings hold. Each is stored as its case name; text that names no case
// reads as the first case (each enumeration's first case is its fallback). The settings keep
// the case names (so that stored files and every reader of the text stay as they are) and offer
// typed access beside them: uiThemeCase() / setUiTheme(QuilloraUITheme::folio).

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

enum class QuilloraUITheme { modern, classic, folio, performance, essential, terrace, highContrast };
enum class QuilloraSettingsWindowStyle { standard, reduced, light, open };
enum class QuilloraSettingsWindowTabBarStyle { standard, glassy, balanced, light, underline };
enum class QuilloraBooleanControlStyle { switchTrack, onOffCircles };
enum class SettingsMenuPresentation { fullSettingsOnly, settingsSectionsOnly, both, none };
enum class CameraCoreCaptureMode { single, multi };
enum class CameraCoreFilterID { none, grayscale, sepia, vintage, highContrast, cool, warm, vivid, noir };
enum class AppCoreAudioCaptureMode { fullSystemAudio, perAppAudio };
enum class AppCoreCaptureShape { screen, audioOnly };
enum class AppCoreAudioOnlySourceSelection { microphone, applicationAudio, both };

// The settings of enumerated type: X(property, Property, Enumeration).
#define QUILLORA_ENUM_SETTINGS(X)                                                  \
  X(uiTheme, UiTheme, QuilloraUITheme)                                             \
  X(settingsWindowStyle, SettingsWindowStyle, QuilloraSettingsWindowStyle)         \
  X(settingsWindowTabBarStyle, SettingsWindowTabBarStyle, QuilloraSettingsWindowTabBarStyle) \
  X(booleanControlStyle, BooleanControlStyle, QuilloraBooleanControlStyle)         \
  X(settingsMenuPresentation, SettingsMenuPresentation, SettingsMenuPresentation)  \
  X(cameraCoreCaptureMode, CameraCoreCaptureMode, CameraCoreCaptureMode)           \
  X(cameraCoreFilterID, CameraCoreFilterID, CameraCoreFilterID)                    \
  X(appCoreAudioCaptureMode, AppCoreAudioCaptureMode, AppCoreAudioCaptureMode)     \
  X(appCoreCaptureShape, AppCoreCaptureShape, AppCoreCaptureShape)                 \
  X(appCoreAudioOnlySourceSelection, AppCoreAudioOnlySourceSelection, AppCoreAudioOnlySourceSelection)

template <class Enumeration>
struct SettingEnum;

#define QUILLORA_SETTING_ENUM_CASES(Enumeration, ...)                                   \
  template <>                                                                           \
  struct SettingEnum<Enumeration> {                                                     \
    static const QStringList& caseNames() {                                             \
      static const QStringList names = [] {                                             \
        QStringList list;                                                               \
        for (const char* name : std::initializer_list<const char*>{__VA_ARGS__})        \
          list.append(QString::fromLatin1(name));                                       \
        return list;                                                                    \
      }();                                                                              \
      return names;                                                                     \
    }                                                                                   \
  };

// In declaration order of the cases.
QUILLORA_SETTING_ENUM_CASES(QuilloraUITheme, "modern", "classic", "folio", "performance", "essential", "terrace",
                            "highContrast")
QUILLORA_SETTING_ENUM_CASES(QuilloraSettingsWindowStyle, "standard", "reduced", "light", "open")
QUILLORA_SETTING_ENUM_CASES(QuilloraSettingsWindowTabBarStyle, "standard", "glassy", "balanced", "light", "underline")
QUILLORA_SETTING_ENUM_CASES(QuilloraBooleanControlStyle, "switchTrack", "onOffCircles")
QUILLORA_SETTING_ENUM_CASES(SettingsMenuPresentation, "fullSettingsOnly", "settingsSectionsOnly", "both", "none")
QUILLORA_SETTING_ENUM_CASES(CameraCoreCaptureMode, "single", "multi")
QUILLORA_SETTING_ENUM_CASES(CameraCoreFilterID, "none", "grayscale", "sepia", "vintage", "highContrast", "cool", "warm",
                            "vivid", "noir")
QUILLORA_SETTING_ENUM_CASES(AppCoreAudioCaptureMode, "fullSystemAudio", "perAppAudio")
QUILLORA_SETTING_ENUM_CASES(AppCoreCaptureShape, "screen", "audioOnly")
QUILLORA_SETTING_ENUM_CASES(AppCoreAudioOnlySourceSelection, "microphone", "applicationAudio", "both")
#undef QUILLORA_SETTING_ENUM_CASES

template <class Enumeration>
QString caseName(Enumeration value) {
  return SettingEnum<Enumeration>::caseNames().value(int(value));
}

// The case of that exact name (case-sensitive), if any.
template <class Enumeration>
std::optional<Enumeration> caseNamed(const QString& name) {
  const qsizetype index = SettingEnum<Enumeration>::caseNames().indexOf(name);
  if (index < 0) return std::nullopt;
  return Enumeration(index);
}

// The case of that name, else the first case.
template <class Enumeration>
Enumeration caseNamedOrFirst(const QString& name) {
  return caseNamed<Enumeration>(name).value_or(Enumeration{});
}
