// Creating the tray item after launch, verifying and repairing it, the observers that keep it
// current, Escape during our own selections, and the stored icon colour.
#include "app/menu_bar/menu_bar_manager.h"

#include "app/menu_bar/views/status_menu_builder.h"
#include "platform/desktop/desktop_session.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/status_item.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_value_rules.h"
#include "web/browser/browser_window_directory.h"

#include <QMenu>
#include <QPointer>

namespace {

constexpr int kSetupDelayMs = 500;
constexpr int kFirstVerificationMs = 500;
constexpr int kSecondVerificationMs = 2000;
// After the verifications and their repairs: a tray still missing then is none.
constexpr int kNoTrayNoticeMs = 4000;
constexpr int kPlacementRetryMs = 300;
constexpr int kActivationVerificationMs = 100;
constexpr int kDeactivationRecreationMs = 200;
constexpr qint64 kIntegrityRecoveryAfterMs = 60000;
// Both monitors see one press of Escape in our own window; it is acted on once.
constexpr qint64 kEscapeRepeatWindowMs = 300;
const QString kPositionKeyPrefix = QStringLiteral("NSStatusItem Preferred Position Item-");

}  // namespace

void MenuBarManager::initializeImmediate() {
  qlog(QStringLiteral("🚀 MenuBarManager.initializeImmediate() called"));
  if (m_initializationScheduled) return;
  m_initializationScheduled = true;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kSetupDelayMs, [self] {
    if (self) self->performMenuBarInitialization();
  }, this);
}

void MenuBarManager::performMenuBarInitialization() {
  qlog(QStringLiteral("🔧 Performing menu bar initialization on main queue"));
  if (m_services.isLoginLaunch && m_services.isLoginLaunch()) {
    qlog(QStringLiteral("🔧 Detected potential login startup via LaunchAgent presence"));
    qlog(QStringLiteral("🔧 Detected login startup - applying special initialization"));
  }
  qlog(QStringLiteral("🔧 About to call setupMenuBar()"));
  setupMenuBar();
  qlog(QStringLiteral("✅ setupMenuBar() completed"));
  m_isMenuBarValid = true;
  m_lastRecreationTime = m_services.scheduler->now();

  QPointer<MenuBarManager> self(this);
  for (int delay : {kFirstVerificationMs, kSecondVerificationMs}) {
    m_services.scheduler->after(delay, [self] {
      if (self) self->verifyMenuBarCreation();
    }, this);
  }

  m_services.scheduler->after(kNoTrayNoticeMs, [self] {
    if (self) self->sayHowToReachWithoutTray();
  }, this);

  qlog(QStringLiteral("🔧 Setting up activation monitoring to prevent interference"));
  if (m_services.observeApplicationActivation && !m_activationObserved) {
    m_activationObserved = true;
    m_services.observeApplicationActivation(this, [self](bool active) {
      if (!self) return;
      if (active) self->handleAppActivation();
      else self->handleAppDeactivation();
      self->handleSystemEvent();
    });
  }
  // Display changes replace the tray item; one observer at a time.
  observeDisplayConfigurationChanges();
  qlog(QStringLiteral("✅ Activation monitoring set up"));
  setupGlobalEscapeMonitoring();
}

void MenuBarManager::setupMenuBar() {
  qlog(QStringLiteral("🚀 Setting up menu bar status items"));
  qlog(QStringLiteral("📷 Creating screenshot status item..."));
  m_statusItem.reset();
  if (m_services.makeStatusItem) m_statusItem = m_services.makeStatusItem();
  if (!m_statusItem) {
    qlog(QStringLiteral("❌ Failed to create screenshot status item button"));
    return;
  }
  // The desktop offers no way to remove a tray icon by dragging: nothing to switch off.
  m_statusItem->setAutosaveName(autosaveName);
  m_statusItem->setImage(baseStatusSymbol(), iconDescription);
  m_statusItem->setToolTip(idleToolTip);
  m_statusItem->setVisible(true);
  applyIconColor();
  qlog(QStringLiteral("✅ Screenshot status item created successfully"));

  QMenu* menu = StatusMenuBuilder(menuContext()).buildStatusMenu();
  installMenu(menu);
  rebuildStatusMenu(menu);
  qlog(QStringLiteral("✅ Unified menu bar status item created successfully"));
  updateStatusItemBadge();
  registerStatusItemObservers();
}

void MenuBarManager::refreshRecordingStatus() {
  if (QMenu* menu = statusMenu()) rebuildStatusMenu(menu);
  updateStatusItemBadge();
}

void MenuBarManager::registerStatusItemObservers() {
  // Once per posting however often the item was recreated: a new run replaces the old one.
  m_statusItemObservers.clear();
  QPointer<MenuBarManager> self(this);
  Scheduler* scheduler = m_services.scheduler;
  auto hasMenu = [self] { return self && self->statusMenu(); };
  auto rebuildLater = [self, scheduler] {
    scheduler->async([self] {
      if (self && self->statusMenu()) self->rebuildStatusMenu(self->statusMenu());
    });
  };

  // A pause held for a start under way shows as paused before anything records.
  connect(m_services.recording, &RecordingManager::pauseHeldChanged, this, &MenuBarManager::refreshRecordingStatus,
          Qt::UniqueConnection);
  // So does a start whose target is being chosen: its Stop closes the picker.
  connect(m_services.recording, &RecordingManager::startUnderWayChanged, this, &MenuBarManager::refreshRecordingStatus,
          Qt::UniqueConnection);
  // Queued: the stop that tells it is still under way.
  connect(m_services.recording, &RecordingManager::stopUnderWayChanged, this, &MenuBarManager::refreshRecordingStatus,
          Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
  m_statusItemObservers.add(QStringLiteral("RecordingStateChanged"), [=](const Notification& n) {
    if (!hasMenu()) return;
    const QVariant object = n.object;
    scheduler->async([self, object] {
      if (!self) return;
      if (QMenu* menu = self->statusMenu()) self->rebuildStatusMenu(menu);
      self->updateStatusItemBadge();
      if (QMenu* menu = self->statusMenu()) StatusMenuBuilder(self->menuContext()).refreshScreenshotItemsAvailability(menu);
      if (object.typeId() != QMetaType::Bool) return;
      if (object.toBool()) self->startBadgeRefreshTimer();
      else self->stopBadgeRefreshTimer();
    });
  });
  m_statusItemObservers.add(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [=](const Notification&) {
    if (!hasMenu()) return;
    scheduler->async([self] {
      if (self && self->statusMenu()) self->requestMenuRecreation();
    });
  });
  m_statusItemObservers.add(QStringLiteral("WebRecordingStateChanged"), [=](const Notification&) {
    if (hasMenu()) rebuildLater();
  });
  m_statusItemObservers.add(QStringLiteral("AppSettingsChanged"), [=](const Notification&) {
    if (!hasMenu()) return;
    scheduler->async([self] {
      if (!self) return;
      if (QMenu* menu = self->statusMenu()) self->rebuildStatusMenu(menu);
      self->updateStatusItemBadge();
    });
  });
  m_statusItemObservers.add(QStringLiteral("MobilityCoreStateChanged"), [=](const Notification&) {
    scheduler->async([self] {
      if (self) self->updateStatusItemBadge();
    });
  });
  m_statusItemObservers.add(QStringLiteral("DisplayModeChanged"), [=](const Notification&) {
    if (!hasMenu()) return;
    scheduler->async([self] {
      if (!self) return;
      qlog(QStringLiteral("🖥️ MenuBarManager: Display mode changed, recreating menu"));
      self->requestMenuRecreation();
    });
  });
  for (const char* name : {"CameraSettingsChanged", "CameraCorePowerChanged", "AppCoreCameraChanged"}) {
    m_statusItemObservers.add(QString::fromLatin1(name), [=](const Notification&) {
      if (hasMenu()) rebuildLater();
    });
  }
}

void MenuBarManager::refreshOnApplicationActivation() {
  const auto* browsers = BrowserWindowDirectory::installed();
  const bool browserOpen =
      browsers && (browsers->openWebCaptureWindowCount() > 0 || browsers->openWebRecordingWindowCount() > 0);
  if (!browserOpen || !statusMenu()) return;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self && self->statusMenu()) self->rebuildStatusMenu(self->statusMenu());
  });
}

bool MenuBarManager::hasPopulatedStatusMenu() const {
  const QMenu* menu = statusMenu();
  return m_statusItem && menu && !menu->actions().isEmpty();
}

void MenuBarManager::verifyMenuBarCreation() {
  if (m_statusItem && m_statusItem->exists() && hasPopulatedStatusMenu()) {
    qlog(QStringLiteral("✅ Menu bar creation verified successfully"));
    return;
  }
  qlog(QStringLiteral("⚠️ Menu bar creation verification failed, attempting recovery"));
  forceRecreateMenuBar();
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kPlacementRetryMs, [self] {
    if (self) self->retryStatusItemPlacement();
  }, this);
}

void MenuBarManager::sayHowToReachWithoutTray() {
  if (m_statusItem && m_statusItem->exists()) return;
  qlog(QStringLiteral("⚠️ No tray on this desktop (no StatusNotifierItem host, no XEmbed tray): Quillora is reached "
                      "through the launcher's actions and quillora-action"));
  // Many Wayland desktops show no tray at all: there the user would see nothing of Quillora.
  if (!DesktopSession::isWayland() || !m_services.showCaptureNotification) return;
  m_services.showCaptureNotification(
      QStringLiteral("Quillora Is Running"),
      QStringLiteral("This desktop shows no tray icon. Reach Quillora from its launcher's actions, or bind a "
                     "command such as “quillora-action take-screenshot” in your desktop's keyboard settings."));
}

void MenuBarManager::retryStatusItemPlacement() {
  if (m_statusItem && m_statusItem->exists() && hasPopulatedStatusMenu()) return;
  if (m_didClearStatusItemPositions) return;
  qlog(QStringLiteral("🧹 Clearing cached NSStatusItem positions (one-time fallback)"));
  for (int i = 0; i < 10; ++i) m_services.defaults->remove(kPositionKeyPrefix + QString::number(i));
  m_didClearStatusItemPositions = true;
  forceRecreateMenuBar();
}

void MenuBarManager::forceRecreateMenuBar() {
  qlog(QStringLiteral("🔧 MenuBarManager: Force recreating menu bar"));
  if (m_isStatusMenuOpen) {
    // The open menu belongs to the item: the recreation waits until the menu has closed.
    m_hasPendingItemRecreation = true;
    return;
  }
  std::optional<QString> savedName;
  if (m_statusItem) {
    savedName = m_statusItem->autosaveName();
    m_statusItem.reset();
  }
  setupMenuBar();
  if (savedName && !savedName->isEmpty() && m_statusItem) m_statusItem->setAutosaveName(*savedName);
  observeDisplayConfigurationChanges();
  m_isMenuBarValid = true;
  m_lastRecreationTime = m_services.scheduler->now();
  qlog(QStringLiteral("✅ MenuBarManager: Menu bar force recreation completed"));
}

void MenuBarManager::recreateMenuForDisplayMode() {
  qlog(QStringLiteral("🔄 MenuBarManager: Recreating menu for display mode: ") + m_services.settings->displayMode());
  if (!m_statusItem) {
    qlog(QStringLiteral("⚠️ Cannot recreate menu - status item is nil"));
    return;
  }
  const QString name = m_statusItem->autosaveName().isEmpty() ? autosaveName : m_statusItem->autosaveName();
  QMenu* menu = StatusMenuBuilder(menuContext()).buildStatusMenu();
  installMenu(menu);
  m_statusItem->setAutosaveName(name);
  rebuildStatusMenu(menu);
  updateStatusItemBadge();
  qlog(QStringLiteral("✅ Menu recreated with position protection applied"));
}

void MenuBarManager::checkMenuBarIntegrity() {
  if (m_statusItem && hasPopulatedStatusMenu() && m_statusItem->exists()) {
    m_isMenuBarValid = true;
    return;
  }
  qlog(QStringLiteral("⚠️ MenuBarManager: Menu bar integrity check failed"));
  m_isMenuBarValid = false;
  if (m_lastRecreationTime.msecsTo(m_services.scheduler->now()) > kIntegrityRecoveryAfterMs) {
    qlog(QStringLiteral("🔧 MenuBarManager: Attempting integrity recovery"));
    forceRecreateMenuBar();
  }
}

void MenuBarManager::handleAppActivation() {
  qlog(QStringLiteral("🔧 App activation detected - ensuring menu bar integrity"));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kActivationVerificationMs, [self] {
    if (self) self->verifyMenuBarCreation();
  }, this);
  m_services.scheduler->async([self] {
    if (self) self->updateStatusItemBadge();
  });
  refreshOnApplicationActivation();
}

void MenuBarManager::handleAppDeactivation() {
  qlog(QStringLiteral("🔧 App deactivation detected - maintaining menu bar state"));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self) self->updateStatusItemBadge();
  });
  refreshOnApplicationActivation();
  if (m_isMenuBarValid) return;
  qlog(QStringLiteral("⚠️ Menu bar invalid after deactivation, attempting recovery"));
  m_services.scheduler->after(kDeactivationRecreationMs, [self] {
    if (self) self->forceRecreateMenuBar();
  }, this);
}

// --- Escape ---------------------------------------------------------------------------------

void MenuBarManager::setupGlobalEscapeMonitoring() {
  qlog(QStringLiteral("🔧 Setting up ULTRA-AGGRESSIVE global escape key monitoring"));
  QPointer<MenuBarManager> self(this);
  // Escape is acted on only while our own selection or window pick runs, and is never taken
  // away from the window it was meant for.
  auto running = [self] {
    return self && self->m_services.isScreenshotOperationRunning && self->m_services.isScreenshotOperationRunning();
  };
  if (m_services.addGlobalEscapeMonitor) {
    m_globalEscapeMonitor = m_services.addGlobalEscapeMonitor([self, running] {
      if (!running()) return;
      qlog(QStringLiteral("🚨 ULTRA-AGGRESSIVE ESCAPE: Global escape key detected - FORCE CANCELLING EVERYTHING"));
      if (self) self->handleEscapeKey();
    });
  }
  if (m_services.addLocalEscapeMonitor) {
    m_localEscapeMonitor = m_services.addLocalEscapeMonitor([self, running] {
      if (!running()) return;
      qlog(QStringLiteral("🚨 ULTRA-AGGRESSIVE ESCAPE: Local escape key detected - FORCE CANCELLING EVERYTHING"));
      if (self) self->handleEscapeKey();
    });
  }
  qlog(QStringLiteral("✅ ULTRA-AGGRESSIVE global escape key monitoring set up - Escape will FORCE cancel ALL operations"));
}

void MenuBarManager::handleEscapeKey() {
  const qint64 now = m_services.scheduler->monotonicMs();
  if (m_lastEscapeHandledMs >= 0 && now - m_lastEscapeHandledMs < kEscapeRepeatWindowMs) return;
  m_lastEscapeHandledMs = now;
  qlog(QStringLiteral("🚨 ESC PRESSED: Cancelling screenshot operations only"));
  qlog(QStringLiteral("🔄 Gently terminating screenshot processes..."));
  // The pick of a window to record is a recording's, and is called so.
  const bool recordingPick = m_services.isRecordingPickerActive && m_services.isRecordingPickerActive();
  // Ends our pick and stops our own helper by its PID; nothing else is touched.
  if (m_services.cancelAllScreenshotOperations) m_services.cancelAllScreenshotOperations();
  qlog(QStringLiteral("✅ Screenshot processes terminated gently"));
  auto notify = m_services.showCaptureNotification;
  m_services.scheduler->async([notify, recordingPick] {
    if (!notify) return;
    if (recordingPick) notify(QStringLiteral("Recording Cancelled"), QStringLiteral("ESC pressed - the recording was not started"));
    else notify(QStringLiteral("Screenshots Cancelled"), QStringLiteral("ESC pressed - screenshot operations stopped"));
  });
  qlog(QStringLiteral("✅ ESC HANDLED: Screenshot operations cancelled, app continues running"));
}

// --- The stored icon colour -----------------------------------------------------------------

void MenuBarManager::loadIconColor() {
  UserDefaults& defaults = *m_services.defaults;
  if (!defaults.hasStoredValue(iconColorKey)) {
    m_selectedIconColor = defaultIconColor();
    qlog(QStringLiteral("ℹ️ No saved icon color found, using default"));
    return;
  }
  const std::optional<QString> text = defaults.stringValue(iconColorKey);
  if (!text) {
    qlog(QStringLiteral("❌ Failed to load saved icon color: the stored value is not #RRGGBBAA text"));
    return;
  }
  const std::optional<QColor> colour = SettingRules::colorFromText(*text);
  if (!colour) {
    qlog(QStringLiteral("❌ Failed to load saved icon color: \"%1\" is not a #RRGGBBAA colour").arg(text->left(40)));
    return;
  }
  m_selectedIconColor = *colour;
  qlog(QStringLiteral("🎨 Loaded saved icon color: ") + SettingRules::colorText(*colour));
}

void MenuBarManager::saveIconColor() {
  if (m_services.settings->uiTheme() == QLatin1String("essential") || !m_selectedIconColor) return;
  const QString text = SettingRules::colorText(*m_selectedIconColor);
  if (!m_services.defaults->set(iconColorKey, text)) return;
  qlog(QStringLiteral("✅ Saved icon color: ") + text);
}
