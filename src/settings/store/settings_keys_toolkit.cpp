#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_migrations.h"
#include "settings/store/settings_value_rules.h"
#include "settings/store/toolkit_services.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace {

using SettingRules::clampExactly;
using SettingRules::loadClamped;

const QString kAppSettingsChanged = QStringLiteral("AppSettingsChanged");

constexpr char kOpacityKey[] = "FloatingToolkitOpacity";
constexpr char kGlassyKey[] = "SettingsWindowGlassyTabBarOpacity";
constexpr char kRateKey[] = "ScreenReaderRateMultiplier";
constexpr char kZoomKey[] = "ToolkitMagnifierZoomLevel";
constexpr char kSizeKey[] = "ToolkitMagnifierSize";
constexpr char kDimKey[] = "ToolkitMagnifierDimIntensity";
constexpr char kSoftnessKey[] = "ToolkitMagnifierEdgeSoftness";

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void postPanelVisibility(AppSettings& s, const QVariant&) {
  const QString name = QStringLiteral("MultiRegionSessionPanelVisibilityChanged");
  if (onMainThread()) {
    s.post(name);
    return;
  }
  QPointer<AppSettings> weak(&s);
  s.scheduler().async([weak, name] {
    if (weak) weak->post(name);
  });
}

void afterMediaStudioPlacement(AppSettings& s, const QVariant&) { syncLegacyMediaToolKeys(s); }

// The hot key and the launcher window follow the setting once the write has returned.
void afterWindowsManagerPlacement(AppSettings& s, const QVariant&) {
  s.scheduler().async([] {
    if (auto* services = ToolkitSettingServices::installed())
      services->reapplyHotkey(QStringLiteral("show_settings_windows_manager"));
  });
}

void afterToolsLauncherEnabled(AppSettings& s, const QVariant&) {
  if (s.quilloraToolsLauncherEnabled()) return;
  s.scheduler().async([] {
    if (auto* services = ToolkitSettingServices::installed()) services->closeToolsLauncher();
  });
}

// Stored as given: the archiver checks the executable before it ever runs it.
void afterSevenZipPath(AppSettings&, const QVariant&) {
  if (auto* services = ToolkitSettingServices::installed()) services->resetSevenZipExecutableLookup();
}

void afterCollapsibleMode(AppSettings& s, const QVariant& previous) {
  if (previous.toBool() && s.floatingToolkitCollapsibleModeEnabled()) return;
  QPointer<AppSettings> weak(&s);
  s.scheduler().async([weak] {
    if (weak && weak->floatingToolkitCollapsed()) weak->setFloatingToolkitCollapsed(false);
  });
}

QVariant loadCollapsed(AppSettings& s, UserDefaults& defaults) {
  return defaults.boolOr(QStringLiteral("FloatingToolkitCollapsed"), false) && s.floatingToolkitCollapsibleModeEnabled();
}

QVariant normalizeLensShape(const QVariant& v) { return normalizedMagnifierLensShape(v.toString()); }

QVariant normalizeOutlineColor(const QVariant& v) {
  return v.toString().toLower() == QLatin1String("blue") ? QStringLiteral("blue") : QStringLiteral("orange");
}
QVariant loadOutlineColor(AppSettings&, UserDefaults& d) {
  return normalizeOutlineColor(d.stringOr(QStringLiteral("ToolkitMagnifierOutlineColor"), QStringLiteral("orange")));
}

// The cursor-following magnifier cannot be turned off: false is written back as true at once.
QVariant alwaysTrue(const QVariant&) { return true; }

QPointF mainScreenCentre() {
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                      : nullptr;
  return screen ? QRectF(screen->geometry()).center() : QPointF(400, 300);
}
QVariant defaultFixedX(const AppSettings&) { return mainScreenCentre().x(); }
QVariant defaultFixedY(const AppSettings&) { return mainScreenCentre().y(); }

}  // namespace

void describeToolkitSettings(SettingDescriptorTable& t) {
  t[SettingId::showMultiRegionSessionPanel].defaults(true).thenRun(&postPanelVisibility);
  t[SettingId::floatingToolkitOpacity]
      .defaults(1.0)
      .loadWith(&loadClamped<kOpacityKey, 1.0, 0.25, 1.0>)
      .normalizeWith(&clampExactly<0.25, 1.0>);
  t[SettingId::settingsWindowGlassyTabBarOpacity]
      .defaults(1.0)
      .loadWith(&loadClamped<kGlassyKey, 1.0, 0.25, 1.0>)
      .normalizeWith(&clampExactly<0.25, 1.0>);
  for (SettingId id : {SettingId::showFloatingToolkitAppearanceButton, SettingId::showFloatingToolkitSaveLocationButton,
                       SettingId::showFloatingToolkitArchiverButton, SettingId::toolkitMagnifierShowsBorder})
    t[id].defaults(true);
  for (SettingId id : {SettingId::showMagnifierInMenuBar, SettingId::showSettingsPopoutLauncherInFloatingToolkit,
                       SettingId::hideSliceWindowWhenPoppingCardIn, SettingId::dontPopInParkedCardWhilePinned,
                       SettingId::showSettingsWindowsManagerInMenuBar, SettingId::showQuilloraToolsLauncherInMenuBar,
                       SettingId::showQuilloraToolsLauncherInFloatingToolkit})
    t[id].posts(kAppSettingsChanged);
  for (SettingId id : {SettingId::showMagnifierInFloatingToolkit, SettingId::showScreenReaderInFloatingToolkit,
                       SettingId::askBeforePoppingParkedCardIn})
    t[id].defaults(true).posts(kAppSettingsChanged);
  t[SettingId::screenReaderRateMultiplier]
      .defaults(1.0)
      .loadWith(&loadClamped<kRateKey, 1.0, 0.5, 2.0>)
      .normalizeWith(&clampExactly<0.5, 2.0>);
  t[SettingId::showMediaStudioInMenuBar].thenRun(&afterMediaStudioPlacement).posts(kAppSettingsChanged);
  t[SettingId::showMediaStudioInFloatingToolkit].defaults(true).thenRun(&afterMediaStudioPlacement).posts(kAppSettingsChanged);
  t[SettingId::showSettingsWindowsManagerOnSettingsSections]
      .defaults(true)
      .thenRun(&afterWindowsManagerPlacement)
      .posts(kAppSettingsChanged);
  t[SettingId::quilloraToolsLauncherEnabled].thenRun(&afterToolsLauncherEnabled).posts(kAppSettingsChanged);
  t[SettingId::sevenZipExecutableCustomPath].thenRun(&afterSevenZipPath);
  t[SettingId::floatingToolkitCollapsibleModeEnabled].thenRun(&afterCollapsibleMode);
  t[SettingId::floatingToolkitCollapsed].loadWith(&loadCollapsed);
  t[SettingId::toolkitMagnifierZoomLevel]
      .defaults(2.5)
      .loadWith(&loadClamped<kZoomKey, 2.5, 1.5, 5.0>)
      .normalizeWith(&clampExactly<1.5, 5.0>);
  t[SettingId::toolkitMagnifierSize]
      .defaults(224.0)
      .loadWith(&loadClamped<kSizeKey, 224.0, 120.0, 520.0>)
      .normalizeWith(&clampExactly<120.0, 520.0>);
  t[SettingId::toolkitMagnifierLensShape].defaults(QStringLiteral("circle")).normalizeWith(&normalizeLensShape);
  t[SettingId::toolkitMagnifierOutlineColor]
      .defaults(QStringLiteral("orange"))
      .loadWith(&loadOutlineColor)
      .normalizeWith(&normalizeOutlineColor);
  t[SettingId::toolkitMagnifierDimIntensity]
      .defaults(0.45)
      .loadWith(&loadClamped<kDimKey, 0.45, 0.0, 0.8>)
      .normalizeWith(&clampExactly<0.0, 0.8>);
  t[SettingId::toolkitMagnifierFollowCursorEnabled].defaults(true).normalizeWith(&alwaysTrue);
  t[SettingId::toolkitMagnifierFixedPositionX].defaultFrom(&defaultFixedX);
  t[SettingId::toolkitMagnifierFixedPositionY].defaultFrom(&defaultFixedY);
  t[SettingId::toolkitMagnifierEdgeSoftness]
      .defaults(0.0)
      .loadWith(&loadClamped<kSoftnessKey, 0.0, 0.0, 1.0>)
      .normalizeWith(&clampExactly<0.0, 1.0>);
}
