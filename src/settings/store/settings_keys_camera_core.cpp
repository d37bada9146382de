#include "platform/foundation/user_defaults.h"
#include "settings/store/always_true_setting.h"
#include "settings/store/camera_core_settings.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_value_rules.h"

namespace {

namespace Docs = CameraCoreOverlayDocuments;

constexpr char kNoNotification[] = "";
constexpr char kLoupeZoomKey[] = "CameraCoreVideoLoupeZoom";
constexpr char kLoupeSizeKey[] = "CameraCoreVideoLoupeSizePercent";
constexpr char kLoupeCenterXKey[] = "CameraCoreVideoLoupeCenterX";
constexpr char kLoupeCenterYKey[] = "CameraCoreVideoLoupeCenterY";

// Both codecs are encoded in software here, and H.265 costs several times the CPU of H.264: at
// camera frame rates it drops frames on ordinary machines, whatever the chip. A stored choice
// stays; only a user who never chose gets H.264.
QVariant defaultCodec(const AppSettings&) { return QStringLiteral("h264"); }

QVariant normalizeCaptureMode(const QVariant& value) {
  return SettingRules::caseOrFirst<CameraCoreCaptureMode>(value.toString());
}
QVariant loadCaptureMode(AppSettings&, UserDefaults& defaults) {
  return normalizeCaptureMode(defaults.stringOr(QStringLiteral("CameraCoreCaptureMode"), {}));
}

QVariant normalizeFilterID(const QVariant& value) {
  const QString text = value.toString();
  return CameraCoreSettings::filterIDs().contains(text) ? text : QStringLiteral("none");
}
QVariant loadFilterID(AppSettings&, UserDefaults& defaults) {
  return normalizeFilterID(defaults.stringOr(QStringLiteral("CameraCoreFilterID"), {}));
}

QVariant normalizeOverlayDocuments(const QVariant& value) {
  const auto decoded = Docs::decode(value.toByteArray());
  const auto encoded = Docs::encode(Docs::normalizedSlots(decoded.value_or(QList<CameraCoreOverlayDocumentSlot>{})));
  return encoded ? QVariant(*encoded) : value;
}

// The stored list; else the three default slots, the first one rebuilt from the older
// single-document keys when they name a document. Written back in either case.
QVariant loadOverlayDocuments(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("CameraCoreOverlayDocuments");
  QList<CameraCoreOverlayDocumentSlot> slotList;
  if (const auto stored = Docs::decode(defaults.dataValue(key).value_or(QByteArray()))) {
    slotList = Docs::normalizedSlots(*stored);
  } else {
    slotList = Docs::defaultSlots();
    const auto bookmark = defaults.dataValue(QStringLiteral("CameraCoreOverlayBookmarkData"));
    const QString name = defaults.stringOr(QStringLiteral("CameraCoreOverlayDisplayName"), {});
    if (bookmark || !name.isEmpty()) {
      CameraCoreOverlayDocumentSlot legacy;
      legacy.bookmarkData = bookmark;
      legacy.displayName = name;
      legacy.sizePercent = Docs::clampedSizePercent(defaults.doubleOr(QStringLiteral("CameraCoreOverlaySizePercent"), 0.25));
      legacy.normalizedX = defaults.doubleOr(QStringLiteral("CameraCoreOverlayNormalizedX"), 0.7);
      legacy.normalizedY = defaults.doubleOr(QStringLiteral("CameraCoreOverlayNormalizedY"), 0.02);
      legacy.rotationDegrees =
          Docs::normalizedRotation(defaults.doubleOr(QStringLiteral("CameraCoreOverlayRotationDegrees"), 0));
      const QString flagKey = QStringLiteral("CameraCoreOverlayFlipHorizontalDefaultOffApplied");
      if (defaults.boolOr(flagKey, false)) {
        legacy.flipHorizontal = defaults.boolOr(QStringLiteral("CameraCoreOverlayFlipHorizontal"), false);
      } else {
        defaults.set(flagKey, true);
      }
      slotList[0] = legacy;
    }
  }
  const auto encoded = Docs::encode(slotList);
  if (encoded) defaults.set(key, *encoded);
  return encoded ? QVariant(*encoded) : QVariant(*Docs::encode(Docs::defaultSlots()));
}

}  // namespace

namespace CameraCoreSettings {

const QStringList& filterIDs() {
  return SettingEnum<CameraCoreFilterID>::caseNames();
}

QList<CameraCoreOverlayDocumentSlot> overlayDocumentSlots(const AppSettings& settings) {
  return Docs::decode(settings.cameraCoreOverlayDocuments()).value_or(Docs::defaultSlots());
}

bool setOverlayDocumentSlots(AppSettings& settings, const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  const auto encoded = Docs::encode(Docs::normalizedSlots(slotList));
  if (!encoded) return false;
  settings.setCameraCoreOverlayDocuments(*encoded);
  return true;
}

}  // namespace CameraCoreSettings

void describeCameraCoreSettings(SettingDescriptorTable& t) {
  using namespace SettingRules;
  t[SettingId::cameraCoreCodec].defaultFrom(&defaultCodec);
  t[SettingId::cameraCoreAudioEnabled]
      .defaults(true)
      .hookWith(&AlwaysTrue::hook<SettingId::cameraCoreAudioEnabled, kNoNotification>);
  t[SettingId::cameraCoreCaptureMode]
      .defaults(QStringLiteral("single"))
      .loadWith(&loadCaptureMode)
      .normalizeWith(&normalizeCaptureMode);
  t[SettingId::cameraCoreMirrorEnabled]
      .defaults(true)
      .hookWith(&AlwaysTrue::hook<SettingId::cameraCoreMirrorEnabled, kNoNotification>);
  t[SettingId::cameraCoreFilterID].defaults(QStringLiteral("none")).loadWith(&loadFilterID).normalizeWith(&normalizeFilterID);
  // Loading forces the overlay and auto-orientation on (settings_migrations.cpp); a write of
  // false lasts until the next launch.
  t[SettingId::cameraCoreOverlayEnabled].defaults(true);
  t[SettingId::cameraCoreOverlayDocuments].loadWith(&loadOverlayDocuments).normalizeWith(&normalizeOverlayDocuments);
  t[SettingId::cameraCoreOverlayAutoOrient].defaults(true);
  t[SettingId::cameraCoreVideoLoupeZoom]
      .defaults(2.0)
      .loadWith(&loadClamped<kLoupeZoomKey, 2.0, 1.5, 4.0>)
      .normalizeWith(&clampBeyondTolerance<1.5, 4.0>);
  t[SettingId::cameraCoreVideoLoupeSizePercent]
      .defaults(0.28)
      .loadWith(&loadClamped<kLoupeSizeKey, 0.28, 0.18, 0.45>)
      .normalizeWith(&clampBeyondTolerance<0.18, 0.45>);
  t[SettingId::cameraCoreVideoLoupeCenterX]
      .defaults(0.5)
      .loadWith(&loadClamped<kLoupeCenterXKey, 0.5, 0.0, 1.0>)
      .normalizeWith(&clampBeyondTolerance<0.0, 1.0>);
  t[SettingId::cameraCoreVideoLoupeCenterY]
      .defaults(0.5)
      .loadWith(&loadClamped<kLoupeCenterYKey, 0.5, 0.0, 1.0>)
      .normalizeWith(&clampBeyondTolerance<0.0, 1.0>);
  t[SettingId::cameraCoreWarmUpOverride].defaults(QStringLiteral("Automatic"));
  t[SettingId::cameraCoreAutoRecovery].defaults(true);
  t[SettingId::cameraCoreRecoveryGracePeriod].defaults(5);
  t[SettingId::cameraCoreSaveOnDisconnect].defaults(true);
}
