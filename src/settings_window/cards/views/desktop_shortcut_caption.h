#pragma once

#include <QString>
#include <QWidget>

class HotkeyManager;
class PortalGlobalShortcuts;
class QLabel;
class QPushButton;
class SettingsText;

// Under a hot-key row on a Wayland desktop, what the desktop made of the action's shortcut: the
// keys it gave (and that they differ from the row's, when they do), or, where the desktop lets
// no application have global keys, that the row's keys work only over our own windows and the
// command to bind in the desktop's own keyboard settings, with a button that copies it.
class DesktopShortcutCaption : public QWidget {
  Q_OBJECT
 public:
  // None where the shortcuts are our own grabs (an X11 session): nothing to say there.
  static DesktopShortcutCaption* makeFor(const QString& action, HotkeyManager& manager, QWidget* parent = nullptr);

  QString text() const;
  QString command() const;  // "quillora-action screenshot-selection"
  QPushButton* copyButton() const { return m_copy; }

 private:
  DesktopShortcutCaption(const QString& action, HotkeyManager& manager, PortalGlobalShortcuts& desktop, QWidget* parent);
  void refresh();

  QString m_action;
  HotkeyManager& m_manager;
  PortalGlobalShortcuts& m_desktop;
  SettingsText* m_text = nullptr;
  QLabel* m_command = nullptr;
  QPushButton* m_copy = nullptr;
};
