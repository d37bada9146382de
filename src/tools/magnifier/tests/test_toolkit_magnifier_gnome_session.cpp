// The magnifier's lens on GNOME's own desktop, whose screenshot service writes each picture it
// takes into Pictures: one opening of the lens asks it once, and leaves nothing there.
#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QDir>
#include <QTest>

class ToolkitMagnifierGnomeSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_GNOME_SESSION();
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));
  }

  // Open, three zoom steps: one request to the portal, and Pictures as it was.
  void anOpeningAndThreeZoomStepsAskOnce() {
    const QDir pictures(QDir::home().filePath(QStringLiteral("Pictures")));
    const QStringList before = pictures.entryList(QDir::Files | QDir::Hidden);
    PortalRequestWatch requests(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), Scheduler::main());
    ToolkitMagnifierOverlayController controller(state, Scheduler::main());
    controller.setPointerSource([] { return std::optional<QPointF>(QPointF(600, 500)); });
    state.setZoomLevel(2);
    state.setSize(200);
    state.setEnabled(true);
    QTRY_VERIFY(controller.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.lastImage().isNull(), 30000);
    for (const double zoom : {3.0, 4.0, 5.0}) {
      state.setZoomLevel(zoom);
      QTRY_VERIFY_WITH_TIMEOUT(qAbs(controller.lastImage().width() - 200 / zoom) <= 2, 10000);
    }
    QTest::qWait(500);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(pictures.entryList(QDir::Files | QDir::Hidden), before);
    state.setEnabled(false);
    QTRY_VERIFY(!controller.isActive());
    QCOMPARE(pictures.entryList(QDir::Files | QDir::Hidden), before);
  }

  // Opened from a key with the pointer over GNOME's own desktop, where XWayland's pointer may be
  // stale: the lens lies whole on one display.
  void aLensOpenedFromAKeyLiesWholeOnADisplay() {
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), Scheduler::main());
    ToolkitMagnifierOverlayController controller(state, Scheduler::main());
    state.setSize(200);
    state.setEnabled(true);
    QTRY_VERIFY(controller.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.lastImage().isNull(), 30000);
    const QPointF centre = state.sessionLensCenter;
    const QRectF lens(centre - QPointF(100, 100), QSizeF(200, 200));
    QStringList frames;
    bool whole = false;
    for (const ToolkitMagnifierScreen& screen : controller.screens().screens()) {
      frames << QStringLiteral("%1,%2 %3x%4").arg(screen.frame.x()).arg(screen.frame.y()).arg(screen.frame.width()).arg(screen.frame.height());
      if (screen.frame.contains(lens)) whole = true;
    }
    qInfo() << "pointer" << controller.currentLensCenter() << "lens" << lens << "screens" << frames;
    QVERIFY2(whole, qPrintable(QStringLiteral("lens at %1,%2 on %3").arg(lens.x()).arg(lens.y()).arg(frames.join(QStringLiteral("; ")))));
    state.setEnabled(false);
    QTRY_VERIFY(!controller.isActive());
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierGnomeSessionTest)
#include "test_toolkit_magnifier_gnome_session.moc"
