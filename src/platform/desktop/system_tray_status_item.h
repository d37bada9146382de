#pragma once

#include "platform/desktop/status_item.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

// The tray item through QSystemTrayIcon. Without a StatusNotifierWatcher on the bus Qt docks the
// icon by XEmbed into the tray host's window and docks it again when a tray host (re)appears.
// The context menu opens on a right click; a left or middle click pops the same menu at the
// pointer, so every click reaches the menu.
class SystemTrayStatusItem final : public StatusItem {
  Q_OBJECT
 public:
  explicit SystemTrayStatusItem(QObject* parent = nullptr);
  ~SystemTrayStatusItem() override;

  bool exists() const override;
  void setVisible(bool visible) override;
  bool isVisible() const override { return m_tray.isVisible(); }
  void setImage(const QImage& image, const QString& accessibleDescription) override;
  QImage image() const override { return m_image; }
  void setThemeIconName(const QString& name) override { m_themeIconName = name; }
  QString accessibleDescription() const override { return m_description; }
  void setToolTip(const QString& toolTip) override { m_tray.setToolTip(toolTip); }
  QString toolTip() const override { return m_tray.toolTip(); }
  void setMenu(QMenu* menu) override;
  QMenu* menu() const override { return m_menu.data(); }
  void closeMenu() override;

 private:
  void handleActivation(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon m_tray;
  QPointer<QMenu> m_menu;
  QImage m_image;
  QString m_description;
  QString m_themeIconName;
};
