#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class QMenu;

// The application's one item in the system tray: an icon with a tooltip and a menu. Any click
// opens the menu. The menu is not owned: its owner keeps it alive while it is set here and
// clears it (setMenu(nullptr)) or replaces it before destroying it.
class StatusItem : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~StatusItem() override = default;

  // The item really is on the tray: created, shown, and a tray host is there to show it.
  virtual bool exists() const = 0;

  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;

  // The icon and its description for assistive technology.
  virtual void setImage(const QImage& image, const QString& accessibleDescription) = 0;
  virtual QImage image() const = 0;
  // The icon's name in the desktop's icon theme (a "-symbolic" one, which a panel paints in its
  // own foreground colour), offered beside the image to a panel that takes names; empty for none.
  // Takes effect with the next image.
  virtual void setThemeIconName(const QString& name) { (void)name; }
  virtual QString accessibleDescription() const = 0;

  virtual void setToolTip(const QString& toolTip) = 0;
  virtual QString toolTip() const = 0;

  virtual void setMenu(QMenu* menu) = 0;
  virtual QMenu* menu() const = 0;
  // Closes the menu at once when it is open.
  virtual void closeMenu() = 0;

  // The name under which the desktop may remember the item; kept across recreation by whoever
  // recreates it.
  void setAutosaveName(const QString& name) { m_autosaveName = name; }
  QString autosaveName() const { return m_autosaveName; }

 private:
  QString m_autosaveName;
};
