#include "settings/store/screenshot_format_name.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"

namespace {

QVariant normalizeScreenshotFormat(const QVariant& value) {
  const QString name = normalizedScreenshotFormatName(value.toString());
  return supportedScreenshotFormats().contains(name) ? name : QStringLiteral("PNG");
}

QVariant loadScreenshotFormat(AppSettings&, UserDefaults& defaults) {
  return normalizeStoredScreenshotFormat(defaults);
}

// Older releases kept this choice under other names; a later "open the folder on save" choice
// implies it.
QVariant loadRevealCaptureInFinder(AppSettings&, UserDefaults& defaults) {
  bool reveal = defaults.boolValue(QStringLiteral("RevealCaptureInFinder"))
                    .value_or(defaults.boolOr(QStringLiteral("AutoShowInFinder"), true));
  if (defaults.boolOr(QStringLiteral("OpenCaptureSaveLocationOnSave"), false)) reveal = true;
  return reveal;
}

}  // namespace

void describeCaptureSettings(SettingDescriptorTable& t) {
  t[SettingId::isScreenRecordingEnabled].defaults(true);
  t[SettingId::screenshotFormat]
      .defaults(QStringLiteral("PNG"))
      .normalizeWith(&normalizeScreenshotFormat)
      .loadWith(&loadScreenshotFormat);
  t[SettingId::revealCaptureInFinder].defaults(true).loadWith(&loadRevealCaptureInFinder);
  t[SettingId::allowScreenshotsDuringRecording].defaults(true).posts(QStringLiteral("AppSettingsChanged"));
}
