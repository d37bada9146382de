#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cardwindows/views/settings_card_window_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;
class QuilloraToolkitWindowPinSession;
class SettingsUndockedCardHostingView;
class SettingsUndockedCardWindowSession;

// A parked card's borderless panel: the card alone, 24 inside a margin that moves the panel (its
// outer ring) and resizes it (the band around the card). It reports its closing, its moves and
// the user's resizes to its controller.
class SettingsUndockedCardPanel : public QWidget {
  Q_OBJECT
 public:
  SettingsUndockedCardPanel(SettingsPopoutCardID cardID, QObject* controller, std::function<void()> willClose,
                            std::function<void()> frameChanged);
  SettingsPopoutCardID cardID() const { return m_cardID; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  SettingsPopoutCardID m_cardID;
  QPointer<QObject> m_controller;
  std::function<void()> m_willClose;
  std::function<void()> m_frameChanged;
};

// One parked panel and its session. The panel opens on the card's remembered panel frame, or
// beside `anchorWindow` (its slice window) at the card's default size, or centred without one.
// Its frame is saved when it moves, at the end of a margin resize and when it closes. Closing
// the panel ends the controller. Main thread only.
class SettingsUndockedCardWindowController : public QObject {
  Q_OBJECT
  // Read by the recording manager's quit-protection listing.
  Q_PROPERTY(bool visible READ isVisible)
  Q_PROPERTY(QString quitProtectionWindowID READ quitProtectionWindowID CONSTANT)
 public:
  // `onPopIn` is the panel's own pop-in request (its corner control and the card's header).
  SettingsUndockedCardWindowController(SettingsPopoutCardID cardID, QWidget* anchorWindow,
                                       const SettingsCardWindowEnvironment& environment, std::function<void()> onPopIn,
                                       QObject* parent = nullptr);
  ~SettingsUndockedCardWindowController() override;

  SettingsPopoutCardID cardID() const { return m_cardID; }
  SettingsUndockedCardWindowSession& session() const { return *m_session; }
  SettingsUndockedCardPanel* panel() const { return m_panel; }
  SettingsUndockedCardHostingView* hostingView() const { return m_hostingView; }
  bool isVisible() const;
  QString quitProtectionWindowID() const;

  // Shows the panel in front, active, and lists it for quit protection.
  void present();
  void setPinned(bool pinned);
  // Closes the panel (its close handling runs), which ends the controller.
  void close();
  void saveFrame();

 signals:
  // The panel is closing: the registry lets go of the controller and docks the card.
  void closing(SettingsUndockedCardWindowController* controller);

 private:
  void placePanel(QWidget* anchorWindow);
  void windowWillClose();
  void postVisibilityChanged();

  SettingsPopoutCardID m_cardID;
  SettingsCardWindowEnvironment m_env;
  SettingsUndockedCardWindowSession* m_session;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<SettingsUndockedCardPanel> m_panel;
  SettingsUndockedCardHostingView* m_hostingView = nullptr;
  bool m_closing = false;
};
