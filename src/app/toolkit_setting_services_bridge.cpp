#include "app/toolkit_setting_services_bridge.h"

#include "archiver/engine/seven_zip_locator.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/toolkit_services.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"

namespace {

class ToolkitSettingServicesBridge final : public ToolkitSettingServices {
 public:
  void reapplyHotkey(const QString& actionID) override {
    HotkeyManager& hotkeys = HotkeyManager::shared();
    if (actionID == QLatin1String("show_settings_windows_manager")) hotkeys.refreshSettingsWindowsManagerHotkey();
    else if (actionID == QLatin1String("web_capture")) hotkeys.refreshWebCaptureHotkey();
    else if (actionID == QLatin1String("show_parked_settings_cards")) hotkeys.refreshParkedCardsHotkey();
  }

  void closeToolsLauncher() override { QuilloraToolsLauncherWindowController::closeLauncherIfVisible(); }

  void resetSevenZipExecutableLookup() override {
    SevenZipLocator& locator = SevenZipLocator::shared();
    locator.refreshCustomPath();
    locator.resetSevenZipExecutableLookup();
  }
};

}  // namespace

void installToolkitSettingServices() {
  static ToolkitSettingServicesBridge bridge;
  ToolkitSettingServices::install(&bridge);
  SevenZipLocator::shared().setCustomPathSource([] { return AppSettings::shared().sevenZipExecutableCustomPath(); });
  // Read once the settings are loaded, so that archive work on other threads sees the value.
  Scheduler::main().async([] { SevenZipLocator::shared().refreshCustomPath(); });
}
