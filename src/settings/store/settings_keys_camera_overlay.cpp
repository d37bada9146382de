#include "settings/store/always_true_setting.h"
#include "settings/store/setting_descriptor.h"

namespace {

constexpr char kCameraSettingsChanged[] = "CameraSettingsChanged";

// The size table's own names ("extra small" … "extra large", lower case) are the one spelling:
// the camera overlay sizes itself from them exactly. Older versions stored the default as
// "Medium"; any of the table's names in another case is put right. Other text is kept as it is
// (the overlay gives it the medium size).
QVariant normalizeCameraSizePreset(const QVariant& value) {
  static const QStringList names = {"extra small", "small", "medium", "large", "extra large"};
  const QString text = value.toString();
  const QString lower = text.toLower();
  return names.contains(lower) ? lower : text;
}

QVariant loadCameraSizePreset(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("CameraSizePreset");
  const auto stored = defaults.stringValue(key);
  if (!stored) return QStringLiteral("medium");
  const QString normal = normalizeCameraSizePreset(*stored).toString();
  if (normal != *stored) defaults.set(key, normal);
  return normal;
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
      .defaults(QStringLiteral("medium"))
      .loadWith(&loadCameraSizePreset)
      .normalizeWith(&normalizeCameraSizePreset)
      .posts(changed);
  t[SettingId::cameraCustomWidth].defaults(320.0);
  t[SettingId::cameraCustomHeight].defaults(180.0);
}
