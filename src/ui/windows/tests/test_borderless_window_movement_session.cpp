// The mover against the real X server and window manager, with xdotool as the user's hand.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/window_chrome_demo.h"
#include "fixtures/x_session_tools.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

using Mover = QuilloraBorderlessWindowMovementController;

namespace {

bool showDemo(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);  // the window manager places it
  return true;
}

// Restores the second monitor whatever the test's outcome.
struct SecondMonitorRemoval {
  SecondMonitorRemoval() { XSessionTools::run("/usr/bin/xrandr", {"--delmonitor", "M-2"}); }
  ~SecondMonitorRemoval() {
    XSessionTools::run("/usr/bin/xrandr", {"--setmonitor", "M-2", "1920/508x1080/286+1920+0", "none"});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
  }
};

}  // namespace

class BorderlessWindowMovementSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void backgroundDragStartsAtFourPixels() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo demo;
    QList<bool> told;
    mover.registerWindow(&demo, true, false, [&](bool active) { told << active; });
    QVERIFY(showDemo(demo));
    const QPoint start = demo.pos();

    XSessionTools::drag(demo.backgroundPoint(), {QPoint(3, 0)});
    QTest::qWait(300);
    QCOMPARE(demo.pos(), start);
    QCOMPARE(demo.backgroundClicks, 1);
    QVERIFY(told.isEmpty());

    XSessionTools::drag(demo.backgroundPoint(), {QPoint(2, 0), QPoint(2, 0)});
    QTRY_COMPARE(demo.pos(), start + QPoint(4, 0));
    // Qt knows the new place at once; the server's follows once the window manager has it.
    QTRY_COMPARE(XSessionTools::serverPosition(quint32(demo.winId())), start + QPoint(4, 0));
    QTRY_COMPARE(told, (QList<bool>{true, false}));  // the release may still be on its way
    QCOMPARE(demo.backgroundClicks, 1);  // the drag's release is the mover's
  }

  void pressesOnControlsNeverMoveTheWindow() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo demo;
    int drags = 0;
    mover.registerWindow(&demo, true, false, [&](bool) { ++drags; });
    QVERIFY(showDemo(demo));
    const QPoint start = demo.pos();
    for (QWidget* control : std::as_const(demo.controls)) {
      if (qobject_cast<QLabel*>(control)) continue;  // plain text is background
      XSessionTools::drag(demo.centreOf(control), {QPoint(10, 10), QPoint(10, 10)});
      QTest::qWait(150);
      QVERIFY2(demo.pos() == start, control->metaObject()->className());
      // A combo box opens its list on press: close it before the next control.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    QCOMPARE(drags, 0);
  }

  // A handle takes the press at once, but the window follows only past 4 pixels (then by the
  // whole way the pointer went): a click, or a hand that shakes, leaves it where it is.
  void handleDragsPastFourPixelsAndSuppressionHoldsTheWindow() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo demo;
    mover.registerWindow(&demo, false);  // no background drag: only the handle moves it
    QVERIFY(showDemo(demo));
    const QPoint start = demo.pos();

    XSessionTools::drag(demo.backgroundPoint(), {QPoint(20, 0)});
    QTest::qWait(200);
    QCOMPARE(demo.pos(), start);

    XSessionTools::drag(demo.handlePoint(), {QPoint(2, 0), QPoint(0, 1)});
    QTest::qWait(300);
    QCOMPARE(demo.pos(), start);
    XSessionTools::drag(demo.handlePoint(), {QPoint(3, 0), QPoint(3, 2)});
    QTRY_COMPARE(demo.pos(), start + QPoint(6, 2));

    Mover::setMovementSuppressed(&demo, true);
    XSessionTools::drag(demo.handlePoint(), {QPoint(30, 0), QPoint(30, 0)});
    QTest::qWait(300);
    QCOMPARE(demo.pos(), start + QPoint(6, 2));
  }

  void dragsStopWithEightyPixelsOnScreen() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo demo(QRect(3000, 300, 480, 300));
    mover.registerWindow(&demo);
    QVERIFY(showDemo(demo));
    // Right, off the edge of the second monitor; the pointer itself stays on the screen.
    XSessionTools::drag(demo.mapToGlobal(QPoint(20, 280)), {QPoint(300, 0), QPoint(300, 0), QPoint(200, 0)});
    QTRY_COMPARE(demo.pos(), QPoint(3840 - 80, 300));
  }

  void windowDestroyedMidDragEndsTheDrag() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    auto doomed = std::make_unique<WindowChromeDemo>();
    QList<bool> told;
    mover.registerWindow(doomed.get(), true, false, [&](bool active) {
      told << active;
      if (active) QTimer::singleShot(0, [&] { doomed.reset(); });
    });
    QVERIFY(showDemo(*doomed));
    XSessionTools::xdotool({"mousemove", QString::number(doomed->handlePoint().x()),
                            QString::number(doomed->handlePoint().y()), "mousedown", "1", "sleep", "0.1",
                            "mousemove_relative", "10", "0"});
    QTRY_VERIFY(!doomed);
    XSessionTools::xdotool({"mousemove_relative", "10", "0", "sleep", "0.05", "mouseup", "1"});
    QTRY_COMPARE(told, (QList<bool>{true, false}));
    QVERIFY(!mover.isDragActive());

    // The next press is an ordinary one.
    WindowChromeDemo next;
    mover.registerWindow(&next);
    QVERIFY(showDemo(next));
    XSessionTools::drag(next.backgroundPoint(), {QPoint(1, 0)});
    QTRY_COMPARE(next.backgroundClicks, 1);
  }

  void unregisteredWindowsAreLeftAlone() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo demo;
    mover.registerWindow(&demo);
    mover.unregisterWindow(&demo);
    QVERIFY(showDemo(demo));
    const QPoint start = demo.pos();
    XSessionTools::drag(demo.backgroundPoint(), {QPoint(10, 0), QPoint(10, 0)});
    QTest::qWait(300);
    QCOMPARE(demo.pos(), start);
    QCOMPARE(demo.backgroundClicks, 1);
  }

  void removedMonitorBringsWindowsBack() {
    Mover mover([] { return false; }, CaptureExclusionRegistry::shared());
    WindowChromeDemo registered(QRect(2500, 100, 480, 300));
    // Straddling the monitors with less than 80 px on the first: what the window manager leaves
    // alone, and the mover would move.
    WindowChromeDemo suppressed(QRect(1870, 500, 480, 300));
    mover.registerWindow(&registered);
    mover.registerWindow(&suppressed);
    Mover::setMovementSuppressed(&suppressed, true);
    QVERIFY(showDemo(registered));
    QVERIFY(showDemo(suppressed));
    QCOMPARE(QGuiApplication::screens().size(), 2);
    {
      SecondMonitorRemoval removal;
      QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 1, 10000);
      QTRY_COMPARE_WITH_TIMEOUT(XSessionTools::serverPosition(quint32(registered.winId())).x(), 1840, 5000);
      QTest::qWait(300);
      QCOMPARE(XSessionTools::serverPosition(quint32(suppressed.winId())).x(), 1870);
    }
    QCOMPARE(QGuiApplication::screens().size(), 2);
  }

  void settingsSlicesFollowTheCaptureSetting() {
    CaptureExclusionRegistry& registry = CaptureExclusionRegistry::shared();
    bool hidden = true;
    Mover mover([&] { return hidden; }, registry);
    XcbStillCapture capture;
    capture.prepareForExclusions();

    QWidget below;
    below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    below.setGeometry(150, 150, 600, 500);
    below.setAutoFillBackground(true);
    QPalette red = below.palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    below.setPalette(red);
    QVERIFY(showDemo(below));

    WindowChromeDemo slice(QRect(200, 200, 480, 300));
    mover.registerWindow(&slice, false, true);
    const auto id = quint32(slice.winId());
    QVERIFY(registry.windows().contains(id));
    QVERIFY(showDemo(slice));
    const QPoint probe = slice.backgroundPoint();
    QImage still = capture.grabScreenRect(QRect(probe, QSize(1, 1)), false, registry.windows());
    QCOMPARE(still.pixelColor(0, 0), QColor(255, 0, 0));

    hidden = false;
    mover.applySettingsSliceCaptureSharingToAll(false);
    QVERIFY(!registry.windows().contains(id));
    still = capture.grabScreenRect(QRect(probe, QSize(1, 1)), false, registry.windows());
    QCOMPARE(still.pixelColor(0, 0), QColor(0, 0, 255));

    // A window excluded before it registered stays excluded when the setting is off.
    WindowChromeDemo alreadyExcluded(QRect(800, 200, 200, 200));
    const auto otherId = quint32(alreadyExcluded.winId());
    registry.registerWindow(otherId);
    mover.registerWindow(&alreadyExcluded, false, true);
    mover.applySettingsSliceCaptureSharingToAll(true);
    mover.applySettingsSliceCaptureSharingToAll(false);
    QVERIFY(registry.windows().contains(otherId));
    registry.unregisterWindow(otherId);
  }
};

QUILLORA_TEST_MAIN(BorderlessWindowMovementSessionTest)
#include "test_borderless_window_movement_session.moc"
