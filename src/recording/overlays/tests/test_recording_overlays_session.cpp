// The control bar, the paused panel and the microphone banner against the real X server, window
// manager and capture code, with xdotool as the user's hand.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/desktop/x11_application_connection.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/test_windows.h"
#include "recording/overlays/views/microphone_status_overlay.h"
#include "recording/overlays/views/mobility_core_recording_overlay_presenter.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "recording/overlays/views/multi_region_session_panel.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/views/recording_controls_help_popover.h"
#include "recording/overlays/views/recording_paused_overlay.h"
#include "recording/overlays/views/recording_paused_overlay_controller.h"
#include "fixtures/overlay_test_rig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

void xdo(const QStringList& arguments) { SessionTools::output(QStringLiteral("/usr/bin/xdotool"), arguments); }

// Press at `from`, move in steps with the event loop running, release.
void dragWithPauses(QPoint from, QPoint by, int steps = 5) {
  xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
       QStringLiteral("1")});
  QTest::qWait(150);
  for (int i = 1; i <= steps; ++i) {
    const QPoint at = from + by * i / steps;
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(80);
  }
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  QTest::qWait(300);
}

// A plain window that counts the clicks and Escape presses it gets.
class ClickCounter : public QWidget {
 public:
  int clicks = 0;
  int escapes = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) ++escapes;
  }
};

// The corners of a grab that are not the screen's colour beneath, as "(x,y) #colour".
QStringList cornersNotShowing(const QImage& still, const QColor& beneath) {
  if (still.isNull()) return {QStringLiteral("no grab")};
  QStringList wrong;
  for (const QPoint corner : {QPoint(1, 1), QPoint(still.width() - 2, 1), QPoint(1, still.height() - 2),
                              QPoint(still.width() - 2, still.height() - 2)})
    if (QColor(still.pixel(corner)) != beneath)
      wrong << QStringLiteral("(%1,%2) %3").arg(corner.x()).arg(corner.y()).arg(QColor(still.pixel(corner)).name());
  return wrong;
}

}  // namespace

class RecordingOverlaysSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  std::unique_ptr<MobilityCoreRecordingOverlayPresenter> presenter;
  int stops = 0;

  // The bar of a recording just begun, shown on the server and settled; null when it never came.
  MobilityCoreRecordingOverlayView* startedBarView() {
    rig->manager->setRecording(true);
    for (QDeadlineTimer deadline(5000); !presenter->overlayWindow() && !deadline.hasExpired();) QTest::qWait(20);
    QWidget* bar = presenter->overlayWindow();
    if (!bar || !QTest::qWaitForWindowExposed(bar)) return nullptr;
    auto* view = bar->findChild<MobilityCoreRecordingOverlayView*>();
    QTest::qWait(300);
    return view;
  }

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    rig = std::make_unique<OverlayTestRig>();
    stops = 0;
    MobilityCoreRecordingOverlayPresenter::Services s;
    s.settings = rig->settings.get();
    s.center = &rig->center;
    s.scheduler = &Scheduler::main();
    s.manager = rig->manager.get();
    s.defaults = rig->defaults.get();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = rig->mover.get();
    s.stopRecording = [this] { ++stops; };
    s.addEscapeMonitor = [](std::function<void()> onEscape) -> std::unique_ptr<GlobalHotkeyRegistration> {
      X11GlobalHotkeys& keys = X11GlobalHotkeys::shared();
      if (!keys.isConnected()) return nullptr;
      return keys.addKeyDownMonitor([onEscape](quint32 keysym, quint8) {
        if (keysym == 0xff1b) onEscape();
      });
    };
    presenter = std::make_unique<MobilityCoreRecordingOverlayPresenter>(std::move(s));
  }
  void cleanup() {
    presenter.reset();
    rig.reset();
    OverlayTestRig::flushDeletes();
  }

  void barIsPlacedAndLeftOutOfStills() {
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(1500, 0, 420, 300);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));

    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(300);
    QCOMPARE(bar->geometry(), QRect(1580, 20, 320, 220));
    QVERIFY(CaptureExclusionRegistry::shared().windows().contains(quint32(bar->winId())));

    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    capture.prepareForExclusions();
    QTest::qWait(300);
    const QImage still = capture.grabScreenRect(QRect(1600, 40, 200, 100), false, CaptureExclusionRegistry::shared().windows());
    QVERIFY(!still.isNull());
    QCOMPARE(QColor(still.pixel(100, 50)), QColor(0, 200, 0));

    const quint32 id = quint32(bar->winId());
    presenter->hide();
    OverlayTestRig::flushDeletes();
    QVERIFY(!CaptureExclusionRegistry::shared().windows().contains(id));
    QCOMPARE(presenter->positionStore().savedOrigin(), std::optional<QPointF>(QPointF(1580, 20)));
  }

  // The help says the bar is not recorded; nor is the help itself, which stays up while the
  // recording runs. It leaves the exclusions when it closes.
  void theHelpIsLeftOutOfStillsAsTheBarIs() {
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(1400, 0, 520, 600);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    auto* view = bar->findChild<MobilityCoreRecordingOverlayView*>();
    QVERIFY(view);
    QTest::qWait(300);
    const QPoint help = view->helpButton()->mapToGlobal(view->helpButton()->rect().center());
    xdo({QStringLiteral("mousemove"), QString::number(help.x()), QString::number(help.y()), QStringLiteral("click"),
         QStringLiteral("1")});
    QTRY_VERIFY(view->helpPopover() && view->helpPopover()->isVisible());
    QPointer<RecordingControlsHelpPopover> popover = view->helpPopover();
    QVERIFY(QTest::qWaitForWindowExposed(popover.data()));
    QTest::qWait(300);
    const quint32 id = quint32(popover->winId());
    QVERIFY2(CaptureExclusionRegistry::shared().windows().contains(id), "(the help is not in the exclusions)");

    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    capture.prepareForExclusions();
    QTest::qWait(300);
    const QRect frame = popover->geometry();
    const QImage still = capture.grabScreenRect(frame, false, CaptureExclusionRegistry::shared().windows());
    QVERIFY(!still.isNull());
    QCOMPARE(QColor(still.pixel(frame.width() / 2, frame.height() / 2)), QColor(0, 200, 0));

    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY(!popover);
    QVERIFY(!CaptureExclusionRegistry::shared().windows().contains(id));
  }

  // No compositing manager runs (the session's openbox alone): the bar's rounded corners show the
  // screen under them, not the black of a window that cannot be translucent.
  void withoutACompositorTheBarsCornersShowTheScreen() {
    if (X11ApplicationConnection::compositingManagerRunning()) QSKIP("a compositing manager runs");
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(1500, 0, 420, 300);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(300);
    const QRect frame = bar->geometry();
    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    const QImage still = capture.grabScreenRect(frame, false, {});
    QVERIFY(!still.isNull());
    QVERIFY2(QColor(still.pixel(frame.width() / 2, frame.height() / 2)) != QColor(0, 200, 0), "the bar is not in the grab");
    const QStringList wrong = cornersNotShowing(still, QColor(0, 200, 0));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    // Still the card: a pixel just inside each rounded edge is the bar's own.
    QVERIFY(QColor(still.pixel(20, 1)) != QColor(0, 200, 0));
  }

  // A compositing manager that goes away while the bar shows (it was shown translucent): the
  // corners it leaves are cut away too, not left black.
  void whenTheCompositorGoesTheBarsCornersShowTheScreen() {
    if (X11ApplicationConnection::compositingManagerRunning()) QSKIP("a compositing manager runs");
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) QSKIP("xcompmgr is not installed");
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(1500, 0, 420, 300);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), QStringList{});
    QVERIFY(compositor.waitForStarted());
    const auto guard = qScopeGuard([&] {
      if (compositor.state() != QProcess::NotRunning) {
        compositor.terminate();
        compositor.waitForFinished(5000);
      }
    });
    QTRY_VERIFY_WITH_TIMEOUT(X11ApplicationConnection::compositingManagerRunning(), 10000);
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(300);
    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!X11ApplicationConnection::compositingManagerRunning(), 5000);
    const QRect frame = bar->geometry();
    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    QStringList wrong;
    const auto cornersShowTheScreen = [&] {
      QTest::qWait(200);
      wrong = cornersNotShowing(capture.grabScreenRect(frame, false, {}), QColor(0, 200, 0));
      return wrong.isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(cornersShowTheScreen(), qPrintable(wrong.join(QStringLiteral(", "))), 8000);
  }

  // The paused panel without a compositing manager: its rounded corners show the screen too.
  void withoutACompositorThePausedPanelsCornersShowTheScreen() {
    if (X11ApplicationConnection::compositingManagerRunning()) QSKIP("a compositing manager runs");
    RecordingPausedOverlayController::Services services;
    services.scheduler = &rig->scheduler;
    services.exclusions = &rig->exclusions;
    services.mover = rig->mover.get();
    services.screens = overlayTestScreens;
    services.resumeRecording = [] {};
    RecordingPausedOverlayController paused(std::move(services));
    paused.setVisible(true);
    RecordingPausedOverlay* panel = paused.overlay();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect frame = panel->geometry();
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(frame.adjusted(-40, -40, 40, 40));
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    panel->raise();
    QTest::qWait(500);  // the panel fades in
    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    const QImage still = capture.grabScreenRect(frame, false, {});
    QVERIFY(!still.isNull());
    QVERIFY2(QColor(still.pixel(frame.width() / 2, frame.height() / 2)) != QColor(0, 200, 0), "the panel is not in the grab");
    const QStringList wrong = cornersNotShowing(still, QColor(0, 200, 0));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    paused.setVisible(false);
  }

  // The microphone banner and the regions panel without a compositing manager: their rounded
  // corners show the screen beneath, not black.
  void withoutACompositorTheCardsCornersShowTheScreen_data() {
    QTest::addColumn<QString>("card");
    QTest::newRow("the microphone banner") << "microphone";
    QTest::newRow("the regions panel") << "regions";
    QTest::newRow("the bar's help") << "help";
  }
  void withoutACompositorTheCardsCornersShowTheScreen() {
    QFETCH(QString, card);
    if (X11ApplicationConnection::compositingManagerRunning()) QSKIP("a compositing manager runs");
    MultiRegionSessionPanelController::Services services;
    services.settings = rig->settings.get();
    services.defaults = rig->defaults.get();
    services.exclusions = &rig->exclusions;
    services.mover = rig->mover.get();
    services.screens = overlayTestScreens;
    services.pointer = [] { return QPointF(400, 400); };
    MultiRegionSessionPanelController regions(std::move(services));
    MultiRegionSessionPanelModel model;
    QPointer<QWidget> window;
    if (card == QLatin1String("microphone")) {
      MicrophoneStatusOverlay::show(*rig->settings, rig->scheduler, rig->exclusions);
      window = MicrophoneStatusOverlay::current();
    } else if (card == QLatin1String("help")) {
      presenter->show();
      QVERIFY(presenter->overlayWindow());
      QVERIFY(QTest::qWaitForWindowExposed(presenter->overlayWindow()));
      auto* help = new RecordingControlsHelpPopover(presenter->overlayWindow(), [] {});
      help->presentAboveAnchor();
      window = help;
    } else {
      regions.show(&model);
      window = regions.panel();
    }
    auto hide = qScopeGuard([&] {
      if (card == QLatin1String("help") && window) window->close();
      if (MicrophoneStatusOverlay* banner = MicrophoneStatusOverlay::current()) banner->dismissImmediately();
      regions.hide();
    });
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->geometry();
    SolidColourWindow beneath(QColor(0, 200, 0));
    beneath.setGeometry(frame.adjusted(-40, -40, 40, 40));
    // Not focused: the help closes when the focus goes to another window.
    beneath.setProperty("_q_showWithoutActivating", true);
    beneath.setFlag(Qt::WindowDoesNotAcceptFocus);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QVERIFY2(window, "(the card went when a window was shown beneath it)");
    window->raise();
    QTest::qWait(500);  // faded in, painted on the server
    XcbStillCapture capture;
    QVERIFY(capture.isConnected());
    const QImage still = capture.grabScreenRect(frame, false, {});
    QVERIFY(!still.isNull());
    QVERIFY2(QColor(still.pixel(frame.width() / 2, frame.height() / 2)) != QColor(0, 200, 0), "the card is not in the grab");
    const QStringList wrong = cornersNotShowing(still, QColor(0, 200, 0));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
  }

  void edgeDragResizesAndStoresOnce() {
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(300);
    bar->move(400, 300);
    QTest::qWait(300);
    LogCapture log;
    const QPoint rightEdge = bar->mapToGlobal(QPoint(bar->width() - 3, bar->height() / 2));
    dragWithPauses(rightEdge, QPoint(500, 0));
    QTRY_COMPARE(bar->width(), 480);
    QCOMPARE(bar->x(), 400);
    QCOMPARE(log.count(QStringLiteral("💾 MobilityCoreRecordingOverlay: Saved overlay size: 480.0x220.0")), 1);
    QCOMPARE(rig->settings->recordingOverlayWidth(), 480.0);
  }

  void barDraggedNearTheLeftEdgeLandsFlush() {
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QTest::qWait(300);
    bar->move(400, 300);
    QTest::qWait(300);
    // The status row is the handle.
    QWidget* handle = bar->findChild<QWidget*>(QStringLiteral("statusRow"));
    QVERIFY(handle);
    const QPoint grip = handle->mapToGlobal(QPoint(30, handle->height() / 2));
    dragWithPauses(grip, QPoint(-380, 0));
    QTRY_COMPARE(bar->x(), 0);
    QCOMPARE(bar->y(), 300);
    QCOMPARE(presenter->positionStore().savedOrigin()->x(), 0.0);
  }

  void escapeStopsAWindowRecordingOnce() {
    rig->settings->setRecordingTarget(QStringLiteral("window"));
    rig->manager->setRecording(true);
    QTRY_VERIFY(presenter->overlayWindow());
    QVERIFY(presenter->isEscapeMonitoringInstalled());
    ClickCounter other;
    other.setGeometry(200, 200, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_COMPARE(stops, 1);
    QTRY_COMPARE(other.escapes, 1);  // watched, never taken away
    QTest::qWait(300);
    QCOMPARE(stops, 1);

    // During a display recording Escape does nothing.
    rig->manager->setRecording(false);
    QTRY_VERIFY(!presenter->overlayWindow());
    rig->settings->setRecordingTarget(QStringLiteral("main"));
    rig->manager->setRecording(true);
    QTRY_VERIFY(presenter->overlayWindow());
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTest::qWait(400);
    QCOMPARE(stops, 1);
  }

  // During a window recording Escape stops it, but an Escape that closes the bar's help is the
  // help's: it closes the help and the recording goes on. The next Escape stops as before.
  void escapeThatClosesTheHelpLeavesTheRecordingRunning() {
    rig->settings->setRecordingTarget(QStringLiteral("window"));
    rig->manager->setRecording(true);
    QTRY_VERIFY(presenter->overlayWindow());
    QVERIFY(presenter->isEscapeMonitoringInstalled());
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QPointer<MobilityCoreRecordingOverlayView> view = bar->findChild<MobilityCoreRecordingOverlayView*>();
    QVERIFY(view);
    QTest::qWait(300);
    for (int round = 0; round < 3; ++round) {
      const QPoint help = view->helpButton()->mapToGlobal(view->helpButton()->rect().center());
      xdo({QStringLiteral("mousemove"), QString::number(help.x()), QString::number(help.y()), QStringLiteral("click"),
           QStringLiteral("1")});
      QTRY_VERIFY(view->helpPopover() && view->helpPopover()->isVisible());
      QTRY_VERIFY(view->helpPopover()->isActiveWindow());
      xdo({QStringLiteral("key"), QStringLiteral("Escape")});
      QTRY_VERIFY2(!view->helpPopover(), "(Escape did not close the help)");
      QTest::qWait(400);
      QVERIFY2(stops == 0, qPrintable(QStringLiteral("round %1: the Escape that closed the help stopped the recording").arg(round)));
    }
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_COMPARE(stops, 1);
  }

  // The help over the bar takes nothing away from the recording's controls: the hot keys (passive
  // key grabs) still fire and the first click on Stop stops. It still goes on Escape, on a click
  // elsewhere (which reaches the window clicked) and with the bar.
  void theControlsWorkWhileTheHelpShows() {
    QPointer<MobilityCoreRecordingOverlayView> view = startedBarView();
    QVERIFY2(view, "the recording's bar never showed");
    int pauses = 0;
    GlobalHotkeyFacility::Result pauseKey = X11GlobalHotkeys::shared().registerHotkey(
        0x70 /* p */, KeyModifier::Super | KeyModifier::Shift, GlobalHotkeyFacility::Precedence::normal,
        [&pauses] { ++pauses; });
    QVERIFY2(pauseKey.registration, qPrintable(pauseKey.error));
    const auto clickAt = [](QPoint at) {
      xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
           QStringLiteral("1")});
    };
    const auto openHelp = [&] {
      clickAt(view->helpButton()->mapToGlobal(view->helpButton()->rect().center()));
      QTRY_VERIFY(view->helpPopover() && view->helpPopover()->isVisible());
      QTest::qWait(300);
    };

    openHelp();
    xdo({QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QTRY_VERIFY2(pauses == 1, "(the pause hot key while the help shows)");
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY2(!view->helpPopover(), "(Escape)");

    ClickCounter other;
    other.setGeometry(200, 200, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    openHelp();
    clickAt(other.geometry().center());
    QTRY_VERIFY2(!view->helpPopover(), "(a click elsewhere)");
    QTRY_COMPARE(other.clicks, 1);

    openHelp();
    // At the top of the screen the help goes under the bar, never over its buttons.
    const QRect stopOnScreen(view->stopButton()->mapToGlobal(QPoint(0, 0)), view->stopButton()->size());
    QVERIFY2(!view->helpPopover()->geometry().intersects(stopOnScreen), "(the help covers Stop)");
    clickAt(stopOnScreen.center());
    QTRY_VERIFY2(stops == 1, "(one click on Stop while the help shows)");
    rig->manager->setRecording(false);
    QTRY_VERIFY(!presenter->overlayWindow());
    QTRY_VERIFY2(!view || !view->helpPopover(), "(the bar went away)");
    for (QWidget* window : QApplication::topLevelWidgets())
      QVERIFY2(!qobject_cast<RecordingControlsHelpPopover*>(window) || !window->isVisible(), "(a help left on screen)");
  }

  // The help stays at its button when the program moves the bar (to another place on the
  // display, to the other display), and a press in another program that moves no focus (a window
  // the window manager leaves alone here; any window when none runs) closes it as a click
  // elsewhere does.
  void theHelpGoesWithTheBarAndAPressInAnotherProgramClosesIt() {
    TestWindows other;  // at (40, 40), unmanaged: a click there gives it no focus
    QVERIFY(other.start({QStringLiteral("Other:quillora-other:300x300:3060c0:unmanaged")}));
    QPointer<MobilityCoreRecordingOverlayView> view = startedBarView();
    QVERIFY2(view, "the recording's bar never showed");
    QWidget* bar = presenter->overlayWindow();
    const auto clickAt = [](QPoint at) {
      xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
           QStringLiteral("1")});
    };
    // Empty when the help is centred on its button (or as near as its display allows), just above
    // it or just below the bar.
    const auto misplaced = [&]() -> QString {
      if (!view || !view->helpPopover()) return QStringLiteral("no help");
      const QRect help = view->helpPopover()->geometry();
      const QRect button(view->helpButton()->mapToGlobal(QPoint(0, 0)), view->helpButton()->size());
      const QScreen* screen = QGuiApplication::screenAt(button.center());
      if (!screen) return QStringLiteral("its button on no display");
      const QRect display = screen->availableGeometry();
      const int left = std::clamp(button.center().x() - help.width() / 2, display.left(), display.right() + 1 - help.width());
      const bool centred = qAbs(help.x() - left) <= 2;
      const bool above = help.bottom() < button.top() && button.top() - help.bottom() <= 8;
      const bool below = help.top() > bar->frameGeometry().bottom() && help.top() - bar->frameGeometry().bottom() <= 8;
      if (centred && (above || below)) return {};
      return QStringLiteral("help at (%1,%2 %3x%4), its button at (%5,%6)")
          .arg(help.x()).arg(help.y()).arg(help.width()).arg(help.height()).arg(button.x()).arg(button.y());
    };
    clickAt(view->helpButton()->mapToGlobal(view->helpButton()->rect().center()));
    QTRY_VERIFY(view->helpPopover() && view->helpPopover()->isVisible());
    QTRY_VERIFY2(misplaced().isEmpty(), qPrintable(misplaced()));
    for (const QPoint to : {QPoint(700, 600), QPoint(1920 + 600, 400)}) {
      bar->move(to);
      QTRY_VERIFY(bar->frameGeometry().topLeft() != QPoint() && qAbs(bar->x() - to.x()) < 50);
      QTRY_VERIFY2(misplaced().isEmpty(), qPrintable(QStringLiteral("bar moved to (%1,%2): ").arg(to.x()).arg(to.y()) + misplaced()));
      QVERIFY2(view->helpPopover()->isVisible(), "(the help went when the bar moved)");
    }
    QVERIFY(view->helpPopover()->isActiveWindow());
    clickAt(QPoint(190, 190));
    QTRY_VERIFY2(!view->helpPopover(), "(a press in another program left the help up)");
    QCOMPARE(stops, 0);
    QVERIFY(presenter->overlayWindow());
  }

  void bannerLetsClicksThrough() {
    ClickCounter beneath;
    beneath.setGeometry(560, 300, 800, 500);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QTest::qWait(300);
    xdo({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("500"), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE(beneath.clicks, 1);
    rig->settings->setRecordMicrophone(false);
    MicrophoneStatusOverlay::show(*rig->settings, Scheduler::main(), CaptureExclusionRegistry::shared());
    QPointer<MicrophoneStatusOverlay> banner = MicrophoneStatusOverlay::current();
    QVERIFY(banner);
    QVERIFY(QTest::qWaitForWindowExposed(banner.data()));
    QTest::qWait(200);
    QVERIFY(CaptureExclusionRegistry::shared().windows().contains(quint32(banner->winId())));
    const QPoint centre = banner->geometry().center();
    QVERIFY(beneath.geometry().contains(centre));
    xdo({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()), QStringLiteral("click"),
         QStringLiteral("1")});
    QTRY_COMPARE(beneath.clicks, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!banner, 4000);
  }
};

QUILLORA_TEST_MAIN(RecordingOverlaysSessionTest)
#include "test_recording_overlays_session.moc"
