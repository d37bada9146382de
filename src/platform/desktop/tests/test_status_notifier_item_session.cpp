// The tray item on a panel that shows StatusNotifierItems: a panel that comes after the item, or
// restarts, gets it; its icon reads on the panel's own colours, installed or run from the build.
// Nothing here may ask Qt about the tray before the first watcher is up: Qt decides once per
// process whether a StatusNotifierItem host is there.
#include "platform/testing/test_registry.h"
#include "platform/desktop/system_tray_status_item.h"
#include "platform/testing/status_notifier_watcher.h"
#include "platform/testing/test_environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

// The default icon: near-white, as the application draws it.
QImage nearWhiteCamera() {
  QImage image(18, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 3; y < 14; ++y)
    for (int x = 1; x < 17; ++x) image.setPixel(x, y, qRgb(255, 250, 250));
  return image;
}

double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon's opaque pixels, blended over the panel: the median contrast with the panel.
double iconContrast(const QImage& icon, const QColor& panel) {
  std::vector<double> ratios;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb p = icon.pixel(x, y);
      if (qAlpha(p) < 200) continue;
      ratios.push_back(contrast(QColor(p), panel));
    }
  if (ratios.empty()) return 0;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

struct PanelScheme {
  const char* name;
  const char* foreground;  // kdeglobals' [Colors:Window] ForegroundNormal
  QColor panel;
};

}  // namespace

class StatusNotifierItemSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // A login where the panel starts after the application, then a panel that restarts.
  void registersWithAWatcherThatComesLateAndAgainAfterItRestarts() {
    QMenu menu;
    menu.addAction(QStringLiteral("Screenshot Full Screen"));
    SystemTrayStatusItem item;
    item.setImage(nearWhiteCamera(), QStringLiteral("Quillora Screenshots and Recording"));
    item.setToolTip(QStringLiteral("Quillora"));
    item.setMenu(&menu);
    item.setVisible(true);
    QTest::qWait(3000);
    QVERIFY(!item.exists());

    auto watcher = std::make_unique<StatusNotifierWatcher>();
    QVERIFY(watcher->waitUntilReady());
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->items().isEmpty(), 5000);
    qInfo("registered %lld ms after the watcher came", static_cast<long long>(clock.elapsed()));
    QVERIFY(item.exists());
    QCOMPARE(StatusNotifierWatcher::itemProperty(watcher->items().first(), QStringLiteral("ToolTip")).isValid(), true);

    watcher.reset();
    watcher = std::make_unique<StatusNotifierWatcher>();
    QVERIFY(watcher->waitUntilReady());
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher->items().isEmpty(), 5000);
    qInfo("registered again %lld ms after the watcher restarted", static_cast<long long>(clock.elapsed()));
  }

  // Run from the build the icon's name is in no theme the panel reads: the panel shows the
  // picture, which must read on it; installed, the panel is given the name and paints it.
  void theIconReadsOnLightAndDarkPanels() {
    TestEnvironment::IsolatedHome home;
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    SystemTrayStatusItem item;
    item.setThemeIconName(QStringLiteral("quillora-symbolic"));
    item.setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 10000);
    const QString service = watcher.items().first();

    const PanelScheme schemes[] = {{"Breeze", "35,38,41", QColor(239, 240, 241)},
                                   {"Breeze Dark", "252,252,252", QColor(42, 46, 50)}};
    for (const PanelScheme& scheme : schemes) {
      QFile globals(home.filePath(QStringLiteral(".config/kdeglobals")));
      QVERIFY(globals.open(QIODevice::WriteOnly | QIODevice::Truncate));
      globals.write(QByteArray("[Colors:Window]\nForegroundNormal=") + scheme.foreground + "\n");
      globals.close();
      item.setImage(nearWhiteCamera(), QStringLiteral("Quillora Screenshots and Recording"));
      QTRY_VERIFY_WITH_TIMEOUT(!StatusNotifierWatcher::itemIcon(service).isNull(), 5000);
      QCOMPARE(StatusNotifierWatcher::itemProperty(service, QStringLiteral("IconName")).toString(), QString());
      double ratio = 0;
      QTRY_VERIFY2_WITH_TIMEOUT((ratio = iconContrast(StatusNotifierWatcher::itemIcon(service), scheme.panel)) >= 3.0,
                                qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(scheme.name)).arg(ratio, 0, 'f', 2)),
                                5000);
      qInfo("%s panel: the icon at %.2f:1", scheme.name, ratio);
    }

    QVERIFY(StatusNotifierWatcher::installSymbolicIcon(home.filePath(QStringLiteral(".local/share")),
                                                       QStringLiteral("quillora-symbolic")));
    item.setImage(nearWhiteCamera(), QStringLiteral("Quillora Screenshots and Recording"));
    QTRY_COMPARE_WITH_TIMEOUT(StatusNotifierWatcher::itemProperty(service, QStringLiteral("IconName")).toString(),
                              QStringLiteral("quillora-symbolic"), 5000);
    qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
  }

  // The user picks a dark scheme while the icon is shown (the picture itself never changes): the
  // icon follows the panel, as KDE's settings announce the change on the bus.
  void theIconFollowsASchemeChosenWhileItIsShown() {
    TestEnvironment::IsolatedHome home;
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    auto writeScheme = [&home](const char* foreground) {
      QFile globals(home.filePath(QStringLiteral(".config/kdeglobals")));
      return globals.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             globals.write(QByteArray("[Colors:Window]\nForegroundNormal=") + foreground + "\n") > 0;
    };
    QVERIFY(writeScheme("35,38,41"));
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    SystemTrayStatusItem item;
    item.setThemeIconName(QStringLiteral("quillora-symbolic"));
    item.setImage(nearWhiteCamera(), QStringLiteral("Quillora Screenshots and Recording"));
    item.setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 10000);
    const QString service = watcher.items().first();
    QTRY_VERIFY_WITH_TIMEOUT(iconContrast(StatusNotifierWatcher::itemIcon(service), QColor(239, 240, 241)) >= 3.0, 5000);

    QVERIFY(writeScheme("252,252,252"));
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings"),
                                                      QStringLiteral("notifyChange"));
    changed.setArguments({0, 0});  // the palette, for every application
    QVERIFY(QDBusConnection::sessionBus().send(changed));
    double ratio = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((ratio = iconContrast(StatusNotifierWatcher::itemIcon(service), QColor(42, 46, 50))) >= 3.0,
                              qPrintable(QStringLiteral("Breeze Dark: %1:1").arg(ratio, 0, 'f', 2)), 5000);
    qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
  }
};

QUILLORA_TEST_MAIN(StatusNotifierItemSessionTest)
#include "test_status_notifier_item_session.moc"
