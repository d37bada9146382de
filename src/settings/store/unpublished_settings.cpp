#include "settings/store/unpublished_settings.h"

#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_slice_capture_sharing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <cmath>

namespace {

const QString kLastTabKey = QStringLiteral("LastSettingsTabRawValue");
const QString kHideSlicesKey = QStringLiteral("HidePoppedOutSettingsSlicesFromCaptures");
const QString kAutomaticCaptureKey = QStringLiteral("WebCaptureAutomaticCaptureEnabled");

const char* const kTabNames[] = {"screenshots",   "recording", "saveLocation", "hotkeys",
                                 "appearance",    "notifications", "support", "about"};
constexpr int kTabCount = int(sizeof(kTabNames) / sizeof(kTabNames[0]));

}  // namespace

QString settingsTabRawValue(SettingsTab tab) { return QString::fromLatin1(kTabNames[int(tab)]); }

std::optional<SettingsTab> settingsTabFromRawValue(const QString& raw) {
  for (int i = 0; i < kTabCount; ++i)
    if (raw == QLatin1String(kTabNames[i])) return SettingsTab(i);
  return std::nullopt;
}

SettingsTab restorableTab(quint8 rawIndex) {
  if (rawIndex == quint8(SettingsTab::about)) return SettingsTab::support;
  if (rawIndex < quint8(SettingsTab::about)) return SettingsTab(rawIndex);
  return SettingsTab::screenshots;
}

std::optional<SettingsTab> storedLastSettingsTab(const UserDefaults& defaults) {
  const std::optional<QString> stored = defaults.stringValue(kLastTabKey);
  if (!stored) return std::nullopt;
  if (const std::optional<SettingsTab> tab = settingsTabFromRawValue(*stored)) return restorableTab(quint8(*tab));
  return std::nullopt;
}

SettingsTab AppSettings::restoredSettingsTab(bool windowIsBeingCreated, bool sectionsLauncherNotVisible) const {
  if (!windowIsBeingCreated || !sectionsLauncherNotVisible || !restoreLastSettingsTabOnOpen())
    return SettingsTab::screenshots;
  return storedLastSettingsTab(m_defaults).value_or(SettingsTab::screenshots);
}

void AppSettings::updateFloatingToolkitMeasuredSize(double width, double height) {
  if (!(width > 1 && height > 1)) return;
  auto differs = [width, height](QSizeF current) {
    return std::abs(current.width() - width) > 0.5 || std::abs(current.height() - height) > 0.5;
  };
  if (!differs(m_floatingToolkitMeasuredSize)) return;
  QPointer<AppSettings> weak(this);
  m_scheduler.async([weak, width, height, differs] {
    if (!weak || !differs(weak->m_floatingToolkitMeasuredSize)) return;
    emit weak->objectWillChange();
    weak->m_floatingToolkitMeasuredSize = QSizeF(width, height);
    emit weak->floatingToolkitMeasuredSizeChanged(weak->m_floatingToolkitMeasuredSize);
  });
}

void saveLastSettingsTab(AppSettings& settings, SettingsTab tab) {
  settings.defaults().set(kLastTabKey, settingsTabRawValue(tab == SettingsTab::about ? SettingsTab::support : tab));
}

bool hidePoppedOutSettingsSlicesFromCaptures(AppSettings& settings) {
  return settings.defaults().boolOr(kHideSlicesKey, false);
}

void setHidePoppedOutSettingsSlicesFromCaptures(AppSettings& settings, bool hide) {
  UserDefaults& defaults = settings.defaults();
  if (defaults.boolValue(kHideSlicesKey) == std::optional<bool>(hide)) return;
  emit settings.objectWillChange();
  defaults.set(kHideSlicesKey, hide);
  if (auto* sharing = SettingsSliceCaptureSharing::installed())
    sharing->applySettingsSliceCaptureSharing(defaults.boolOr(kHideSlicesKey, false));
}

bool isWebCaptureAutomaticCaptureEnabled(const UserDefaults& defaults) {
  return defaults.boolOr(kAutomaticCaptureKey, false);
}

void setWebCaptureAutomaticCaptureEnabled(AppSettings& settings, bool enabled) {
  settings.defaults().set(kAutomaticCaptureKey, enabled);
  emit settings.objectWillChange();
  settings.post(QStringLiteral("AppSettingsChanged"));
}

void postMultiRegionSessionPanelVisibilityChanged(AppSettings& settings) {
  const QString name = QStringLiteral("MultiRegionSessionPanelVisibilityChanged");
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    settings.post(name);
    return;
  }
  QPointer<AppSettings> weak(&settings);
  settings.scheduler().async([weak, name] {
    if (weak) weak->post(name);
  });
}
