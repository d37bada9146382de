#pragma once

#include "hotkeys/hotkey_action_targets.h"
#include "hotkeys/hotkey_actions.h"
#include "settings/store/hotkey_registration_control.h"

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

class GlobalHotkeyFacility;
class GlobalHotkeyRegistration;
class NotificationCenter;
class RecordingManager;
class Scheduler;
class UserDefaults;

// The one table of hot-key bindings: stored under "CustomHotkeys", registered system-wide, and
// the dispatcher that turns a used shortcut into one call on the owning subsystem. Main thread.
class HotkeyManager : public QObject, public HotkeyRegistrationControl {
  Q_OBJECT
 public:
  // facility may be null (no desktop to register with): registrations then fail and are logged.
  HotkeyManager(UserDefaults& defaults, NotificationCenter& center, Scheduler& scheduler,
                GlobalHotkeyFacility* facility, RecordingManager& recording, QObject* parent = nullptr);
  ~HotkeyManager() override;
  // The application's manager: standard defaults, the X11 shortcuts, and the shared settings.
  // The action targets are wired by the application at start-up.
  static HotkeyManager& shared();

  void setActionTargets(HotkeyActionTargets targets) { m_targets = std::move(targets); }
  void setSettings(HotkeySettings settings) { m_settings = std::move(settings); }
  const HotkeySettings& settings() const { return m_settings; }
  const HotkeyActionTargets& actionTargets() const { return m_targets; }
  // Where the shortcuts are registered (null: nowhere).
  GlobalHotkeyFacility* facility() const { return m_facility; }

  // --- The table and its storage ---
  const HotkeyTable& hotkeys() const { return m_hotkeys; }
  void setHotkeys(const HotkeyTable& table);  // tells observers (hotkeysChanged)
  static HotkeyTable defaultHotkeys();
  void loadHotkeys();
  void saveHotkeys();
  void publishHotkeysChange();
  int mergeMissingDefaults();
  // Clears one action's shortcut. The action keeps its member with an empty key, so the cleared
  // shortcut stays cleared through later loads and full registrations.
  void removeHotkey(const QString& action);
  // Clears every shortcut the same way.
  void clearAllHotkeys();
  // Stores a binding for its action, announces and saves it, and registers it when the action is
  // available (unregisters it otherwise): what a settings row does with a recorded shortcut. A
  // shortcut another application holds is refused and nothing changes: it would never reach us.
  HotkeyAssignment assignHotkey(const QString& action, const HotkeyConfig& config);
  // Whether another application holds the binding's shortcut system-wide (asked of the desktop).
  bool isHeldByAnotherApplication(const HotkeyConfig& config);
  // The display name of another action bound to the candidate's shortcut, including the
  // multi-window companion of the window screenshot.
  std::optional<QString> conflictingActionName(const HotkeyConfig& candidate,
                                               const std::optional<QString>& editing) const;
  // Every action (besides the edited one) whose own binding uses the candidate's shortcut.
  QStringList conflictingActions(const HotkeyConfig& candidate, const std::optional<QString>& editing) const;

  // --- Printable forms ---
  QString shortcutDisplayString(const QString& action) const;
  std::optional<QString> savedShortcutDisplayString(const QString& action) const;
  std::optional<QString> multiWindowCompanionShortcut() const;

  // --- Registration ---
  void start();
  void verifyHotkeyRegistration();
  void registerAllHotkeys();
  void registerHotkey(const QString& action, const HotkeyConfig& config);
  void unregisterHotkey(const QString& action);
  void unregisterAllHotkeys();
  bool handleModifierlessKeyDown(quint32 keysym, quint8 modifiers);
  // While a shortcut is being recorded, our own shortcuts are given back to the desktop.
  void setGrabsSuspended(bool suspended);
  QStringList registeredActions() const;
  // The actions whose shortcut another application held when it was registered: the desktop
  // gives it to that application, so it is shown as not ours (the row says so, the tray shows no
  // key) until it is registered again.
  bool isHeldElsewhere(const QString& action) const { return m_heldElsewhere.count(action) > 0; }
  QStringList heldElsewhereActions() const;
  QList<quint32> modifierlessKeys() const;
  bool hasModifierlessMonitor() const { return bool(m_modifierlessMonitor); }

  // --- Dispatch ---
  void executeAction(const QString& action);
  // The two new-window actions; the first answers whether the action's family opened one.
  bool tryOpenNewBrowserWindow(const QString& action);
  void openNewBrowserWindow(const QString& action);
  // The screenshot service's recording guard (the launcher dims its capture rows with it).
  bool isScreenshotBlocked() const;

  // --- Availability ---
  bool isActionAvailable(const QString& action) const;
  void refreshWebCaptureHotkey() override;
  void refreshSettingsWindowsManagerHotkey();
  void refreshParkedCardsHotkey();
  void observeParkedCards();

 signals:
  void hotkeysChanged();
  void heldElsewhereChanged();

 private:
  void hotkeyTriggered(const QString& action);
  void registerMultiWindowCompanion(const HotkeyConfig& windowBinding);
  void installModifierlessMonitors();
  void removeModifierlessMonitorsIfUnused();
  int expectedCompanionCount() const;
  int addMissingFactoryRows();
  void unregisterOne(const QString& action);
  void noteHeldElsewhere(const QString& action, const QString& shortcut);
  void announceHeldElsewhere();
  void announceHeldElsewhere(const std::map<QString, QString>& held);
  void takeBackLostGrabs();
  void publishHeldElsewhereChange();
  // A key the other application lets go of is taken again, a few seconds later at most.
  void scheduleHeldElsewhereRetry();
  void retryHeldElsewhere();
  void runBranch(const QString& action);
  void captureAllDisplays();
  void toggleRecording();
  void togglePause();
  void toggleCamera();
  void cancelSelection();
  bool magnifierGate() const;

  UserDefaults& m_defaults;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  GlobalHotkeyFacility* m_facility;
  RecordingManager& m_recording;
  HotkeyActionTargets m_targets;
  HotkeySettings m_settings;

  HotkeyTable m_hotkeys;
  std::map<QString, std::unique_ptr<GlobalHotkeyRegistration>> m_registeredHotkeys;
  std::map<QString, QString> m_heldElsewhere;  // action → its shortcut as shown
  std::map<quint32, QString> m_modifierlessKeyCodeToAction;
  std::map<QString, quint32> m_modifierlessActionToKeyCode;
  std::unique_ptr<GlobalHotkeyRegistration> m_modifierlessMonitor;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // handlers hold it weakly
  bool m_parkedSubscribed = false;
  bool m_grabsSuspended = false;
  bool m_heldElsewhereRetryScheduled = false;

  static std::atomic<bool> s_parkedCardsAvailable;
};
