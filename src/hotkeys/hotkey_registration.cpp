// Registration of the binding table with the desktop, and which actions may be registered.
#include "hotkeys/hotkey_manager.h"

#include "hotkeys/capture_notifications.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kHeldElsewhereRetryMs = 4000;

bool onMainThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

void HotkeyManager::start() {
  qlog(QStringLiteral("🔥 HotkeyManager: Starting hotkey initialization"));
  HotkeyRegistrationControl::install(this);
  loadHotkeys();
  registerAllHotkeys();
  observeParkedCards();
  verifyHotkeyRegistration();
  announceHeldElsewhere();
  qlog(QStringLiteral("🔥 HotkeyManager: Hotkey initialization complete - registered %1 hotkeys").arg(m_hotkeys.size()));
  for (auto it = m_hotkeys.cbegin(); it != m_hotkeys.cend(); ++it)
    qlog(QStringLiteral("🔥 HotkeyManager: Registered ") + it->displayString() + QStringLiteral(" for ") + it->displayName);
}

void HotkeyManager::registerAllHotkeys() {
  qlog(QStringLiteral("🔥 HotkeyManager: Registering all hotkeys"));
  mergeMissingDefaults();
  observeParkedCards();
  const HotkeyTable table = m_hotkeys;
  for (auto it = table.cbegin(); it != table.cend(); ++it)
    if (isActionAvailable(it.key())) registerHotkey(it.key(), it.value());
  if (!m_settings.webCaptureNetworkEnabled()) unregisterHotkey(QStringLiteral("web_capture"));
  qlog(QStringLiteral("🔥 HotkeyManager: Finished registering all hotkeys"));
}

void HotkeyManager::registerHotkey(const QString& action, const HotkeyConfig& config) {
  unregisterHotkey(action);
  if (config.key.isEmpty()) return;
  const auto keysym = hotKeyKey(config.key);
  if (!keysym) {
    qlog(QStringLiteral("⚠️ Invalid key for hotkey: ") + config.key);
    return;
  }
  if (!config.modifiers.isEmpty()) {
    std::weak_ptr<bool> alive = m_alive;
    auto handler = [this, alive, action] {
      if (alive.lock()) hotkeyTriggered(action);
    };
    GlobalHotkeyFacility::Result result;
    if (m_facility)
      result = m_facility->registerHotkeyFor({action, HotkeyActions::displayName(action)}, *keysym,
                                             hotkeyModifierFlags(config.modifiers),
                                             GlobalHotkeyFacility::Precedence::normal, handler);
    else
      result.error = QStringLiteral("no desktop connection");
    if (!result.registration && result.heldElsewhere) noteHeldElsewhere(action, config.displayString());
    if (result.registration) {
      m_registeredHotkeys[action] = std::move(result.registration);
      qlog(QStringLiteral("🔥 Registered hotkey: ") + config.displayString() + QStringLiteral(" for ") + config.displayName);
    } else {
      qlog(QStringLiteral("❌ Failed to register hotkey: ") + config.displayString() + QStringLiteral(" for ") +
           config.displayName + QStringLiteral(" (") + result.error + QLatin1Char(')'));
    }
  } else {
    m_modifierlessKeyCodeToAction[*keysym] = action;
    m_modifierlessActionToKeyCode[action] = *keysym;
    installModifierlessMonitors();
    qlog(QStringLiteral("🔥 Registered modifier-less hotkey via NSEvent: ") + config.displayString() +
         QStringLiteral(" for ") + config.displayName);
  }
  if (action == HotkeyActions::window) registerMultiWindowCompanion(config);
}

bool HotkeyManager::isHeldByAnotherApplication(const HotkeyConfig& config) {
  if (!m_facility || config.key.isEmpty() || config.modifiers.isEmpty()) return false;
  const auto keysym = hotKeyKey(config.key);
  if (!keysym) return false;
  // Whether or not the action it is meant for may be used now.
  return m_facility->heldElsewhere(*keysym, hotkeyModifierFlags(config.modifiers));
}

void HotkeyManager::registerMultiWindowCompanion(const HotkeyConfig& window) {
  unregisterHotkey(HotkeyActions::multiWindow);
  const auto companionBinding = HotkeyActions::multiWindowCompanion(window);
  if (!companionBinding) return;
  const HotkeyConfig& companion = *companionBinding;
  const quint32 keysym = *hotKeyKey(companion.key);
  std::weak_ptr<bool> alive = m_alive;
  // A binding the user gave this shortcut explicitly wins over the derived companion.
  GlobalHotkeyFacility::Result result;
  if (m_facility)
    result = m_facility->registerHotkeyFor({HotkeyActions::multiWindow, HotkeyActions::displayName(HotkeyActions::multiWindow)},
                                           keysym, hotkeyModifierFlags(companion.modifiers),
                                           GlobalHotkeyFacility::Precedence::fallback, [this, alive] {
                                          if (alive.lock()) hotkeyTriggered(HotkeyActions::multiWindow);
                                        });
  else
    result.error = QStringLiteral("no desktop connection");
  if (!result.registration) {
    if (result.heldElsewhere) noteHeldElsewhere(HotkeyActions::multiWindow, companion.displayString());
    qlog(QStringLiteral("❌ Failed to register companion hotkey: ") + companion.displayString() +
         QStringLiteral(" for Multi-Window Screenshot (") + result.error + QLatin1Char(')'));
    return;
  }
  m_registeredHotkeys[HotkeyActions::multiWindow] = std::move(result.registration);
  qlog(QStringLiteral("🔥 Registered companion hotkey: ") + companion.displayString() +
       QStringLiteral(" for Multi-Window Screenshot"));
}

void HotkeyManager::noteHeldElsewhere(const QString& action, const QString& shortcut) {
  m_heldElsewhere[action] = shortcut;
  publishHeldElsewhereChange();
  scheduleHeldElsewhereRetry();
}

void HotkeyManager::scheduleHeldElsewhereRetry() {
  if (m_heldElsewhereRetryScheduled || m_heldElsewhere.empty()) return;
  m_heldElsewhereRetryScheduled = true;
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.after(kHeldElsewhereRetryMs, [this, alive] {
    if (!alive.lock()) return;
    m_heldElsewhereRetryScheduled = false;
    retryHeldElsewhere();
    scheduleHeldElsewhereRetry();
  }, this);
}

// One look at the desktop per refused key; only a key now free is registered again.
void HotkeyManager::retryHeldElsewhere() {
  if (m_grabsSuspended || !m_facility) return;
  const std::map<QString, QString> held = m_heldElsewhere;
  bool taken = false;
  for (const auto& [action, shortcut] : held) {
    const bool companion = action == HotkeyActions::multiWindow;
    std::optional<HotkeyConfig> config;
    if (companion) config = HotkeyActions::multiWindowCompanion(m_hotkeys.value(HotkeyActions::window));
    else if (m_hotkeys.contains(action)) config = m_hotkeys.value(action);
    if (!config || isHeldByAnotherApplication(*config)) continue;
    if (companion) registerMultiWindowCompanion(m_hotkeys.value(HotkeyActions::window));
    else if (isActionAvailable(action)) registerHotkey(action, *config);
    if (m_registeredHotkeys.count(action) > 0) {
      m_heldElsewhere.erase(action);
      taken = true;
      qlog(QStringLiteral("🔥 HotkeyManager: ") + shortcut + QStringLiteral(" is free again and ours"));
    }
  }
  if (taken) publishHeldElsewhereChange();
}

QStringList HotkeyManager::heldElsewhereActions() const {
  QStringList out;
  for (const auto& [action, shortcut] : m_heldElsewhere) out.append(action);
  return out;
}

void HotkeyManager::announceHeldElsewhere() { announceHeldElsewhere(m_heldElsewhere); }

void HotkeyManager::announceHeldElsewhere(const std::map<QString, QString>& held) {
  if (held.empty()) return;
  QStringList named;
  for (const auto& [action, shortcut] : held)
    named << shortcut + QStringLiteral(" (") + HotkeyActions::displayName(action) + QLatin1Char(')');
  const QString body = named.join(QStringLiteral(", ")) +
                       (named.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                       QStringLiteral(" in use by another application and will not reach Quillora. Choose other "
                                      "keys in Settings → Keyboard Shortcuts.");
  qlog(QStringLiteral("⚠️ HotkeyManager: held by another application: ") + named.join(QStringLiteral(", ")));
  if (m_targets.showCaptureNotification)
    m_targets.showCaptureNotification(QStringLiteral("Keyboard Shortcuts In Use"), body);
  else
    showCaptureNotification(QStringLiteral("Keyboard Shortcuts In Use"), body);
}

void HotkeyManager::unregisterOne(const QString& action) {
  if (m_heldElsewhere.erase(action) > 0) publishHeldElsewhereChange();
  if (m_registeredHotkeys.erase(action) > 0) qlog(QStringLiteral("🚫 Unregistered hotkey for action: ") + action);
  const auto it = m_modifierlessActionToKeyCode.find(action);
  if (it != m_modifierlessActionToKeyCode.end()) {
    const quint32 code = it->second;
    m_modifierlessActionToKeyCode.erase(it);
    // A later binding may have taken the key over; it keeps it.
    const auto owner = m_modifierlessKeyCodeToAction.find(code);
    if (owner != m_modifierlessKeyCodeToAction.end() && owner->second == action) m_modifierlessKeyCodeToAction.erase(owner);
    removeModifierlessMonitorsIfUnused();
    qlog(QStringLiteral("🚫 Unregistered modifier-less hotkey for action: ") + action);
  }
}

void HotkeyManager::unregisterHotkey(const QString& action) { unregisterOne(action); }

void HotkeyManager::unregisterAllHotkeys() {
  qlog(QStringLiteral("🚫 HotkeyManager: Unregistering all hotkeys"));
  QStringList ids;
  for (const auto& [id, registration] : m_registeredHotkeys) ids.append(id);
  for (const QString& id : ids) unregisterOne(id);
  m_modifierlessKeyCodeToAction.clear();
  m_modifierlessActionToKeyCode.clear();
  removeModifierlessMonitorsIfUnused();
  qlog(QStringLiteral("🚫 HotkeyManager: Finished unregistering all hotkeys"));
}

void HotkeyManager::installModifierlessMonitors() {
  if (m_modifierlessMonitor) return;
  if (m_facility) {
    std::weak_ptr<bool> alive = m_alive;
    m_modifierlessMonitor = m_facility->addKeyDownMonitor([this, alive](quint32 keysym, quint8 modifiers) {
      if (alive.lock()) handleModifierlessKeyDown(keysym, modifiers);
    });
  }
  if (m_modifierlessMonitor)
    qlog(QStringLiteral("🔥 HotkeyManager: Installed modifier-less NSEvent monitors"));
  else
    qlog(QStringLiteral("⚠️ HotkeyManager: Could not install modifier-less key monitors"));
}

void HotkeyManager::removeModifierlessMonitorsIfUnused() {
  if (!m_modifierlessKeyCodeToAction.empty()) return;
  m_modifierlessMonitor.reset();
  qlog(QStringLiteral("🚫 HotkeyManager: Removed modifier-less NSEvent monitors (no bindings remain)"));
}

bool HotkeyManager::handleModifierlessKeyDown(quint32 keysym, quint8 modifiers) {
  if (modifiers & KeyModifier::All) return false;
  if (m_grabsSuspended) return false;
  const auto it = m_modifierlessKeyCodeToAction.find(keysym);
  if (it == m_modifierlessKeyCodeToAction.end()) return false;
  const QString action = it->second;
  qlog(QStringLiteral("🎯 Modifier-less hotkey triggered: keyCode=%1 \u2192 ").arg(keysym) + action);
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.async([this, alive, action] {
    if (alive.lock()) executeAction(action);
  });
  return true;
}

void HotkeyManager::hotkeyTriggered(const QString& action) {
  qlog(QStringLiteral("🎯 Hotkey triggered: ") + action);
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.async([this, alive, action] {
    if (alive.lock()) executeAction(action);
  });
}

void HotkeyManager::setGrabsSuspended(bool suspended) {
  m_grabsSuspended = suspended;
  if (!m_facility) return;
  m_facility->setSuspended(suspended);
  if (!suspended) takeBackLostGrabs();
}

// A key another application took while the recorder held ours is no longer ours: it is shown and
// announced as one held at start-up is, and its registration, which no longer reaches us, goes.
void HotkeyManager::takeBackLostGrabs() {
  std::map<QString, QString> lost;
  for (const auto& [action, registration] : m_registeredHotkeys) {
    std::optional<HotkeyConfig> config;
    if (action == HotkeyActions::multiWindow) config = HotkeyActions::multiWindowCompanion(m_hotkeys.value(HotkeyActions::window));
    else if (m_hotkeys.contains(action)) config = m_hotkeys.value(action);
    if (!config || config->modifiers.isEmpty()) continue;
    const auto keysym = hotKeyKey(config->key);
    if (keysym && m_facility->lostOnResume(*keysym, hotkeyModifierFlags(config->modifiers)))
      lost[action] = config->displayString();
  }
  if (lost.empty()) return;
  for (const auto& [action, shortcut] : lost) {
    m_registeredHotkeys.erase(action);
    m_heldElsewhere[action] = shortcut;
  }
  publishHeldElsewhereChange();
  scheduleHeldElsewhereRetry();
  announceHeldElsewhere(lost);
}

QStringList HotkeyManager::registeredActions() const {
  QStringList out;
  for (const auto& [id, registration] : m_registeredHotkeys) out.append(id);
  return out;
}

QList<quint32> HotkeyManager::modifierlessKeys() const {
  QList<quint32> out;
  for (const auto& [code, action] : m_modifierlessKeyCodeToAction) out.append(code);
  return out;
}

int HotkeyManager::expectedCompanionCount() const {
  const auto it = m_hotkeys.constFind(HotkeyActions::window);
  return it != m_hotkeys.cend() && HotkeyActions::multiWindowCompanion(*it) ? 1 : 0;
}

void HotkeyManager::verifyHotkeyRegistration() {
  qlog(QStringLiteral("🔍 HotkeyManager: Verifying hotkey registration"));
  const int carbon = int(m_registeredHotkeys.size());
  // Bare-key bindings only work while the key monitor is installed.
  const int modifierless = m_modifierlessMonitor ? int(m_modifierlessActionToKeyCode.size()) : 0;
  const int registered = carbon + modifierless;
  int expected = expectedCompanionCount();
  for (auto it = m_hotkeys.cbegin(); it != m_hotkeys.cend(); ++it)
    if (isActionAvailable(it.key()) && hotKeyKey(it->key)) ++expected;
  qlog(QStringLiteral("🔍 HotkeyManager: %1 Carbon + %2 modifier-less = %3 registered, %4 expected")
           .arg(carbon)
           .arg(modifierless)
           .arg(registered)
           .arg(expected));
  if (registered == expected) {
    qlog(QStringLiteral("✅ HotkeyManager: Hotkey registration verified successfully"));
    return;
  }
  qlog(QStringLiteral("⚠️ HotkeyManager: Mismatch detected! Re-registering all hotkeys"));
  unregisterAllHotkeys();
  registerAllHotkeys();
}

bool HotkeyManager::isActionAvailable(const QString& action) const {
  if (action == HotkeyActions::multiWindow) return false;
  if (action == QLatin1String("web_capture") || action == QLatin1String("web_capture_new_window"))
    return m_settings.webCaptureNetworkEnabled();
  if (action == QLatin1String("web_recording_new_window")) return m_settings.webRecordingNetworkEnabled();
  if (action == QLatin1String("show_settings_windows_manager"))
    return m_settings.showSettingsWindowsManagerOnSettingsSections();
  if (action == QLatin1String("show_parked_settings_cards"))
    return onMainThread() ? m_settings.hasParkedCards() : s_parkedCardsAvailable.load();
  return true;
}

void HotkeyManager::refreshWebCaptureHotkey() {
  const QString id = QStringLiteral("web_capture");
  if (m_settings.webCaptureNetworkEnabled() && m_hotkeys.contains(id))
    registerHotkey(id, m_hotkeys.value(id));
  else
    unregisterHotkey(id);
}

void HotkeyManager::refreshSettingsWindowsManagerHotkey() {
  const QString id = QStringLiteral("show_settings_windows_manager");
  if (isActionAvailable(id) && m_hotkeys.contains(id))
    registerHotkey(id, m_hotkeys.value(id));
  else
    unregisterHotkey(id);
}

void HotkeyManager::refreshParkedCardsHotkey() {
  const QString id = QStringLiteral("show_parked_settings_cards");
  s_parkedCardsAvailable = m_settings.hasParkedCards();
  if (isActionAvailable(id) && m_hotkeys.contains(id))
    registerHotkey(id, m_hotkeys.value(id));
  else
    unregisterHotkey(id);
}

void HotkeyManager::observeParkedCards() {
  if (!onMainThread()) {
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler.async([this, alive] {
      if (alive.lock()) observeParkedCards();
    });
    return;
  }
  if (m_parkedSubscribed || !m_settings.observeParkedCards) return;
  s_parkedCardsAvailable = m_settings.hasParkedCards();
  m_parkedSubscribed = true;
  std::weak_ptr<bool> alive = m_alive;
  m_settings.observeParkedCards([this, alive](bool hasCards) {
    if (!alive.lock()) return;
    s_parkedCardsAvailable = hasCards;
    refreshParkedCardsHotkey();
  });
}
