#pragma once

#include "platform/desktop/status_item.h"

#include <QDBusServiceWatcher>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

// The tray item through QSystemTrayIcon. Qt decides once per process, when its first tray icon is
// made, between a StatusNotifierItem and an XEmbed icon; so the icon is made only once a tray host
// is there to take it: a panel's StatusNotifierWatcher with its host, watched on the bus for as
// long as the item lives, or an XEmbed tray (which Qt docks into, and again whenever one returns).
// A watcher that restarts is told about the item again.
// The context menu opens on a right click; a left or middle click pops the same menu at the
// pointer, so every click reaches the menu.
class SystemTrayStatusItem final : public StatusItem {
  Q_OBJECT
 public:
  explicit SystemTrayStatusItem(QObject* parent = nullptr);
  ~SystemTrayStatusItem() override;

  bool exists() const override;
  void setVisible(bool visible) override;
  bool isVisible() const override { return m_visible; }
  void setImage(const QImage& image, const QString& accessibleDescription) override;
  QImage image() const override { return m_image; }
  void setThemeIconName(const QString& name) override { m_themeIconName = name; }
  QString accessibleDescription() const override { return m_description; }
  void setToolTip(const QString& toolTip) override;
  QString toolTip() const override { return m_toolTip; }
  void setMenu(QMenu* menu) override;
  QMenu* menu() const override { return m_menu.data(); }
  void closeMenu() override;

 private Q_SLOTS:
  void statusNotifierHostRegistered();
  void panelColoursChanged();

 private:
  void askWhetherAHostIsThere();
  void lookForAHost();
  void makeTray(bool onStatusNotifierHost);
  void applyIcon();
  void handleActivation(QSystemTrayIcon::ActivationReason reason);

  std::unique_ptr<QSystemTrayIcon> m_tray;
  bool m_onStatusNotifierHost = false;
  QDBusServiceWatcher m_watcher;
  QTimer m_hostLook;
  QPointer<QMenu> m_menu;
  bool m_visible = false;
  QImage m_image;
  QString m_description;
  QString m_themeIconName;
  QString m_toolTip;
};
