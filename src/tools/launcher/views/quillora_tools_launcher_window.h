#pragma once

#include "tools/launcher/quillora_tool_id.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class QuilloraToolsLauncherWindowController;

// The launcher window's pinned state, and the controller that owns the window.
class QuilloraToolsLauncherSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QPointer<QuilloraToolsLauncherWindowController> controller;
  bool isWindowPinned() const { return m_pinned; }
  void setWindowPinned(bool pinned) {
    if (pinned == m_pinned) return;
    m_pinned = pinned;
    emit isWindowPinnedChanged(pinned);
  }

 signals:
  void isWindowPinnedChanged(bool pinned);

 private:
  bool m_pinned = false;
};

// The launcher's content: the chrome titled "Quillora Tools" over the tools in their sections,
// each row opening its tool; the magnifier's row also has a button for its controls.
class QuilloraToolsLauncherView : public QWidget {
  Q_OBJECT
 public:
  explicit QuilloraToolsLauncherView(QuilloraToolsLauncherSession& session, QWidget* parent = nullptr);
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

  // The tools the build offers, in their sections.
  static QList<QuilloraToolIDs::Section> toolSections();
  // Opens one tool: the Media Studio in its last mode, the magnifier switched on or off, or the
  // text-to-speech window brought forward (made when there is none).
  static void open(QuilloraToolID tool);
  // The magnifier's controls in their guide window.
  static void openMagnifierControls();

 private:
  QuilloraImmersiveWindowChrome* m_chrome;
};

// The one launcher window: made by the first opening, pinnable, remembering its frame under
// "QuilloraToolsLauncherWindowFrame"; closing it ends the controller, and the next opening makes
// a fresh one. Every opening, pin change and close posts "QuilloraOwnWindowsVisibilityChanged".
// Interface thread only.
class QuilloraToolsLauncherWindowController : public QObject {
  Q_OBJECT
 public:
  // The current controller, or none.
  static QuilloraToolsLauncherWindowController* shared();
  // Opens the launcher or brings it forward; unless forced, only while the tools-launcher
  // setting is on.
  static void showLauncher(bool force = false);
  // The current controller when it has a window, else a new one stored as current.
  static QuilloraToolsLauncherWindowController& sharedOrNew();
  // Closes the launcher window when it is on screen.
  static void closeLauncherIfVisible();

  void present();
  void setPinned(bool pinned);
  void updatePinState();
  QWidget* window() const { return m_window; }
  QuilloraToolsLauncherSession& session() { return *m_session; }
  QuilloraToolsLauncherView* view() const { return m_view; }

  static constexpr const char* kFrameKey = "QuilloraToolsLauncherWindowFrame";

 private:
  QuilloraToolsLauncherWindowController();
  ~QuilloraToolsLauncherWindowController() override;
  bool restoreFrame();
  void saveFrame();
  void windowWillClose();

  QuilloraToolsLauncherSession* m_session;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<QWidget> m_window;
  QuilloraToolsLauncherView* m_view = nullptr;
  bool m_closing = false;
};
