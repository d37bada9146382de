#include "settings/store/always_true_setting.h"
#include "settings/store/setting_descriptor.h"

namespace {

constexpr char kCameraSettingsChanged[] = "CameraSettingsChanged";

QVariant normalizeCameraSizePreset(const QVariant& value) {
  return value.toString() == QLatin1String("medium") ? QStringLiteral("Medium") : value.toString();
}

// "Medium" is the spelling of the key table and of every reader; an older reset stored
// "medium", which is put right (and stored right) at load.
QVariant loadCameraSizePreset(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("CameraSizePreset");
  const auto stored = defaults.stringValue(key);
  if (!stored) return QStringLiteral("Medium");
  if (*stored == QLatin1String("medium")) {
    defaults.set(key, QStringLiteral("Medium"));
    return QStringLiteral("Medium");
  }
  return *stored;
}

}  // namespace

void describeCameraOverlaySettings(SettingDescriptorTable& t) {
  const QString changed = QLatin1String(kCameraSettingsChanged);
  t[SettingId::cameraPiPEnabled].defaults(false).posts(changed);
  t[SettingId::cameraPreviewEnabled].defaults(true).posts(changed);
  t[SettingId::cameraMirrorEnabled]
      .defaults(true)
      .hookWith(&AlwaysTrue::hook<SettingId::cameraMirrorEnabled, kCameraSettingsChanged>);
  t[SettingId::cameraResolution].defaults(QStringLiteral("720p")).posts(changed);
  t[SettingId::cameraFPS].defaults(QStringLiteral("30")).posts(changed);
  t[SettingId::cameraCornerRadius].defaults(12.0).posts(changed);
  t[SettingId::cameraPiPNormalizedX].defaults(0.95);
  t[SettingId::cameraPiPNormalizedY].defaults(0.05);
  t[SettingId::cameraOpacity].defaults(1.0).posts(changed);
  t[SettingId::selectedCameraDeviceID].defaults(QString()).posts(changed);
  t[SettingId::cameraSnapToSafeMargins].defaults(true).posts(changed);
  t[SettingId::cameraSnapThreshold].defaults(12.0).posts(changed);
  t[SettingId::cameraSafeMargin].defaults(16.0).posts(changed);
  t[SettingId::cameraPositionPreset].defaults(QStringLiteral("bottomRight")).posts(changed);
  t[SettingId::cameraSizePreset]
      .defaults(QStringLiteral("Medium"))
      .loadWith(&loadCameraSizePreset)
      .normalizeWith(&normalizeCameraSizePreset)
      .posts(changed);
  t[SettingId::cameraCustomWidth].defaults(320.0);
  t[SettingId::cameraCustomHeight].defaults(180.0);
}
