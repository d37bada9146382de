#pragma once

#include <QWidget>

class HotkeyManager;
class QVBoxLayout;
class QPushButton;
class QuilloraToolkitWindowPinSession;

// The Quick Actions tool window: the actions usable under the current settings, grouped, each
// row running its action through the hot-key dispatcher. One window at a time (show() reuses
// it); it can be pinned above other windows; its frame is remembered under
// "QuickActionsLauncherWindowFrame".
class QuickActionsLauncherWindow : public QWidget {
  Q_OBJECT
 public:
  // Opens the launcher or brings the open one forward.
  static QuickActionsLauncherWindow* show(HotkeyManager& manager);
  // The open launcher, if any.
  static QuickActionsLauncherWindow* current();

  bool isPinned() const { return m_pinned; }
  void setPinned(bool pinned);
  // Rebuilds the rows (settings, bindings or the recording state changed).
  void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  explicit QuickActionsLauncherWindow(HotkeyManager& manager);
  bool restoreSavedFrame();
  void saveFrame();
  void applyPinState();

  HotkeyManager& m_manager;
  QVBoxLayout* m_content = nullptr;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPushButton* m_pin = nullptr;
  bool m_pinned = false;
  bool m_restoring = false;
};
