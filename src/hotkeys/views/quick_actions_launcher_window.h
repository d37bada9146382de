#pragma once

#include <QWidget>

class HotkeyManager;
class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class QVBoxLayout;

// The Quick Actions tool window: the actions usable under the current settings in their six
// sections, each row (the section's symbol on its colour, the title and the shortcut) running its
// action through the hot-key dispatcher. The immersive chrome titled "Quick Actions" over the
// rows, on the theme's window background, in every interface theme. One window at a time
// (show() reuses it); it can be pinned above other windows; its frame is remembered under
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
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit QuickActionsLauncherWindow(HotkeyManager& manager);
  bool restoreSavedFrame();
  void saveFrame();
  void applyPinState();
  QWidget* makeTitleBarControls();

  HotkeyManager& m_manager;
  QVBoxLayout* m_content = nullptr;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  QuilloraToolkitWindowPinSession* m_pinSession;
  bool m_pinned = false;
  bool m_restoring = false;
};
