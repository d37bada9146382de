#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class NotificationCenter;
class QLabel;
class QScrollArea;
class QuilloraBorderlessWindowMovementController;
class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class RecordingManager;
class SettingsCardWindowSession;
class SupportAccountModel;
class SupportAdminSession;
class QWidget;
enum class SettingsTab : quint8;

// What the slice windows work with; the shared services in the application, doubles in tests.
struct SettingsCardWindowEnvironment {
  AppSettings* settings = nullptr;
  NotificationCenter* center = nullptr;
  RecordingManager* recordingManager = nullptr;            // none: no quit-protection listing
  SupportAdminSession* adminSession = nullptr;             // none: the card never turns into Admin
  SupportAccountModel* account = nullptr;
  QuilloraBorderlessWindowMovementController* mover = nullptr;  // none: not moved or kept from captures
  // "All Settings…": opens the settings window on a tab.
  std::function<void(SettingsTab)> openSettingsWindow;
  // Whether a card is parked in a panel of its own, and bringing that panel forward.
  std::function<bool(SettingsPopoutCardID)> isCardParked;
  std::function<void(SettingsPopoutCardID)> bringParkedPanelToFront;
  // The card's pop-in from the placeholder of a parked card (showing the slice window or not).
  std::function<void(SettingsPopoutCardID, bool showSliceWindow)> popIn;
};

// One card's slice window: a frameless window with the immersive title bar (the card's title,
// the pin control, "All Settings…") over the card alone, or over a placeholder while the card
// is parked. It opens on its remembered frame, or at the card's default size centred; the frame
// is saved when the user resizes, when the window hides and when it closes. Closing destroys
// controller and window; hiding keeps both. Main thread only.
class SettingsCardWindowController : public QObject {
  Q_OBJECT
  // Read by the recording manager's quit-protection listing.
  Q_PROPERTY(bool visible READ isVisible)
  Q_PROPERTY(QString quitProtectionWindowID READ quitProtectionWindowID CONSTANT)
 public:
  SettingsCardWindowController(SettingsPopoutCardID cardID, const SettingsCardWindowEnvironment& environment,
                               QObject* parent = nullptr);
  ~SettingsCardWindowController() override;

  SettingsPopoutCardID cardID() const { return m_cardID; }
  SettingsCardWindowSession& session() const { return *m_session; }
  QWidget* window() const { return m_window; }
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }
  bool isVisible() const;
  QString quitProtectionWindowID() const;

  // Shows the window in front (or, while the card is parked, hides it and brings the parked
  // panel forward instead).
  void present();
  // Saves the frame and hides the window; the controller stays registered.
  void hideWindow();
  void setPinned(bool pinned);
  void applyWindowLevel();
  void setCardUndocked(bool undocked);
  // Saves the frame and closes the window, which ends the controller.
  void close();
  void saveFrame();

  // The window's own events.
  void windowBecameKey();
  void windowWillClose();
  void windowResizedByUser();

 signals:
  // The window is closing: the registry lets go of the controller.
  void closed(SettingsPopoutCardID cardID);

 private:
  bool restoreFrame();
  void rebuildContent();
  void refreshTitle();
  void postVisibilityChanged();
  void openAllSettings();

  SettingsPopoutCardID m_cardID;
  SettingsCardWindowEnvironment m_env;
  SettingsCardWindowSession* m_session;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<QWidget> m_window;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  QScrollArea* m_scroll = nullptr;
  bool m_closing = false;
};
