// The toolkit panel against the real X server and window manager, with xdotool as the user's hand.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/desktop/x11_application_connection.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/toolkit_fixture.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"
#include "tools/floating_toolkit/views/floating_panel.h"
#include "tools/floating_toolkit/views/floating_panel_controller.h"
#include "tools/floating_toolkit/views/floating_toolkit_button.h"
#include "tools/floating_toolkit/views/floating_toolkit_view.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <xcb/xcb.h>

namespace {

// The controller with its own settings, mover and exclusions.
struct PanelFixture : ToolkitFixture {
  CaptureExclusionRegistry exclusions;
  QuilloraBorderlessWindowMovementController mover{[] { return false; }, exclusions};
  FloatingPanelController controller{settings, *defaults, mover, exclusions, scheduler};

  PanelFixture() { controller.setDoors(doors); }

  // Lets the window manager and the settings' later turns settle.
  void settle(int ms = 300) {
    for (int i = 0; i < 4; ++i) {
      scheduler.runPending();
      QTest::qWait(ms / 4);
      scheduler.runPending();
    }
  }
  QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  FloatingPanel* panel() const { return controller.panel(); }
  bool excluded() const { return panel() && exclusions.windows().contains(quint32(panel()->winId())); }
};

std::optional<quint32> cardinalProperty(QWidget* window, const char* name) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  const xcb_atom_t atom = X11ApplicationConnection::atom(c, name);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  std::optional<quint32> value;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    value = *static_cast<const quint32*>(xcb_get_property_value(reply));
  std::free(reply);
  return value;
}

}  // namespace

class FloatingPanelControllerSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void firstPlacementShowsAboveEverythingUnstored() {
    PanelFixture f;
    f.settings.setShowFloatingToolkit(true);
    LogCapture log;
    f.controller.setUp();
    f.settle();
    QVERIFY(log.hasLine(QStringLiteral("🧰 FloatingPanelController: Panel created and shown")));
    QVERIFY(f.panel() && f.panel()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(f.panel()));
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
      QVERIFY2(FloatingPanel::hasWindowState(f.panel(), state), state);
    // On every workspace: the session's window manager keeps that in the desktop index (it has
    // no sticky state of its own and drops the one written before mapping).
    QCOMPARE(cardinalProperty(f.panel(), "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFFu));
    const QRect frame = f.panel()->geometry();
    QCOMPARE(frame.x() + frame.width(), f.area().x() + f.area().width() - 20);
    QCOMPARE(frame.y() + frame.height(), f.area().y() + f.area().height() - 60);
    QVERIFY(!f.controller.positionStore().savedOrigin());
    QVERIFY(f.excluded());
    QCOMPARE(f.controller.cachedPanelWindowNumber(), quint32(f.panel()->winId()));
    QVERIFY(f.controller.cachedPanelIsVisible());
  }

  // A remembered place on a display that is gone comes back onto the primary one, and stays
  // remembered as it was; a remembered X without a Y opens on the top edge.
  void rememberedPlacesAreClampedNotRewritten_data() {
    QTest::addColumn<bool>("withY");
    QTest::newRow("gone display") << true;
    QTest::newRow("no Y") << false;
  }
  void rememberedPlacesAreClampedNotRewritten() {
    QFETCH(bool, withY);
    PanelFixture f;
    f.defaults->set(FloatingPanelPositionStore::originXKey(), withY ? 9000.0 : 300.0);
    if (withY) f.defaults->set(FloatingPanelPositionStore::originYKey(), 9000.0);
    f.settings.setShowFloatingToolkit(true);
    f.controller.setUp();
    f.settle(600);
    QVERIFY(QTest::qWaitForWindowExposed(f.panel()));
    const QRect frame = f.panel()->geometry();
    const QRect area = f.area();
    if (withY) {
      QCOMPARE(frame.x() + frame.width(), area.x() + area.width());
      QCOMPARE(frame.y() + frame.height(), area.y() + area.height());
    } else {
      QCOMPARE(frame.y(), area.y());
    }
    QCOMPARE(f.defaults->doubleValue(FloatingPanelPositionStore::originXKey()), std::optional<double>(withY ? 9000.0 : 300.0));
    QCOMPARE(f.defaults->doubleValue(FloatingPanelPositionStore::originYKey()).has_value(), withY);
  }

  void hotKeyHidesAndRestoresUntilTheMasterSwitchGoesOff() {
    PanelFixture f;
    f.controller.setUp();
    LogCapture log;
    f.controller.toggleVisibilityFromHotkey();  // master off: nothing
    QVERIFY(!f.panel());
    QVERIFY(log.lines().isEmpty());
    f.settings.setShowFloatingToolkit(true);
    f.settle();
    QVERIFY(f.panel() && f.panel()->isVisible());
    f.controller.toggleVisibilityFromHotkey();
    QVERIFY(log.hasLine(QStringLiteral("🧰 FloatingPanelController: Panel temporarily hidden via hotkey")));
    QVERIFY(!f.panel()->isVisible());
    QVERIFY(!f.excluded());
    QVERIFY(!f.controller.cachedPanelIsVisible());
    f.controller.toggleVisibilityFromHotkey();
    QVERIFY(log.hasLine(QStringLiteral("🧰 FloatingPanelController: Panel restored via hotkey")));
    QVERIFY(f.panel()->isVisible());
    QVERIFY(f.excluded());
    // Hidden, then the switch off and on again: shown.
    f.controller.toggleVisibilityFromHotkey();
    f.settings.setShowFloatingToolkit(false);
    QVERIFY(log.hasLine(QStringLiteral("🧰 FloatingPanelController: Panel destroyed (master toggle off)")));
    QVERIFY(!f.panel());
    QCOMPARE(f.controller.cachedPanelWindowNumber(), 0u);
    QVERIFY(f.exclusions.isEmpty());
    log.clear();
    f.controller.toggleVisibilityFromHotkey();
    QVERIFY(log.lines().isEmpty());
    f.settings.setShowFloatingToolkit(true);
    f.settle();
    QVERIFY(f.panel() && f.panel()->isVisible());
    QVERIFY(!f.controller.isTemporarilyHidden());
  }

  // The user's drop lines the panel up with a near edge and is remembered; a drop far from every
  // edge stays where it is and changes nothing stored.
  void dragsAlignAndStore() {
    PanelFixture f;
    f.settings.setShowFloatingToolkit(true);
    f.controller.setUp();
    f.settle();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel()));
    auto dropAt = [&](QPoint target) {
      const QPoint grab = f.panel()->mapToGlobal(QPoint(5, f.panel()->height() / 2));
      const QPoint delta = target - f.panel()->pos();
      XSessionTools::drag(grab, {QPoint(delta.x() / 4, delta.y() / 4), QPoint(delta.x() / 4, delta.y() / 4),
                                 QPoint(delta.x() / 4, delta.y() / 4),
                                 delta - 3 * QPoint(delta.x() / 4, delta.y() / 4)});
      f.settle(600);
    };
    const QRect area = f.area();
    dropAt(QPoint(area.x() + 20, area.y() + 400));
    QCOMPARE(f.panel()->pos(), QPoint(area.x(), area.y() + 400));
    QCOMPARE(f.controller.positionStore().savedOrigin(), std::optional<QPoint>(f.panel()->pos()));

    const QPoint stored = *f.controller.positionStore().savedOrigin();
    dropAt(QPoint(area.x() + 400, area.y() + 300));
    QCOMPARE(f.panel()->pos(), QPoint(area.x() + 400, area.y() + 300));
    QCOMPARE(*f.controller.positionStore().savedOrigin(), stored);
  }

  // Snapped flush to the right edge, the panel reopens flush with it (its place was stored for
  // its measured width, not the width a new panel starts at).
  void aRightSnappedPanelReopensFlushWithTheEdge() {
    PanelFixture f;
    f.settings.setShowFloatingToolkit(true);
    f.controller.setUp();
    f.settle();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel()));
    f.settings.updateFloatingToolkitMeasuredSize(697, 52);
    f.settle();
    const QRect area = f.area();
    const QPoint grab = f.panel()->mapToGlobal(QPoint(5, f.panel()->height() / 2));
    const int toEdge = area.x() + area.width() - (f.panel()->x() + f.panel()->width()) - 10;
    XSessionTools::drag(grab, {QPoint(toEdge / 2, 0), QPoint(toEdge - toEdge / 2, 0)});
    f.settle(600);
    QCOMPARE(f.panel()->geometry().right(), area.right());
    const QRect snapped = f.panel()->geometry();

    f.settings.setShowFloatingToolkit(false);
    f.settle();
    QVERIFY(!f.panel());
    f.settings.setShowFloatingToolkit(true);
    f.settle(600);
    QVERIFY(QTest::qWaitForWindowExposed(f.panel()));
    QCOMPARE(f.panel()->geometry().right(), area.right());
    QCOMPARE(f.panel()->geometry().top(), snapped.top());
  }

  void growsLeftAndDownFromItsTopRightCorner() {
    PanelFixture f;
    f.settings.setShowFloatingToolkit(true);
    f.controller.setUp();
    f.settle();
    f.settings.updateFloatingToolkitMeasuredSize(300, 52);
    f.settle();
    const QRect before = f.panel()->geometry();
    QCOMPARE(before.width(), 300);
    f.settings.updateFloatingToolkitMeasuredSize(340, 60);
    f.settle();
    const QRect after = f.panel()->geometry();
    QCOMPARE(after.size(), QSize(340, 60));
    QCOMPARE(after.right(), before.right());
    QCOMPARE(after.top(), before.top());
    f.settings.updateFloatingToolkitMeasuredSize(1, 40);
    f.settle();
    QCOMPARE(f.panel()->geometry(), after);
  }

  void collapsedPillAndOpacity() {
    PanelFixture f;
    f.settings.setFloatingToolkitCollapsibleModeEnabled(true);
    f.settle();
    f.settings.setFloatingToolkitCollapsed(true);
    f.settings.setShowFloatingToolkit(true);
    f.settings.setFloatingToolkitOpacity(0.1);
    f.controller.setUp();
    f.settle(800);
    QVERIFY(f.controller.view()->showsPill());
    QCOMPARE(f.panel()->size(), QSize(52, 52));
    QCOMPARE(f.settings.floatingToolkitOpacity(), 0.25);
    QCOMPARE(cardinalProperty(f.panel(), "_NET_WM_WINDOW_OPACITY"), std::optional<quint32>(quint32(qRound64(0.25 * double(0xFFFFFFFFu)))));
    QTest::mouseClick(f.controller.view()->pillButton(), Qt::LeftButton);
    f.settle(800);
    QVERIFY(!f.settings.floatingToolkitCollapsed());
    QVERIFY(!f.controller.view()->showsPill());
    // The bar comes back animated (collapsible mode stayed on).
    QTRY_COMPARE_WITH_TIMEOUT(f.panel()->size(), f.controller.view()->size(), 3000);
    QVERIFY(f.panel()->width() > 52);
  }
};

QUILLORA_TEST_MAIN(FloatingPanelControllerSessionTest)
#include "test_floating_panel_controller_session.moc"
