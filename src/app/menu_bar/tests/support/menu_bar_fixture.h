#pragma once

#include "app/menu_bar/menu_bar_manager.h"
#include "app/menu_bar/menu_bar_services.h"
#include "app/menu_bar/views/status_menu_builder.h"
#include "hotkeys/hotkey_actions.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/recording_status_item.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_window_directory.h"

#include <QPointer>
#include <QStringList>
#include <memory>

// A menu-bar manager's world in one place: scratch settings, a test clock, a real recording
// manager, status items that record what they are given, and services that note each call.
struct MenuBarFixture {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  RecordingManager recording{center};

  HotkeyTable hotkeys;
  std::optional<QString> companion;
  bool trayAvailable = true;
  bool operationRunning = false;
  bool recordingPicker = false;  // the running pick is a recording's
  QStringList calls;                  // services reached, in order
  QList<QStringList> notifications;   // {title, body}
  QList<QPointer<RecordingStatusItem>> items;
  std::function<void()> globalEscape;
  std::function<void()> localEscape;
  std::function<void(bool)> activation;
  HotkeyActionTargets targets;        // the tool windows the menu opens
  std::function<void()> appearanceChanged;
  std::function<void()> displayChanged;
  int displayObservers = 0;           // display observers alive
  QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

  MenuBarFixture();
  MenuBarServices services();
  StatusMenuContext menuContext(QObject* target = nullptr);
  RecordingStatusItem* currentItem() const { return items.isEmpty() ? nullptr : items.last().data(); }
  int notificationCount(const QString& title) const;
};

// Open browser windows as the status menu sees them.
struct FakeBrowserWindows final : BrowserWindowDirectory {
  int captureWindows = 0;
  int recordingWindows = 0;
  bool soleFrontmost = false;
  QStringList calls;

  FakeBrowserWindows() { BrowserWindowDirectory::install(this); }
  ~FakeBrowserWindows() override { BrowserWindowDirectory::install(nullptr); }
  int openWebCaptureWindowCount() const override { return captureWindows; }
  int openWebRecordingWindowCount() const override { return recordingWindows; }
  bool canOpenAnotherWebCaptureWindow() const override { return captureWindows > 0 && captureWindows < 10; }
  bool isSoleWebCaptureWindowFrontmost() const override { return captureWindows == 1 && soleFrontmost; }
  bool canOpenAnotherWebRecordingWindow() const override { return recordingWindows > 0 && recordingWindows < 10; }
  bool isSoleWebRecordingWindowFrontmost() const override { return recordingWindows == 1 && soleFrontmost; }
  void openWebCapture() override { calls << QStringLiteral("openWebCapture"); }
  void openNewWebCaptureWindow() override { calls << QStringLiteral("openNewWebCaptureWindow"); }
  void bringCaptureBrowserToFront() override { calls << QStringLiteral("bringCaptureBrowserToFront"); }
  void bringRecordingBrowserToFront() override { calls << QStringLiteral("bringRecordingBrowserToFront"); }
};

// Opening and closing the menu as the menu itself announces it.
void announceMenuShown(QMenu* menu);
void announceMenuHidden(QMenu* menu);
