// The tray item on a real tray host: trayer docks it, and docks it again when it comes back.
#include "platform/testing/test_registry.h"
#include "platform/desktop/system_tray_status_item.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

QImage dot() {
  QImage image(18, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  return image;
}

// Our icon's window carries the test executable's class.
bool dockedInTray() { return TrayHost::panelTree().contains(QCoreApplication::applicationName()); }

}  // namespace

class SystemTrayStatusItemSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
  }

  void docksWithATrayHostAndAgainWhenItReturns() {
    SystemTrayStatusItem item;
    QMenu menu;
    menu.addAction(QStringLiteral("Screenshot Full Screen"));
    item.setImage(dot(), QStringLiteral("Quillora Screenshots and Recording"));
    item.setToolTip(QStringLiteral("Quillora"));
    item.setMenu(&menu);
    item.setVisible(true);
    // No tray host yet: shown, but not on any tray.
    QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(item.isVisible());
    QVERIFY(!item.exists());

    TrayHost tray;
    QVERIFY(tray.start());
    QTRY_VERIFY_WITH_TIMEOUT(item.exists(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(dockedInTray(), qPrintable(TrayHost::windowTree()), 10000);
    QCOMPARE(item.menu(), &menu);
    QCOMPARE(item.toolTip(), QStringLiteral("Quillora"));

    tray.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!item.exists(), 10000);
    QVERIFY(tray.start());
    QTRY_VERIFY_WITH_TIMEOUT(item.exists(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(dockedInTray(), qPrintable(TrayHost::windowTree()), 10000);

    item.setVisible(false);
    QVERIFY(!item.exists());
  }
};

QUILLORA_TEST_MAIN(SystemTrayStatusItemSessionTest)
#include "test_system_tray_status_item_session.moc"
