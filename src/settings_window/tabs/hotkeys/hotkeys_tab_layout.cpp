#include "settings_window/tabs/hotkeys/hotkeys_tab_layout.h"

#include "hotkeys/hotkey_action_targets.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/settings_parked_companions_store.h"

namespace HotkeysTabLayout {

const QList<SettingsPopoutCardID>& cardOrder() {
  static const QList<SettingsPopoutCardID> order{
      SettingsPopoutCardID::screenshotShortcuts, SettingsPopoutCardID::multiDisplayCaptureHotkeys,
      SettingsPopoutCardID::recordingHotkeys,    SettingsPopoutCardID::cameraHotkeys,
      SettingsPopoutCardID::generalHotkeys,      SettingsPopoutCardID::magnifierHotkeys};
  return order;
}

QString cardScrollID(SettingsPopoutCardID card) {
  switch (card) {
    case SettingsPopoutCardID::screenshotShortcuts: return QStringLiteral("hotkeyCard.screenshotShortcuts");
    case SettingsPopoutCardID::multiDisplayCaptureHotkeys: return QStringLiteral("hotkeyCard.multiDisplayCaptureHotkeys");
    case SettingsPopoutCardID::recordingHotkeys: return QStringLiteral("hotkeyCard.recordingHotkeys");
    case SettingsPopoutCardID::cameraHotkeys: return QStringLiteral("hotkeyCard.cameraHotkeys");
    case SettingsPopoutCardID::generalHotkeys: return QStringLiteral("hotkeyCard.generalHotkeys");
    case SettingsPopoutCardID::magnifierHotkeys: return QStringLiteral("hotkeyCard.magnifierHotkeys");
    default: return {};
  }
}

QList<SettingsPopoutCardID> shownCards(const HotkeySettings& s) {
  const QString engine = s.recordingEngine();
  const bool camera = !RecordingTargetCatalog::isSelectionTarget(s.recordingTarget()) &&
                      (engine == QLatin1String("sc") ||
                       (engine == QLatin1String("appcore") && !s.isAppCoreAudioOnlyCapture()));
  QList<SettingsPopoutCardID> cards;
  for (SettingsPopoutCardID card : cardOrder()) {
    if (card == SettingsPopoutCardID::multiDisplayCaptureHotkeys && s.displayMode() == QLatin1String("single")) continue;
    if (card == SettingsPopoutCardID::recordingHotkeys && !s.isScreenRecordingEnabled()) continue;
    if (card == SettingsPopoutCardID::cameraHotkeys && !camera) continue;
    cards << card;
  }
  return cards;
}

HotkeySettings settingsFor(AppSettings& settings) {
  HotkeySettings s = hotkeySettingsFrom(settings);
  s.hasParkedCards = [] { return SettingsParkedCompanionsStore::hasParkedCards(); };
  return s;
}

}  // namespace HotkeysTabLayout
