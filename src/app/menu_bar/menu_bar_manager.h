#pragma once

#include "app/menu_bar/menu_bar_services.h"
#include "settings/store/menu_bar_icon_colour.h"
#include "platform/foundation/notification_center.h"
#include "recording/manager/quit_protection_reasons.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class GlobalHotkeyRegistration;
class QMenu;
class QWidget;
class SettingsWindowChromeHost;
enum class SettingsTab : quint8;
class StatusItem;
struct StatusMenuContext;

// Owner of the tray item, its status menu and (later) the settings window: creates the item
// shortly after launch, verifies and repairs it, keeps its icon, badge and tooltip current,
// rebuilds the menu as it opens and carries out the menu's commands. Main thread only.
class MenuBarManager : public QObject, public MenuBarIconColour, public QuitProtectionWindows {
  Q_OBJECT
 public:
  static const QString autosaveName;      // "com.orbitalquarry.Quillora.menu"
  static const QString iconColorKey;      // "QuilloraIconColor"
  static const QString idleToolTip;
  static const QString iconDescription;   // "Quillora Screenshots and Recording"
  static QColor defaultIconColor();

  explicit MenuBarManager(MenuBarServices services, QObject* parent = nullptr);
  ~MenuBarManager() override;
  static MenuBarManager& shared();

  const MenuBarServices& services() const { return m_services; }

  // --- Start-up and the tray item ---
  void initializeImmediate();
  void setupMenuBar();
  void verifyMenuBarCreation();
  // Where neither kind of tray exists, says how else to reach the application.
  void sayHowToReachWithoutTray();
  void forceRecreateMenuBar();
  void recreateMenuForDisplayMode();
  // Recreates the menu now, or once the open menu has closed.
  void requestMenuRecreation();
  void checkMenuBarIntegrity();
  bool hasPopulatedStatusMenu() const;
  void handleAppActivation();
  void handleAppDeactivation();

  // --- Icon, badge and tooltip ---
  void loadIconColor();
  void saveIconColor();
  void applyIconColor();
  std::optional<QImage> makeColoredStatusIcon() const;
  void updateStatusItemBadge();
  void startBadgeRefreshTimer();
  void stopBadgeRefreshTimer();
  void applyCustomIconColor(const QColor& color) override;

  // --- Quit protection: the windows of the shell ---
  QSet<QString> openQuitProtectionWindowIDs() const override;
  bool isSettingsWindowVisible() const override;

  // --- Escape ---
  void handleEscapeKey();

  // --- The status menu ---
  QMenu* statusMenu() const;
  void rebuildStatusMenu(QMenu* menu);
  void menuWillOpen(QMenu* menu);
  void menuDidClose(QMenu* menu);
  void refreshUpdateMenuItem();
  // Rebuilds the menu in place two turns of the main queue later (after a toggle).
  void scheduleStatusMenuRefresh();

  // --- Refresh handlers ---
  void refreshMenuBarOnSettingsChange();
  void updateMenuBarOnRecordingConfigChange();
  void updateQuitProtectionStatus();
  void refreshMenuBarOnIconColorChange();
  void refreshMenuKeyEquivalentsOnHotkeyChange();
  void handleSystemEvent();
  void handleDisplayConfigurationChange();
  void refreshStatusItems();
  void observeDisplayConfigurationChanges();
  bool hasDisplayConfigurationObserver() const { return m_displayConfigurationObserver != nullptr; }

  // --- The settings window ---
  // Opens the window on `tab` (none: the settings decide), or brings the open one forward.
  // With `scrollToRecordingTarget` and the Recording tab, the tab scrolls to its target card.
  void openSettingsWindow(std::optional<SettingsTab> tab, bool scrollToRecordingTarget = false);
  void openSettingsToRecognizedGameApps();
  QWidget* settingsWindow() const;
  bool isSuppressingSettingsFramePersistence() const { return m_isSuppressingSettingsFramePersistence; }
  // The frame of an open settings window, stored at termination.
  void persistSettingsWindowFrame();
  void applySettingsWindowChromeFromNotification();
  void applySettingsWindowChromeAfterUIThemeChange();
  // The settings window's frame changed: by the user (`live`), by a move, or it closes.
  void settingsWindowDidResize(bool live);
  void settingsWindowDidEndLiveResize();
  void settingsWindowDidMove();
  void settingsWindowWillClose();

  // --- The CameraCore window as announced ---
  bool isCameraCoreWindowVisible() const { return m_isCameraCoreWindowVisible; }
  bool isCameraCoreCameraOn() const { return m_isCameraCoreCameraOn; }

  // --- State, for the views and for tests ---
  StatusItem* statusItem() const { return m_statusItem.get(); }
  bool isMenuBarValid() const { return m_isMenuBarValid; }
  bool isStatusMenuOpen() const { return m_isStatusMenuOpen; }
  bool hasPendingStatusMenuRebuild() const { return m_hasPendingStatusMenuRebuild; }
  bool didClearStatusItemPositions() const { return m_didClearStatusItemPositions; }
  bool hasBadgeRefreshTimer() const { return m_badgeTimerGeneration != 0; }
  std::optional<QColor> selectedIconColor() const override { return m_selectedIconColor; }
  void refreshStatusItemIcon() override { applyIconColor(); }
  QDateTime lastRecreationTime() const { return m_lastRecreationTime; }

 public slots:
  // Commands of the status menu and the tray item.
  void screenshotButtonClicked();
  void screenshotFullScreen();
  void screenshotSelection();
  void screenshotWindow();
  void screenshotMultipleWindows();
  void screenshotCurrentDisplay();
  void captureAllDisplays();
  void startRecording();
  void stopRecording();
  void togglePauseResumeRecording();
  void bringRecordingWindowToFront();
  void bringCaptureWindowToFront();
  void openWebCapture();
  void openNewWebCaptureWindow();
  void openSettings();
  void openAppearance();
  void checkForUpdates();
  // Tool windows, toggles and Quit.
  void quit();
  void showCameraCoreWindow();
  void showAppCoreAudioWindow();
  void showWebRecordingBrowser();
  void openNewWebRecordingBrowserWindow();
  void showQuilloraToolsLauncher();
  void showSettingsPopoutLauncher();
  void showSettingsWindowsManager();
  void toggleMagnifierFromMenu();
  void showMagnifierControlsFromMenu();
  void toggleCameraEnabled();
  void toggleAppCoreCamera();
  void toggleMicrophone();

 signals:
  // "Quit Quillora" was chosen; the application decides (quit protection may refuse).
  void quitRequested();

 private:
  void performMenuBarInitialization();
  void retryStatusItemPlacement();
  void setupGlobalEscapeMonitoring();
  void registerStatusItemObservers();
  void refreshRecordingStatus();  // the menu and the badge, after the recording's state changed
  void installMenu(QMenu* menu);
  void keepHighlightReadable(QMenu* menu);
  void dropMenu();
  bool gateScreenshot();
  void closeMenuThenLater(std::function<void()> step);
  // Window pickers start on a later turn, after the menu has closed, so they open over a clean screen.
  void startPickerAfterMenuCloses(std::function<void(bool)> start);
  bool recordingBadgeApplies() const;
  QImage baseStatusSymbol() const;
  void scheduleBadgeTick(quint64 generation);
  StatusMenuContext menuContext();
  void refreshOnApplicationActivation();
  void registerObservers();
  void handleCameraCoreWindowShown();
  void handleCameraCoreWindowHidden();
  void handleCameraCorePowerChanged(const Notification& notification);
  void setRecordMicrophone(bool value, const QString& message);
  void setAppCoreMicrophone(bool value, const QString& message);
  void showMicrophonePermissionAlert(const QString& message);
  void checkMicrophonePermission(bool appCore, const QString& message);
  void createSettingsWindow(SettingsTab tab);
  void saveSettingsWindowFrameUnlessSuppressed();
  void applySettingsWindowChrome();
  void scheduleSettingsWindowTabBarChrome(bool resetAppearance);

  MenuBarServices m_services;
  std::unique_ptr<StatusItem> m_statusItem;
  QPointer<QMenu> m_menu;
  bool m_isMenuBarValid = false;
  bool m_isStatusMenuOpen = false;
  bool m_hasPendingStatusMenuRebuild = false;
  bool m_hasPendingItemRecreation = false;  // asked for while the menu was open
  QDateTime m_lastRecreationTime;
  bool m_didClearStatusItemPositions = false;
  std::optional<QColor> m_selectedIconColor;
  std::unique_ptr<GlobalHotkeyRegistration> m_globalEscapeMonitor;
  std::unique_ptr<QObject> m_localEscapeMonitor;
  qint64 m_lastEscapeHandledMs = -1;
  quint64 m_badgeTimerGeneration = 0;  // 0: no timer
  quint64 m_nextBadgeTimer = 0;
  NotificationObserverSet m_observers;
  NotificationObserverSet m_statusItemObservers;
  bool m_activationObserved = false;
  bool m_initializationScheduled = false;
  std::unique_ptr<QObject> m_displayConfigurationObserver;
  QPointer<QWidget> m_settingsWindow;
  bool m_isSuppressingSettingsFramePersistence = false;
  bool m_isCameraCoreWindowVisible = false;
  bool m_isCameraCoreCameraOn = false;
  std::unique_ptr<QObject> m_appearanceObserver;
};
