// The selection veil, its kill switches and the control bar on a real Wayland desktop (mutter with
// XWayland): on the right display, at the right place and above the desktop's own windows, as
// mutter's own frames show them.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/display_helpers.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "recording/overlays/views/mobility_core_recording_overlay_presenter.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "recording/overlays/views/recording_controls_help_popover.h"
#include "recording/overlays/views/region_kill_switch_panels.h"
#include "fixtures/region_selection_rig.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <memory>

// Named: the area compiles in unity batches.
namespace WaylandOverlays {

const QColor kRed(230, 40, 20);

void xdo(const QStringList& arguments) { SessionTools::output(QStringLiteral("/usr/bin/xdotool"), arguments); }

// Press at `from`, move in steps with the event loop running, release at `to`.
void drag(QPoint from, QPoint to) {
  xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
  QTest::qWait(100);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  QTest::qWait(120);
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(80);
  }
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  QTest::qWait(300);
}

QList<RegionSelectionScreen> screensLeftToRight() {
  QList<RegionSelectionScreen> screens = RegionSelectionScreen::current();
  std::sort(screens.begin(), screens.end(), [](const auto& a, const auto& b) { return a.frame.x() < b.frame.x(); });
  return screens;
}

}  // namespace WaylandOverlays

namespace wo = WaylandOverlays;

class OverlaysWaylandSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_WAYLAND_SESSION();
    QCOMPARE(QGuiApplication::screens().size(), 2);
  }
  void cleanup() { OverlayTestRig::flushDeletes(); }

  // The veil dims both displays, over the desktop's own window too, with a kill switch on each; a
  // drag on the second display selects there.
  void theSelectionCoversBothDisplaysAboveTheDesktop() {
    WaylandColourWindow window(wo::kRed, QSize(400, 300), QStringLiteral("beneath the veil"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");
    const QImage before[2] = {WaylandSession::mutterFrame(QStringLiteral("Meta-0")),
                              WaylandSession::mutterFrame(QStringLiteral("Meta-1"))};
    QVERIFY(!before[0].isNull() && !before[1].isNull());

    RegionSelectionRig rig(&wo::screensLeftToRight);
    rig.useRealPointer = true;
    rig.connected.clear();
    for (const RegionSelectionScreen& screen : wo::screensLeftToRight()) rig.connected.insert(screen.displayID);
    RegionKillSwitchPanels::Services s;
    s.settings = rig.base.settings.get();
    s.center = &rig.base.center;
    s.defaults = rig.base.defaults.get();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.screens = [] {
      QList<RegionKillSwitchPanels::Screen> screens;
      for (QScreen* screen : QGuiApplication::screens())
        screens.append({displayID(screen), QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
      return screens;
    };
    s.context = [&rig] {
      RegionKillSwitchPolicy::Context c;
      c.recordingTarget = QStringLiteral("region");
      c.recordingEngine = QStringLiteral("sc");
      c.isSelectionActive = rig.selector->isSelectionActive();
      return c;
    };
    s.selectionDisplayIDs = [&rig] { return rig.selector->selectionDisplayIDs(); };
    s.cancelActiveSelection = [&rig] { rig.selector->cancelSelection(); };
    RegionKillSwitchPanels panels(std::move(s));
    RegionKillSwitchPresenter::shared().setPresentation(&panels);

    std::vector<std::optional<std::pair<QRectF, quint32>>> answers;
    rig.selector->startSelection([&](auto result) { answers.push_back(result); });
    QCOMPARE(rig.selector->overlays().size(), 2);
    for (RegionSelectionOverlay* overlay : rig.selector->overlays()) QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTRY_COMPARE(panels.panelDisplayIDs().size(), 2);
    QTest::qWait(500);

    // What the desktop shows: both displays darker, the red window too, and a kill switch in each
    // display's corner.
    const QImage during[2] = {WaylandSession::mutterFrame(QStringLiteral("Meta-0")),
                              WaylandSession::mutterFrame(QStringLiteral("Meta-1"))};
    const QRect middle(400, 100, 1000, 600);
    for (int i = 0; i < 2; ++i) {
      QVERIFY(!during[i].isNull());
      QVERIFY2(WaylandSession::meanBrightness(during[i], middle) < WaylandSession::meanBrightness(before[i], middle) - 20,
               qPrintable(QStringLiteral("display %1 is not dimmed: %2 then %3")
                              .arg(i)
                              .arg(WaylandSession::meanBrightness(before[i], middle))
                              .arg(WaylandSession::meanBrightness(during[i], middle))));
      const QRect corner(1838, 998, 58, 58);
      QVERIFY2(WaylandSession::differingFraction(during[i].copy(corner), before[i].copy(corner)) > 0.3,
               qPrintable(QStringLiteral("no kill switch on display %1").arg(i)));
    }
    QVERIFY(!WaylandSession::isSolid(during[0], where.adjusted(20, 20, -20, -20), wo::kRed));

    wo::drag({2100, 300}, {2400, 500});
    QTRY_COMPARE(answers.size(), size_t(1));
    QVERIFY(answers.front());
    QCOMPARE(answers.front()->first, QRectF(180, 300, 300, 200));
    QCOMPARE(answers.front()->second, wo::screensLeftToRight().at(1).displayID);
    QTRY_VERIFY(panels.panelDisplayIDs().isEmpty());
    RegionKillSwitchPresenter::shared().setPresentation(nullptr);
  }

  // The control bar shows where it belongs, above the desktop's window, goes where it is dragged,
  // and comes back there.
  void theControlBarSitsWhereItWasPut() {
    WaylandColourWindow window(wo::kRed, QSize(600, 400), QStringLiteral("beneath the bar"));
    QVERIFY(!window.waitUntilShown().isEmpty());
    OverlayTestRig rig;
    MobilityCoreRecordingOverlayPresenter::Services s;
    s.settings = rig.settings.get();
    s.center = &rig.center;
    s.scheduler = &Scheduler::main();
    s.manager = rig.manager.get();
    s.defaults = rig.defaults.get();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = rig.mover.get();
    s.stopRecording = [] {};
    s.addEscapeMonitor = [](std::function<void()>) -> std::unique_ptr<GlobalHotkeyRegistration> { return nullptr; };
    MobilityCoreRecordingOverlayPresenter presenter(std::move(s));

    presenter.show();
    QWidget* bar = presenter.overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(500);
    QCOMPARE(bar->geometry(), QRect(1580, 20, 320, 220));
    const QRect shown(1600, 40, 280, 180);
    const QImage first = WaylandSession::mutterFrame(QStringLiteral("Meta-0"));
    QVERIFY(!first.isNull());

    // Dragged by its top onto the middle of the display.
    wo::drag({1740, 30}, {1040, 430});
    QTRY_COMPARE(bar->geometry().topLeft(), QPoint(880, 420));
    QTest::qWait(500);
    const QImage moved = WaylandSession::mutterFrame(QStringLiteral("Meta-0"));
    QVERIFY(!moved.isNull());
    // The bar left its corner and is painted at its new place, in front of the window there.
    QVERIFY(WaylandSession::differingFraction(first.copy(shown), moved.copy(shown)) > 0.3);
    const QRect there = shown.translated(-700, 400);
    QVERIFY(WaylandSession::differingFraction(first.copy(there), moved.copy(there)) > 0.3);

    presenter.hide();
    OverlayTestRig::flushDeletes();
    QCOMPARE(presenter.positionStore().savedOrigin(), std::optional<QPointF>(QPointF(880, 420)));
    presenter.show();
    QVERIFY(QTest::qWaitForWindowExposed(presenter.overlayWindow()));
    QTest::qWait(300);
    QCOMPARE(presenter.overlayWindow()->geometry().topLeft(), QPoint(880, 420));
    presenter.hide();
  }

  // This desktop records every window it shows, ours too: the bar's help, shown in the desktop's
  // own frames, does not tell the user that the bar is left out of recordings. It still closes on
  // Escape.
  void theBarsHelpTellsTheTruthAboutRecordings() {
    OverlayTestRig rig;
    MobilityCoreRecordingOverlayPresenter::Services s;
    s.settings = rig.settings.get();
    s.center = &rig.center;
    s.scheduler = &Scheduler::main();
    s.manager = rig.manager.get();
    s.defaults = rig.defaults.get();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = rig.mover.get();
    s.stopRecording = [] {};
    s.addEscapeMonitor = [](std::function<void()>) -> std::unique_ptr<GlobalHotkeyRegistration> { return nullptr; };
    MobilityCoreRecordingOverlayPresenter presenter(std::move(s));
    presenter.show();
    QWidget* bar = presenter.overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(500);
    auto* view = bar->findChild<MobilityCoreRecordingOverlayView*>();
    QVERIFY(view);
    const QImage before = WaylandSession::mutterFrame(QStringLiteral("Meta-0"));
    QVERIFY(!before.isNull());
    const QPoint help = view->helpButton()->mapToGlobal(view->helpButton()->rect().center());
    wo::xdo({QStringLiteral("mousemove"), QString::number(help.x()), QString::number(help.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    QTRY_VERIFY(view->helpPopover() && view->helpPopover()->isVisible());
    QPointer<RecordingControlsHelpPopover> popover = view->helpPopover();
    QVERIFY(QTest::qWaitForWindowExposed(popover.data()));
    QTest::qWait(500);
    const QImage shown = WaylandSession::mutterFrame(QStringLiteral("Meta-0"));
    QVERIFY(!shown.isNull());
    const QRect card = popover->geometry().adjusted(8, 8, -8, -8);
    QVERIFY2(WaylandSession::differingFraction(before.copy(card), shown.copy(card)) > 0.3,
             "(the help is not in the desktop's frames)");
    auto* body = popover->findChild<QLabel*>(QStringLiteral("body"));
    QVERIFY(body);
    QVERIFY2(!body->text().contains(QStringLiteral("not recorded")), qPrintable(body->text()));
    QVERIFY2(body->text().startsWith(QStringLiteral("On this desktop this toolbar shows in recordings.")),
             qPrintable(body->text()));
    QVERIFY(popover->accessibleName().contains(body->text()));

    wo::xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY(!popover);
    presenter.hide();
  }
};

QUILLORA_TEST_MAIN(OverlaysWaylandSessionTest)
#include "test_overlays_wayland_session.moc"
