#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/overlays/views/recording_paused_overlay.h"
#include "recording/overlays/views/recording_paused_overlay_controller.h"
#include "fixtures/overlay_test_rig.h"

#include <QTest>
#include <memory>

class RecordingPausedOverlayControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  std::unique_ptr<RecordingPausedOverlayController> controller;
  QString shortcut;
  int resumes = 0;

 private slots:
  void init() {
    rig = std::make_unique<OverlayTestRig>();
    shortcut = QStringLiteral("Shift+Super+P");
    resumes = 0;
    RecordingPausedOverlayController::Services s;
    s.scheduler = &rig->scheduler;
    s.exclusions = &rig->exclusions;
    s.mover = rig->mover.get();
    s.screens = overlayTestScreens;
    s.resumeRecording = [this] { ++resumes; };
    s.pauseShortcutText = [this] { return shortcut; };
    controller = std::make_unique<RecordingPausedOverlayController>(std::move(s));
  }
  void cleanup() {
    controller.reset();
    rig.reset();
  }

  void showsCentredBelowTheTopWithClockHintAndResume() {
    controller->setVisible(true);
    RecordingPausedOverlay* panel = controller->overlay();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->geometry(), QRect(780, 16, 360, 104));
    QVERIFY(rig->exclusions.windows().contains(quint32(panel->winId())));
    QCOMPARE(panel->clockText(), QStringLiteral("Paused for 0:00"));
    QCOMPARE(panel->hint(), QStringLiteral("or press Shift+Super+P"));
    rig->scheduler.advance(61'000);
    QCOMPARE(panel->clockText(), QStringLiteral("Paused for 1:01"));

    // Showing again neither builds a second panel nor restarts the clock.
    controller->setVisible(true);
    QCOMPARE(controller->overlay(), panel);
    QCOMPARE(OverlayTestRig::windowsNamed(QStringLiteral("RecordingPausedOverlay")).size(), 1);

    LogCapture log;
    QTest::mouseClick(panel->resumeButton(), Qt::LeftButton);
    QCOMPARE(resumes, 1);
    QVERIFY(log.hasLine(QStringLiteral("▶️ RecordingPausedOverlay: Resume button clicked")));
    QVERIFY(panel->isVisible());  // it goes when the engine leaves the pause

    const quint32 id = quint32(panel->winId());
    controller->setVisible(false);
    rig->scheduler.advance(200);
    rig->settle();
    QVERIFY(!controller->overlay());
    QVERIFY(!rig->exclusions.windows().contains(id));
  }

  void hintWithoutShortcut() {
    QCOMPARE(RecordingPausedOverlay::hintText(QString()), QStringLiteral("or use the system tray"));
    shortcut.clear();
    controller->setVisible(true);
    QCOMPARE(controller->overlay()->hint(), QStringLiteral("or use the system tray"));
  }

  void aDraggedPanelReturnsThereUntilTheRecordingEnds() {
    controller->setVisible(true);
    controller->overlay()->move(200, 500);
    QTRY_COMPARE(controller->sessionPlacedOrigin, std::optional<QPointF>(QPointF(200, 500)));
    controller->setVisible(false);
    rig->scheduler.advance(200);
    controller->setVisible(true);
    QCOMPARE(controller->overlay()->pos(), QPoint(200, 500));

    // Dragged partly off screen: pulled back inside.
    controller->overlay()->move(1800, 1050);
    QTRY_COMPARE(controller->overlay()->pos(), QPoint(1560, 976));
    QCOMPARE(controller->sessionPlacedOrigin, std::optional<QPointF>(QPointF(1560, 976)));

    // The manager forgets the place when the recording ends: the next one starts at the default.
    controller->setVisible(false);
    controller->sessionPlacedOrigin.reset();
    rig->scheduler.advance(200);
    controller->setVisible(true);
    QCOMPARE(controller->overlay()->pos(), QPoint(780, 16));
  }
};

QUILLORA_TEST_MAIN(RecordingPausedOverlayControllerTest)
#include "test_recording_paused_overlay_controller.moc"
