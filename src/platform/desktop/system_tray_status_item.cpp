#include "platform/desktop/system_tray_status_item.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent) {
  connect(&m_tray, &QSystemTrayIcon::activated, this, &SystemTrayStatusItem::handleActivation);
}

SystemTrayStatusItem::~SystemTrayStatusItem() {
  closeMenu();
  m_tray.setContextMenu(nullptr);
  m_tray.hide();
}

bool SystemTrayStatusItem::exists() const {
  return m_tray.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusItem::setVisible(bool visible) { m_tray.setVisible(visible); }

void SystemTrayStatusItem::setImage(const QImage& image, const QString& accessibleDescription) {
  m_image = image;
  m_description = accessibleDescription;
  m_tray.setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void SystemTrayStatusItem::setMenu(QMenu* menu) {
  if (m_menu == menu) return;
  closeMenu();
  m_menu = menu;
  m_tray.setContextMenu(menu);
}

void SystemTrayStatusItem::closeMenu() {
  if (m_menu && m_menu->isVisible()) m_menu->close();
}

void SystemTrayStatusItem::handleActivation(QSystemTrayIcon::ActivationReason reason) {
  // The context click opens the context menu by itself.
  if (reason == QSystemTrayIcon::Context || !m_menu || m_menu->isVisible()) return;
  m_menu->popup(QCursor::pos());
}
