#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"

namespace {

// The CameraCore card follows the engine; the key is corrected when it disagrees.
QVariant loadShowCameraCoreCard(AppSettings& settings, UserDefaults& defaults) {
  const bool show = settings.recordingEngine() == QLatin1String("cameracore");
  if (defaults.boolOr(QStringLiteral("ShowCameraCoreCard"), true) != show)
    defaults.set(QStringLiteral("ShowCameraCoreCard"), show);
  return show;
}

}  // namespace

void describeInterfaceSettings(SettingDescriptorTable& t) {
  t[SettingId::showCameraCoreCard].loadWith(&loadShowCameraCoreCard).posts(QStringLiteral("UISettingsChanged"));
}
