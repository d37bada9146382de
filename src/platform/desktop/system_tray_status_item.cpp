#include "platform/desktop/system_tray_status_item.h"

#include <QCursor>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QMenu>
#include <QPixmap>

namespace {

// Our picture under a theme icon's name: a StatusNotifierItem host that looks the name up paints
// the theme's icon (a symbolic one in the panel's colours); any other shows the picture.
class NamedPictureEngine final : public QIconEngine {
 public:
  NamedPictureEngine(QPixmap picture, QString name) : m_picture(std::move(picture)), m_name(std::move(name)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    painter->drawPixmap(rect, m_picture);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return m_picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_picture.size()}; }
  QString iconName() override { return m_name; }
  QIconEngine* clone() const override { return new NamedPictureEngine(m_picture, m_name); }

 private:
  QPixmap m_picture;
  QString m_name;
};

}  // namespace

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
  if (image.isNull()) m_tray.setIcon(QIcon());
  else if (m_themeIconName.isEmpty()) m_tray.setIcon(QIcon(QPixmap::fromImage(image)));
  else m_tray.setIcon(QIcon(new NamedPictureEngine(QPixmap::fromImage(image), m_themeIconName)));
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
