#include "platform/desktop/system_tray_status_item.h"

#include "platform/desktop/panel_icon_colours.h"
#include "platform/desktop/x11_application_connection.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// While no tray icon is made: how often to look for a tray host (one round trip to the X server,
// one call to the watcher), in case a host's own signal was missed.
constexpr int kHostLookMs = 2000;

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

bool xembedTrayIsThere() {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c) return false;
  // Qt's tray icons go on the first screen's tray.
  const xcb_atom_t selection = X11ApplicationConnection::atom(c, "_NET_SYSTEM_TRAY_S0");
  if (selection == XCB_NONE) return false;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool owned = reply && reply->owner != XCB_NONE;
  free(reply);
  return owned;
}

// One round trip, as Qt makes when it decides on its tray icon.
bool statusNotifierHostIsThere() {
  QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call.setArguments({kWatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
  const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  return reply.isValid() && reply.value().variant().toBool();
}

}  // namespace

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  m_watcher.setConnection(bus);
  m_watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
  m_watcher.addWatchedService(kWatcherService);
  connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    if (!m_tray) {
      askWhetherAHostIsThere();
      return;
    }
    if (!m_onStatusNotifierHost || !m_visible) return;
    // A new watcher knows nothing of us: shown again, the item registers with it.
    m_tray->hide();
    m_tray->show();
  });
  // The host may register after the watcher came (the panel starts after the daemon that keeps
  // the watcher).
  bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
              SLOT(statusNotifierHostRegistered()));
  // A colour scheme chosen while we run (light panel to dark, or back): the picture drawn in the
  // panel's text colour is drawn again. KDE's settings say so both ways, the older and the newer.
  bus.connect(QString(), QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings"),
              QStringLiteral("notifyChange"), this, SLOT(panelColoursChanged()));
  bus.connect(QString(), QStringLiteral("/kdeglobals"), QStringLiteral("org.kde.kconfig.notify"), QStringLiteral("ConfigChanged"),
              this, SLOT(panelColoursChanged()));
  m_hostLook.setInterval(kHostLookMs);
  connect(&m_hostLook, &QTimer::timeout, this, &SystemTrayStatusItem::lookForAHost);
  // An XEmbed tray is there already: the icon is made at once (as a StatusNotifierItem where a
  // panel's host is there too, as Qt then makes it).
  if (xembedTrayIsThere()) {
    makeTray(statusNotifierHostIsThere());
    return;
  }
  askWhetherAHostIsThere();
  m_hostLook.start();
}

SystemTrayStatusItem::~SystemTrayStatusItem() {
  closeMenu();
  if (!m_tray) return;
  m_tray->setContextMenu(nullptr);
  m_tray->hide();
}

void SystemTrayStatusItem::askWhetherAHostIsThere() {
  QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call.setArguments({kWatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
  auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
    answered->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *answered;
    if (!reply.isError() && reply.value().variant().toBool()) statusNotifierHostRegistered();
  });
}

void SystemTrayStatusItem::statusNotifierHostRegistered() {
  if (!m_tray) makeTray(true);
}

void SystemTrayStatusItem::panelColoursChanged() { applyIcon(); }

void SystemTrayStatusItem::lookForAHost() {
  if (m_tray) return;
  if (xembedTrayIsThere()) makeTray(false);
  else askWhetherAHostIsThere();
}

void SystemTrayStatusItem::makeTray(bool onStatusNotifierHost) {
  m_hostLook.stop();
  m_onStatusNotifierHost = onStatusNotifierHost;
  m_tray = std::make_unique<QSystemTrayIcon>();
  connect(m_tray.get(), &QSystemTrayIcon::activated, this, &SystemTrayStatusItem::handleActivation);
  applyIcon();
  m_tray->setToolTip(m_toolTip);
  m_tray->setContextMenu(m_menu);
  m_tray->setVisible(m_visible);
}

bool SystemTrayStatusItem::exists() const {
  return m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusItem::setVisible(bool visible) {
  m_visible = visible;
  if (m_tray) m_tray->setVisible(visible);
}

void SystemTrayStatusItem::setToolTip(const QString& toolTip) {
  m_toolTip = toolTip;
  if (m_tray) m_tray->setToolTip(toolTip);
}

void SystemTrayStatusItem::setImage(const QImage& image, const QString& accessibleDescription) {
  m_image = image;
  m_description = accessibleDescription;
  applyIcon();
}

void SystemTrayStatusItem::applyIcon() {
  if (!m_tray) return;
  if (m_image.isNull()) {
    m_tray->setIcon(QIcon());
    return;
  }
  if (m_themeIconName.isEmpty()) {
    m_tray->setIcon(QIcon(QPixmap::fromImage(m_image)));
    return;
  }
  // Run from the build the name is in no theme: the panel shows the picture, which is then drawn
  // in the panel's own text colour where the desktop tells it.
  QImage picture = m_image;
  QString name = m_themeIconName;
  if (m_onStatusNotifierHost) {
    if (!PanelIconColours::themeIconInstalled(name)) name.clear();
    if (const std::optional<QColor> text = PanelIconColours::panelTextColour())
      picture = PanelIconColours::recoloured(picture, *text);
  }
  m_tray->setIcon(QIcon(new NamedPictureEngine(QPixmap::fromImage(picture), name)));
}

void SystemTrayStatusItem::setMenu(QMenu* menu) {
  if (m_menu == menu) return;
  closeMenu();
  m_menu = menu;
  if (m_tray) m_tray->setContextMenu(menu);
}

void SystemTrayStatusItem::closeMenu() {
  if (m_menu && m_menu->isVisible()) m_menu->close();
}

void SystemTrayStatusItem::handleActivation(QSystemTrayIcon::ActivationReason reason) {
  // The context click opens the context menu by itself.
  if (reason == QSystemTrayIcon::Context || !m_menu || m_menu->isVisible()) return;
  m_menu->popup(QCursor::pos());
}
