#pragma once

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/toolkit_services.h"
#include "settings/ui/menu_page/views/settings_window_style_sheet_view.h"
#include "ui/theme/tests/support/theme_test_rig.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <map>
#include <memory>

// A desktop that grants every shortcut and remembers which are held.
class PageHotkeyFacility final : public GlobalHotkeyFacility {
 public:
  class Held final : public GlobalHotkeyRegistration {
   public:
    Held(PageHotkeyFacility& owner, int id) : m_owner(owner), m_id(id) {}
    ~Held() override { m_owner.held.erase(m_id); }

   private:
    PageHotkeyFacility& m_owner;
    int m_id;
  };
  Result registerHotkey(quint32 keysym, quint8 modifiers, Precedence, ReleasedHandler) override {
    const int id = m_next++;
    held[id] = {keysym, modifiers};
    return {std::make_unique<Held>(*this, id), {}};
  }
  std::unique_ptr<GlobalHotkeyRegistration> addKeyDownMonitor(KeyDownHandler) override { return nullptr; }
  void setSuspended(bool) override {}
  std::map<int, std::pair<quint32, quint8>> held;

 private:
  int m_next = 1;
};

// The store's hot-key hook forwarded to the page's manager, as the application wires it.
class PageToolkitServices final : public ToolkitSettingServices {
 public:
  explicit PageToolkitServices(HotkeyManager& manager) : m_manager(manager) { ToolkitSettingServices::install(this); }
  ~PageToolkitServices() override { ToolkitSettingServices::install(nullptr); }
  void reapplyHotkey(const QString& actionID) override {
    if (actionID == QLatin1String("show_settings_windows_manager")) m_manager.refreshSettingsWindowsManagerHotkey();
  }
  void closeToolsLauncher() override {}
  void resetSevenZipExecutableLookup() override {}

 private:
  HotkeyManager& m_manager;
};

// The page over scratch settings (with the given stored values) and a hot-key manager of its own,
// in a themed window.
struct PageRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  RecordingManager recording{center};
  PageHotkeyFacility facility;
  std::unique_ptr<HotkeyManager> hotkeys;
  std::unique_ptr<PageToolkitServices> services;
  std::unique_ptr<QWidget> window;

  explicit PageRig(const QVariantMap& stored = {}) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    useSettingsForColorVision(*settings);
    hotkeys = std::make_unique<HotkeyManager>(*defaults, center, scheduler, &facility, recording);
    HotkeySettings hs;
    AppSettings* s = settings.get();
    hs.showSettingsWindowsManagerOnSettingsSections = [s] { return s->showSettingsWindowsManagerOnSettingsSections(); };
    hotkeys->setSettings(hs);
    services = std::make_unique<PageToolkitServices>(*hotkeys);
    window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    ThemedRoot::install(window.get(), *settings);
  }
  ~PageRig() {
    window.reset();
    setColorVisionSettingsSource({});
  }

  SettingsWindowStyleSheetView* makePage() {
    auto* page = new SettingsWindowStyleSheetView(*settings, *hotkeys);
    window->layout()->addWidget(page);
    window->resize(900, 4000);
    window->show();
    QCoreApplication::processEvents();
    return page;
  }
};
