// The magnifier's lens on a real Wayland desktop (mutter with XWayland and the portal front end
// with the session's test backend): the X server there sees only XWayland's windows, so the lens
// must show the desktop's own pixels, magnified, and not the black of XWayland's root.
#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "fixtures/magnifier_settings_rig.h"
#include "hotkeys/hotkey_manager.h"
#include "recording/manager/recording_manager.h"
#include "tools/magnifier/views/toolkit_magnifier_settings_panel.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <memory>

namespace {

int screenshotRequests() {
  int n = 0;
  for (const QJsonValue& call : TestPortalBackend::calls())
    n += call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Screenshot");
  return n;
}

QStringList picturesNow() { return QDir(QDir::home().filePath(QStringLiteral("Pictures"))).entryList(QDir::Files | QDir::Hidden); }

}  // namespace

class ToolkitMagnifierWaylandSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void theLensShowsTheDesktopsPixelsMagnified() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(400, 300), QStringLiteral("under the lens"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");

    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), Scheduler::main());
    ToolkitMagnifierOverlayController controller(state, Scheduler::main());
    // The lens centred on the window's right edge: half the desktop's window, half the desktop.
    const QPointF at(where.right() + 1, where.center().y());
    controller.setPointerSource([at] { return std::optional<QPointF>(at); });
    state.setZoomLevel(2);
    state.setSize(200);
    state.setEnabled(true);
    QTRY_VERIFY(controller.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.lastImage().isNull(), 30000);

    // What the lens read: 100 × 100 points around its centre, the window's red on the left,
    // the desktop's background on the right; neither black.
    const QImage read = controller.lastImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(read.size(), QSize(100, 100));
    QVERIFY(WaylandSession::isSolid(read, QRect(5, 5, 40, 90), red, 6));
    int black = 0;
    for (int y = 0; y < read.height(); ++y)
      for (int x = 0; x < read.width(); ++x) black += qMax(qMax(qRed(read.pixel(x, y)), qGreen(read.pixel(x, y))), qBlue(read.pixel(x, y))) < 16;
    QVERIFY2(black < read.width() * read.height() / 10, qPrintable(QStringLiteral("%1 black pixels").arg(black)));

    // And what the desktop shows through the lens: red on its left, and no black.
    QTest::qWait(500);
    const QImage frame = WaylandSession::mutterFrame(QStringLiteral("Meta-0")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!frame.isNull());
    const QRect lens(int(at.x()) - 70, int(at.y()) - 70, 140, 140);
    QVERIFY(WaylandSession::isSolid(frame, QRect(lens.left() + 10, lens.top() + 50, 40, 40), red, 12));
    int dark = 0;
    for (int y = lens.top(); y <= lens.bottom(); ++y)
      for (int x = lens.left(); x <= lens.right(); ++x) dark += qGray(frame.pixel(x, y)) < 16;
    QVERIFY2(dark < lens.width() * lens.height() / 10, qPrintable(QStringLiteral("%1 black pixels in the lens").arg(dark)));
    state.setEnabled(false);
    QTRY_VERIFY(!controller.isActive());
  }

  // One lens opening, one question to the desktop: the zoom steps and the move to the other
  // display all read the still it gave, and the desktop's file of it is gone.
  void oneOpeningAsksTheDesktopOnce() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::clearCalls());
    const QStringList before = picturesNow();
    MagnifierSettingsRig rig;
    ToolkitMagnifierState state(rig.create(), Scheduler::main());
    ToolkitMagnifierOverlayController controller(state, Scheduler::main());
    QPointF at(600, 500);
    controller.setPointerSource([&at] { return std::optional<QPointF>(at); });
    state.setZoomLevel(2);
    state.setSize(200);
    state.setEnabled(true);
    QTRY_VERIFY(controller.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.lastImage().isNull(), 30000);
    for (const double zoom : {3.0, 4.0, 5.0}) {
      state.setZoomLevel(zoom);
      // The lens reads 200 points over the zoom (whole pixels, rounded outwards).
      QTRY_VERIFY2_WITH_TIMEOUT(qAbs(controller.lastImage().width() - 200 / zoom) <= 2,
                                qPrintable(QStringLiteral("at zoom %1 the lens read %2 pixels across")
                                               .arg(zoom)
                                               .arg(controller.lastImage().width())),
                                10000);
    }
    at = QPointF(1920 + 600, 500);
    QTest::qWait(500);
    QVERIFY(!controller.lastImage().isNull());
    QCOMPARE(screenshotRequests(), 1);
    QCOMPARE(picturesNow(), before);
    state.setEnabled(false);
    QTRY_VERIFY(!controller.isActive());

    // The next opening asks afresh.
    state.setEnabled(true);
    QTRY_VERIFY(controller.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(screenshotRequests(), 2, 30000);
    state.setEnabled(false);
    QTRY_VERIFY(!controller.isActive());
    QTRY_COMPARE(picturesNow(), before);
  }

  // What the lens cannot do here its controls say.
  void theControlsSayWhatTheLensFollows() {
    MagnifierSettingsRig rig;
    AppSettings& settings = rig.create();
    ToolkitMagnifierState state(settings, rig.scheduler);
    RecordingManager recording(rig.center);
    HotkeyManager hotkeys(*rig.defaults, rig.center, rig.scheduler, nullptr, recording);
    ToolkitMagnifierSettingsPanel panel(state, hotkeys, false, true, [] {});
    auto* limits = panel.findChild<QLabel*>(QStringLiteral("desktopLimits"));
    QVERIFY(limits);
    QVERIFY2(limits->text().contains(QStringLiteral("only over Quillora's windows")), qPrintable(limits->text()));
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierWaylandSessionTest)
#include "test_toolkit_magnifier_wayland_session.moc"
