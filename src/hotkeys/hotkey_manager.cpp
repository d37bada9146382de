#include "hotkeys/hotkey_manager.h"

#include "platform/desktop/desktop_session.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kStoreKey = QStringLiteral("CustomHotkeys");
const QString kDidChange = QStringLiteral("QuilloraHotkeysDidChange");
const QString kCancel = QStringLiteral("cancel_selection");

struct FactoryRow {
  const char* id;
  const char* key;
  std::initializer_list<const char*> modifiers;
};

HotkeyConfig clearedBinding(const QString& action, const HotkeyConfig* existing) {
  HotkeyConfig cleared;
  cleared.action = action;
  cleared.displayName = existing ? existing->displayName : HotkeyActions::displayName(action);
  if (cleared.displayName.isEmpty()) cleared.displayName = action;
  return cleared;
}

// The stored document: one member per binding, each with all four fields; anything else makes
// the whole document unreadable.
std::optional<HotkeyTable> decodeTable(const QByteArray& data) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  HotkeyTable table;
  const QJsonObject root = doc.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (!it.value().isObject()) return std::nullopt;
    auto config = HotkeyConfig::fromJson(it.value().toObject());
    if (!config) return std::nullopt;
    table.insert(it.key(), *config);
  }
  return table;
}

}  // namespace

std::atomic<bool> HotkeyManager::s_parkedCardsAvailable{false};

HotkeyManager::HotkeyManager(UserDefaults& defaults, NotificationCenter& center, Scheduler& scheduler,
                             GlobalHotkeyFacility* facility, RecordingManager& recording, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_center(center),
      m_scheduler(scheduler),
      m_facility(facility),
      m_recording(recording) {
  // Readers (menus, settings views) see the bindings before start-up registers them.
  loadHotkeys();
}

HotkeyManager::~HotkeyManager() {
  *m_alive = false;
  if (HotkeyRegistrationControl::installed() == this) HotkeyRegistrationControl::install(nullptr);
  unregisterAllHotkeys();
  m_modifierlessMonitor.reset();
  qlog(QStringLiteral("🧹 HotkeyManager: Cleaned up all resources"));
}

HotkeySettings hotkeySettingsFrom(AppSettings& a) {
  HotkeySettings s;
  s.recordingEngine = [&a] { return a.recordingEngine(); };
  s.recordingTarget = [&a] { return a.recordingTarget(); };
  s.displayMode = [&a] { return a.displayMode(); };
  s.webCaptureNetworkEnabled = [&a] { return a.webCaptureNetworkEnabled(); };
  s.webRecordingNetworkEnabled = [&a] { return a.webRecordingNetworkEnabled(); };
  s.cameraEnabled = [&a] { return a.cameraEnabled(); };
  s.appCoreCameraEnabled = [&a] { return a.appCoreCameraEnabled(); };
  s.isScreenRecordingEnabled = [&a] { return a.isScreenRecordingEnabled(); };
  s.allowScreenshotsDuringRecording = [&a] { return a.allowScreenshotsDuringRecording(); };
  s.showInformationNotes = [&a] { return a.showInformationNotes(); };
  s.showSettingsWindowsManagerOnSettingsSections = [&a] { return a.showSettingsWindowsManagerOnSettingsSections(); };
  s.isAppCoreAudioOnlyCapture = [&a] { return ::isAppCoreAudioOnlyCapture(a); };
  return s;
}

HotkeyManager& HotkeyManager::shared() {
  static HotkeyManager* instance = [] {
    auto& x11 = X11GlobalHotkeys::shared();
    GlobalHotkeyFacility* facility = x11.isConnected() ? &x11 : nullptr;
    // On Wayland an X grab sees keys only while an X11 window has the focus: the desktop binds
    // them, through its portal, where it can.
    if (DesktopSession::isWayland()) facility = new PortalGlobalShortcuts(facility);
    auto* manager = new HotkeyManager(UserDefaults::standard(), NotificationCenter::defaultCenter(), Scheduler::main(),
                                      facility, RecordingManager::shared());
    manager->setSettings(hotkeySettingsFrom(AppSettings::shared()));
    return manager;
  }();
  return *instance;
}

void HotkeyManager::setHotkeys(const HotkeyTable& table) {
  m_hotkeys = table;
  emit hotkeysChanged();
}

HotkeyTable HotkeyManager::defaultHotkeys() {
  static const FactoryRow rows[] = {
      {"screenshot_selection", "4", {"command", "shift"}},
      {"screenshot_fullscreen", "3", {"command", "shift"}},
      {"screenshot_window", "5", {"command", "shift"}},
      {"screenshot_current_display", "6", {"command", "shift"}},
      {"capture_all_displays", "7", {"command", "shift"}},
      {"web_capture", "8", {"command", "shift"}},
      {"web_capture_new_window", "n", {"command", "shift"}},
      // A key of its own: one key grabbed for both new-window actions reaches only one of them.
      {"web_recording_new_window", "b", {"command", "shift"}},
      {"recording_toggle", "r", {"command", "shift"}},
      {"recording_pause_toggle", "p", {"command", "shift"}},
      {"show_microphone_status", "m", {"command", "shift"}},
      {"camera_toggle", "c", {"command", "shift"}},
      {"show_settings", ",", {"command", "shift"}},
      {"cancel_selection", ".", {"command"}},
      {"floating_toolkit_toggle", "t", {"command", "shift", "option"}},
      {"show_archiver", "a", {"command", "option", "control"}},
      {"toggle_magnifier", "m", {"command", "option", "control"}},
      {"show_magnifier_controls", "p", {"command", "option", "control"}},
      {"magnifier_zoom_in", "=", {"command", "option", "control"}},
      {"magnifier_zoom_out", "-", {"command", "option", "control"}},
      {"magnifier_toggle_focus_mode", "f", {"command", "option", "control"}},
      {"magnifier_toggle_freeze", "g", {"command", "option", "control"}},
      {"show_settings_popout_launcher", "p", {"command", "option"}},
      {"show_settings_windows_manager", "", {}},
      {"show_parked_settings_cards", "", {}},
      {"show_quillora_tools_launcher", "t", {"command", "option"}},
  };
  HotkeyTable table;
  for (const auto& row : rows) {
    HotkeyConfig config;
    config.key = QString::fromLatin1(row.key);
    for (const char* m : row.modifiers) config.modifiers.append(QString::fromLatin1(m));
    config.action = QString::fromLatin1(row.id);
    config.displayName = HotkeyActions::displayName(config.action);
    table.insert(config.action, config);
  }
  return table;
}

void HotkeyManager::loadHotkeys() {
  qlog(QStringLiteral("📥 HotkeyManager: Loading hotkeys from UserDefaults"));
  std::optional<HotkeyTable> stored;
  if (const auto data = m_defaults.dataValue(kStoreKey)) stored = decodeTable(*data);
  if (!stored) {
    qlog(QStringLiteral("📥 HotkeyManager: No saved hotkeys found, loading defaults"));
    m_hotkeys = defaultHotkeys();
    saveHotkeys();
    qlog(QStringLiteral("📥 HotkeyManager: Saved %1 default hotkeys to UserDefaults").arg(m_hotkeys.size()));
    publishHotkeysChange();
    return;
  }

  m_hotkeys = *stored;
  bool changed = false;
  for (const QString& retired : HotkeyActions::retired()) {
    if (m_hotkeys.remove(retired) > 0) {
      changed = true;
      qlog(QStringLiteral("📥 HotkeyManager: Removed retired \u201C%1\u201D shortcut from saved preferences").arg(retired));
    }
  }

  const HotkeyTable factory = defaultHotkeys();
  const auto cancel = m_hotkeys.constFind(kCancel);
  if (cancel != m_hotkeys.cend() && cancel->key == QLatin1String("escape") && cancel->modifiers.isEmpty() &&
      factory.contains(kCancel)) {
    m_hotkeys.insert(kCancel, factory.value(kCancel));
    changed = true;
    qlog(QStringLiteral("📥 HotkeyManager: Migrated factory Escape \u201Ccancel_selection\u201D binding to ") +
         factory.value(kCancel).displayString());
  }

  const int added = addMissingFactoryRows();
  if (added > 0 || changed) {
    saveHotkeys();
    qlog(QStringLiteral("📥 HotkeyManager: Added %1 new default hotkey(s) to saved preferences").arg(added));
  }
  qlog(QStringLiteral("📥 HotkeyManager: Loaded %1 saved hotkeys from UserDefaults").arg(m_hotkeys.size()));
  publishHotkeysChange();
}

void HotkeyManager::saveHotkeys() {
  qlog(QStringLiteral("💾 HotkeyManager: Saving hotkeys to UserDefaults"));
  QJsonObject root;
  for (auto it = m_hotkeys.cbegin(); it != m_hotkeys.cend(); ++it) root.insert(it.key(), it.value().toJson());
  m_defaults.set(kStoreKey, QJsonDocument(root).toJson(QJsonDocument::Compact));
  qlog(QStringLiteral("💾 HotkeyManager: Successfully saved %1 hotkeys").arg(m_hotkeys.size()));
}

void HotkeyManager::publishHeldElsewhereChange() {
  emit heldElsewhereChanged();
  // The menus show the keys that are ours: the same refresh as a changed table.
  m_center.post(kDidChange, QVariant::fromValue<QObject*>(this));
}

void HotkeyManager::publishHotkeysChange() {
  setHotkeys(m_hotkeys);
  m_center.post(kDidChange, QVariant::fromValue<QObject*>(this));
}

int HotkeyManager::addMissingFactoryRows() {
  const HotkeyTable factory = defaultHotkeys();
  int added = 0;
  for (auto it = factory.cbegin(); it != factory.cend(); ++it) {
    if (!m_hotkeys.contains(it.key())) {
      m_hotkeys.insert(it.key(), it.value());
      ++added;
    }
  }
  return added;
}

int HotkeyManager::mergeMissingDefaults() {
  const int added = addMissingFactoryRows();
  if (added > 0) {
    qlog(QStringLiteral("🔥 HotkeyManager: Re-merged %1 missing default hotkey(s) before registration").arg(added));
    publishHotkeysChange();
    saveHotkeys();
  }
  return added;
}

void HotkeyManager::removeHotkey(const QString& action) {
  unregisterHotkey(action);
  const auto existing = m_hotkeys.constFind(action);
  m_hotkeys.insert(action, clearedBinding(action, existing != m_hotkeys.cend() ? &*existing : nullptr));
  if (action == HotkeyActions::window) unregisterHotkey(HotkeyActions::multiWindow);
  publishHotkeysChange();
  saveHotkeys();
}

void HotkeyManager::clearAllHotkeys() {
  unregisterAllHotkeys();
  HotkeyTable cleared;
  for (auto it = m_hotkeys.cbegin(); it != m_hotkeys.cend(); ++it)
    cleared.insert(it.key(), clearedBinding(it.key(), &it.value()));
  // Factory actions without a member would be merged back at the next load.
  const HotkeyTable factory = defaultHotkeys();
  for (auto it = factory.cbegin(); it != factory.cend(); ++it)
    if (!cleared.contains(it.key())) cleared.insert(it.key(), clearedBinding(it.key(), &it.value()));
  m_hotkeys = cleared;
  publishHotkeysChange();
  saveHotkeys();
  qlog(QStringLiteral("🧹 HotkeyManager: Cleared all keyboard shortcuts"));
}

HotkeyAssignment HotkeyManager::assignHotkey(const QString& action, const HotkeyConfig& config) {
  if (isHeldByAnotherApplication(config)) {
    qlog(QStringLiteral("❌ Not assigning ") + config.displayString() + QStringLiteral(" to ") + action +
         QStringLiteral(": another application holds this shortcut"));
    return HotkeyAssignment::heldByAnotherApplication;
  }
  m_hotkeys.insert(action, config);
  publishHotkeysChange();
  saveHotkeys();
  if (isActionAvailable(action))
    registerHotkey(action, config);
  else
    unregisterHotkey(action);
  return HotkeyAssignment::stored;
}

namespace {

bool sameShortcut(const HotkeyConfig& a, const HotkeyConfig& b) {
  return !a.key.isEmpty() && a.key.compare(b.key, Qt::CaseInsensitive) == 0 &&
         hotkeyModifierFlags(a.modifiers) == hotkeyModifierFlags(b.modifiers);
}

}  // namespace

QStringList HotkeyManager::conflictingActions(const HotkeyConfig& candidate,
                                              const std::optional<QString>& editing) const {
  QStringList out;
  if (candidate.key.isEmpty()) return out;
  for (auto it = m_hotkeys.cbegin(); it != m_hotkeys.cend(); ++it) {
    if ((editing && it.key() == *editing) || it.key() == HotkeyActions::multiWindow || it->key.isEmpty()) continue;
    if (sameShortcut(candidate, *it)) out.append(it.key());
  }
  return out;
}

std::optional<QString> HotkeyManager::conflictingActionName(const HotkeyConfig& candidate,
                                                            const std::optional<QString>& editing) const {
  const QStringList direct = conflictingActions(candidate, editing);
  if (!direct.isEmpty()) return m_hotkeys.value(direct.first()).displayName;
  if (candidate.key.isEmpty()) return std::nullopt;
  const bool editingWindow = editing && (*editing == HotkeyActions::window || *editing == HotkeyActions::multiWindow);
  if (!editingWindow) {
    // The companion is derived, never stored, yet it holds its shortcut just the same.
    const auto window = m_hotkeys.constFind(HotkeyActions::window);
    if (window != m_hotkeys.cend()) {
      if (const auto companion = HotkeyActions::multiWindowCompanion(*window); companion && sameShortcut(candidate, *companion))
        return companion->displayName;
    }
  } else if (const auto companion = HotkeyActions::multiWindowCompanion(candidate)) {
    const QStringList viaCompanion = conflictingActions(*companion, editing);
    if (!viaCompanion.isEmpty()) return m_hotkeys.value(viaCompanion.first()).displayName;
  }
  return std::nullopt;
}

QString HotkeyManager::shortcutDisplayString(const QString& action) const {
  const auto it = m_hotkeys.constFind(action);
  if (it != m_hotkeys.cend()) return it->key.isEmpty() ? QString() : it->displayString();
  // Only an action without any member falls back to its factory shortcut; one the user cleared
  // shows that it has none.
  const HotkeyConfig factory = defaultHotkeys().value(action);
  return factory.key.isEmpty() ? QString() : factory.displayString();
}

std::optional<QString> HotkeyManager::savedShortcutDisplayString(const QString& action) const {
  const auto it = m_hotkeys.constFind(action);
  if (it == m_hotkeys.cend() || it->key.isEmpty()) return std::nullopt;
  return it->displayString();
}

std::optional<QString> HotkeyManager::multiWindowCompanionShortcut() const {
  const auto it = m_hotkeys.constFind(HotkeyActions::window);
  if (it == m_hotkeys.cend() || isHeldElsewhere(HotkeyActions::multiWindow)) return std::nullopt;
  if (const auto companion = HotkeyActions::multiWindowCompanion(*it)) return companion->displayString();
  return std::nullopt;
}
