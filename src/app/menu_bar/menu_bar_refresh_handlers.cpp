// What keeps the menu in step between openings: settings, recording configuration, quit
// protection, icon colour and appearance, hot keys, application activation and display changes.
#include "app/menu_bar/menu_bar_manager.h"

#include "app/menu_bar/views/status_menu_builder.h"
#include "platform/desktop/status_item.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"

#include <QMenu>
#include <QPointer>

namespace {

constexpr int kSystemEventCheckDelayMs = 1000;
constexpr int kDisplayChangeDelayMs = 300;

}  // namespace

void MenuBarManager::registerObservers() {
  QPointer<MenuBarManager> self(this);
  auto on = [this, self](const char* name, void (MenuBarManager::*handler)()) {
    m_observers.add(QString::fromLatin1(name), [self, handler](const Notification&) {
      if (self) (self.data()->*handler)();
    });
  };
  on("AppSettingsChanged", &MenuBarManager::refreshMenuBarOnSettingsChange);
  on("RecordingConfigChanged", &MenuBarManager::updateMenuBarOnRecordingConfigChange);
  on("QuitProtectionSettingChanged", &MenuBarManager::updateQuitProtectionStatus);
  on("MenuIconColorChanged", &MenuBarManager::refreshMenuBarOnIconColorChange);
  on("ColorblindModeChanged", &MenuBarManager::refreshMenuBarOnIconColorChange);
  on("QuilloraSettingsWindowStyleChanged", &MenuBarManager::applySettingsWindowChromeFromNotification);
  on("QuilloraSettingsWindowTabBarStyleChanged", &MenuBarManager::applySettingsWindowChromeFromNotification);
  on("QuilloraUIThemeChanged", &MenuBarManager::applySettingsWindowChromeAfterUIThemeChange);
  on("CameraCoreWindowShown", &MenuBarManager::handleCameraCoreWindowShown);
  on("CameraCoreWindowHidden", &MenuBarManager::handleCameraCoreWindowHidden);
  m_observers.add(QStringLiteral("CameraCorePowerChanged"), [self](const Notification& notification) {
    if (self) self->handleCameraCorePowerChanged(notification);
  });
  on("QuilloraHotkeysDidChange", &MenuBarManager::refreshMenuKeyEquivalentsOnHotkeyChange);
  // The desktop switched between light and dark.
  if (m_services.observeAppearanceChange) {
    m_appearanceObserver = m_services.observeAppearanceChange([self] {
      if (self) self->refreshMenuBarOnIconColorChange();
    });
  }
}

void MenuBarManager::refreshMenuBarOnSettingsChange() {
  qlog(QStringLiteral("🔄 MenuBarManager: Settings changed - refreshing menu bar"));
  qlog(QStringLiteral("🔄 Current settings - ShowMenuTooltips: ") +
       (m_services.settings->showMenuTooltips() ? QStringLiteral("true") : QStringLiteral("false")));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self && self->m_statusItem) self->requestMenuRecreation();
  });
}

void MenuBarManager::updateMenuBarOnRecordingConfigChange() {
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (!self) return;
    qlog(QStringLiteral("🔄 MenuBarManager: Recording config changed, recreating menu"));
    if (self->m_statusItem) self->requestMenuRecreation();
  });
}

void MenuBarManager::updateQuitProtectionStatus() {
  if (!statusMenu()) return;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self && self->statusMenu()) self->rebuildStatusMenu(self->statusMenu());
  });
}

void MenuBarManager::refreshMenuBarOnIconColorChange() {
  qlog(QStringLiteral("🎨 MenuBarManager: Icon color changed, recreating menu"));
  if (m_statusItem) requestMenuRecreation();
  if (m_statusItem) applyIconColor();
}

void MenuBarManager::refreshMenuKeyEquivalentsOnHotkeyChange() {
  if (!statusMenu()) return;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self && self->statusMenu()) StatusMenuBuilder(self->menuContext()).refreshMenuKeyEquivalents(self->statusMenu());
  });
}

void MenuBarManager::handleSystemEvent() {
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kSystemEventCheckDelayMs, [self] {
    if (self) self->checkMenuBarIntegrity();
  }, this);
}

void MenuBarManager::observeDisplayConfigurationChanges() {
  m_displayConfigurationObserver.reset();
  if (!m_services.observeDisplayConfiguration) return;
  QPointer<MenuBarManager> self(this);
  m_displayConfigurationObserver = m_services.observeDisplayConfiguration([self] {
    if (self) self->handleDisplayConfigurationChange();
  });
}

void MenuBarManager::handleDisplayConfigurationChange() {
  qlog(QStringLiteral("🖥️ Display configuration changed, refreshing menu bar"));
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->after(kDisplayChangeDelayMs, [self] {
    if (self) self->refreshStatusItems();
  }, this);
}

void MenuBarManager::refreshStatusItems() {
  if (!m_statusItem) return;
  if (m_isStatusMenuOpen) {
    // The open menu belongs to the item: it is replaced once the menu has closed.
    m_hasPendingItemRecreation = true;
    return;
  }
  qlog(QStringLiteral("🔄 Refreshing menu bar status items"));
  const QString name = m_statusItem->autosaveName();
  m_displayConfigurationObserver.reset();
  m_statusItem.reset();
  setupMenuBar();
  if (!name.isEmpty() && m_statusItem) m_statusItem->setAutosaveName(name);
  observeDisplayConfigurationChanges();
  qlog(QStringLiteral("✅ Menu bar status items refreshed"));
}

void MenuBarManager::scheduleStatusMenuRefresh() {
  if (!m_statusItem) return;
  QPointer<MenuBarManager> self(this);
  m_services.scheduler->async([self] {
    if (self && self->statusMenu()) self->rebuildStatusMenu(self->statusMenu());
  });
}
