#include "settings/store/setting_descriptor.h"

void describeCameraSettings(SettingDescriptorTable& t) {
  t[SettingId::cameraEnabled].defaults(false).posts(QStringLiteral("CameraSettingsChanged"));
}
