#pragma once

#include "platform/desktop/status_item.h"

#include <QMenu>
#include <QPointer>

// A status item for tests where no tray host can run: it keeps what it is given, counts what is
// asked of it, and "exists" while it is visible and the test says a tray is there.
class RecordingStatusItem final : public StatusItem {
  Q_OBJECT
 public:
  explicit RecordingStatusItem(QObject* parent = nullptr) : StatusItem(parent) {}

  bool trayAvailable = true;
  int imageChanges = 0;
  int closeMenuCount = 0;

  bool exists() const override { return m_visible && trayAvailable; }
  void setVisible(bool visible) override { m_visible = visible; }
  bool isVisible() const override { return m_visible; }
  void setImage(const QImage& image, const QString& accessibleDescription) override {
    m_image = image;
    m_description = accessibleDescription;
    ++imageChanges;
  }
  QImage image() const override { return m_image; }
  QString accessibleDescription() const override { return m_description; }
  void setToolTip(const QString& toolTip) override { m_toolTip = toolTip; }
  QString toolTip() const override { return m_toolTip; }
  void setMenu(QMenu* menu) override { m_menu = menu; }
  QMenu* menu() const override { return m_menu.data(); }
  void closeMenu() override;

 private:
  bool m_visible = false;
  QImage m_image;
  QString m_description;
  QString m_toolTip;
  QPointer<QMenu> m_menu;
};
