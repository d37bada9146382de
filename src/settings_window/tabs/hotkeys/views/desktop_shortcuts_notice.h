#pragma once

#include <QString>
#include <QWidget>

class HotkeyManager;
class PortalGlobalShortcuts;
class SettingsText;

// At the head of the Keyboard Shortcuts tab on a Wayland desktop: who binds the keys there. The
// desktop binds them (and may give other keys than the rows'), or it lets no application have
// global keys, and the rows' keys then work only over Quillora's own windows while the commands
// under the rows can be bound in the desktop's keyboard settings.
class DesktopShortcutsNotice : public QWidget {
  Q_OBJECT
 public:
  // None in an X11 session, where our own grabs are global.
  static DesktopShortcutsNotice* makeFor(HotkeyManager& manager, QWidget* parent = nullptr);

  QString text() const;

 private:
  DesktopShortcutsNotice(PortalGlobalShortcuts& desktop, QWidget* parent);
  void refresh();

  PortalGlobalShortcuts& m_desktop;
  SettingsText* m_text = nullptr;
};
