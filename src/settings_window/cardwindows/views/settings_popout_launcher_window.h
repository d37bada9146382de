#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class AppSettings;
class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class SettingsCardSliceWindows;
class SettingsSectionsHubView;

// The title bar's one extra control: the Settings Windows button while the manager is offered on
// the launcher, else the parked-cards button while a card is parked, else nothing. Both open the
// Settings Windows manager.
class SettingsSectionsHubTitleBarWindowControls : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsSectionsHubTitleBarWindowControls(AppSettings& settings, QWidget* parent = nullptr);
  void refresh();

 private:
  AppSettings& m_settings;
};

// The one Settings Sections window: the hub under the immersive title bar, pinnable, remembering
// its frame under "QuilloraSettingsPopoutLauncherWindowFrame" (at least 360 × 280 and on a
// screen, else 420 × 360 centred). Closing it ends the controller; the next show() makes a fresh,
// unpinned one. Every show, pin change and close posts "QuilloraOwnWindowsVisibilityChanged".
// Interface thread only.
class SettingsPopoutLauncherWindowController : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kFrameKey = "QuilloraSettingsPopoutLauncherWindowFrame";

  // Opens the launcher or brings the open one forward.
  static void show();
  // The open controller, or none.
  static SettingsPopoutLauncherWindowController* current();
  // Closes the launcher when it is on screen.
  static void closeIfVisible();
  // The card windows the hub opens cards in and takes its settings from (none: the shared ones).
  static void setCardWindows(SettingsCardSliceWindows* cards);

  void setPinned(bool pinned);
  void applyPinnedWindowBehavior();
  void close();
  QWidget* window() const { return m_window; }
  // Its pinned state: never stored, so every new window starts unpinned.
  QuilloraToolkitWindowPinSession& session() const { return *m_pinSession; }
  SettingsSectionsHubView* hub() const { return m_hub; }
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

 private:
  explicit SettingsPopoutLauncherWindowController(SettingsCardSliceWindows& cards);
  ~SettingsPopoutLauncherWindowController() override;
  void present();
  bool restoreSavedFrame();
  void saveFrame();
  void windowWillClose();
  void postVisibilityChanged();

  SettingsCardSliceWindows& m_cards;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<QWidget> m_window;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  SettingsSectionsHubView* m_hub = nullptr;
  bool m_closing = false;
};
