// The floating toolkit on a real Wayland desktop (mutter with XWayland): placed where it belongs on
// the primary display and painted there, above the desktop's own window, as mutter's frames show.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "fixtures/toolkit_fixture.h"
#include "tools/floating_toolkit/views/floating_panel.h"
#include "tools/floating_toolkit/views/floating_panel_controller.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class FloatingToolkitWaylandSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void theToolkitShowsInItsCornerAboveTheDesktop() {
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(1900, 1060), QStringLiteral("beneath the toolkit"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");

    ToolkitFixture f;
    CaptureExclusionRegistry exclusions;
    QuilloraBorderlessWindowMovementController mover{[] { return false; }, exclusions};
    FloatingPanelController controller{f.settings, *f.defaults, mover, exclusions, f.scheduler};
    controller.setDoors(f.doors);
    f.settings.setShowFloatingToolkit(true);
    controller.setUp();
    for (int i = 0; i < 8; ++i) {
      f.scheduler.runPending();
      QTest::qWait(50);
    }
    FloatingPanel* panel = controller.panel();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->geometry();
    QCOMPARE(frame.x() + frame.width(), area.x() + area.width() - 20);
    QCOMPARE(frame.y() + frame.height(), area.y() + area.height() - 60);

    // Painted there, over the red window: the middle of the panel is not the window's red. On a busy
    // machine mutter composes the panel's first frame late, so its frames are read until one shows it.
    const QRect inside = frame.adjusted(frame.width() / 4, frame.height() / 4, -frame.width() / 4, -frame.height() / 4);
    QVERIFY(where.contains(inside));
    int reds = 0, all = 0;
    QDeadlineTimer deadline(15000);
    do {
      QTest::qWait(250);
      const QImage shown = WaylandSession::mutterFrame(QStringLiteral("Meta-0")).convertToFormat(QImage::Format_RGB32);
      QVERIFY(!shown.isNull());
      reds = 0;
      all = 0;
      for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2, ++all)
          reds += qAbs(qRed(shown.pixel(x, y)) - red.red()) < 12 && qAbs(qGreen(shown.pixel(x, y)) - red.green()) < 12;
    } while (reds >= all / 2 && !deadline.hasExpired());
    QVERIFY2(reds < all / 2, qPrintable(QStringLiteral("%1 of %2 pixels are the window's red").arg(reds).arg(all)));
  }
};

QUILLORA_TEST_MAIN(FloatingToolkitWaylandSessionTest)
#include "test_floating_toolkit_wayland_session.moc"
