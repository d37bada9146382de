#include "platform/testing/test_registry.h"

#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "fixtures/overlay_test_rig.h"

#include <QTest>
#include <memory>

class RecordingOverlaySizePreviewControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  std::unique_ptr<QWidget> settingsWindow;  // stands in for the window-style guide window
  std::unique_ptr<RecordingOverlaySizePreviewController> preview;
  bool barShown = false;

  void request() {
    preview->setPreviewRequested(true);
    preview->updatePreviewPresentation();
  }

 private slots:
  void init() {
    rig = std::make_unique<OverlayTestRig>();
    barShown = false;
    settingsWindow = std::make_unique<QWidget>();
    settingsWindow->setGeometry(300, 200, 600, 500);
    settingsWindow->show();
    RecordingOverlaySizePreviewController::Services s;
    s.settings = rig->settings.get();
    s.center = &rig->center;
    s.scheduler = &rig->scheduler;
    s.manager = rig->manager.get();
    s.exclusions = &rig->exclusions;
    s.screens = overlayTestScreens;
    s.settingsWindow = [this] { return settingsWindow.get(); };
    s.hasControlBar = [this] { return barShown; };
    preview = std::make_unique<RecordingOverlaySizePreviewController>(std::move(s));
  }
  void cleanup() {
    preview.reset();
    settingsWindow.reset();
    rig.reset();
  }

  void sitsBesideTheSettingsWindow() {
    request();
    QWidget* sample = preview->previewWindow();
    QVERIFY(sample && sample->isVisible() && preview->isPreviewVisible());
    QCOMPARE(sample->objectName(), QStringLiteral("RecordingOverlaySizePreview"));
    const QRect g = settingsWindow->frameGeometry();
    QCOMPARE(sample->geometry(), QRect(g.x() + g.width() + 12, g.y(), 320, 220));
    QVERIFY(rig->exclusions.windows().contains(quint32(sample->winId())));

    preview->setPreviewRequested(false);
    preview->updatePreviewPresentation();
    QVERIFY(!preview->previewWindow());
    QVERIFY(!preview->isPreviewVisible());
  }

  void nearTheRightEdgeItGoesLeft() {
    settingsWindow->setGeometry(1300, 200, 600, 500);
    request();
    const QRect g = settingsWindow->frameGeometry();
    QCOMPARE(preview->previewWindow()->geometry(), QRect(g.x() - 320 - 12, g.y(), 320, 220));
  }

  void followsTheSizeSettings() {
    request();
    QWidget* sample = preview->previewWindow();
    const QPoint topLeft = sample->pos();
    rig->settings->setRecordingOverlayWidth(400);
    rig->settle();
    QCOMPARE(sample->geometry(), QRect(topLeft, QSize(400, 220)));
    rig->settings->setRecordingOverlayWidth(400.3);
    rig->settle();
    QCOMPARE(sample->size(), QSize(400, 220));
  }

  void aRecordingHidesItAndKeepsTheRequest() {
    request();
    rig->manager->setRecording(true);
    rig->settle();
    QVERIFY(!preview->previewWindow());
    QVERIFY(preview->isPreviewRequested());
    rig->manager->setRecording(false);
    rig->settle();
    QVERIFY(preview->previewWindow());

    barShown = true;
    preview->updatePreviewPresentation();
    QVERIFY(!preview->previewWindow());
    QVERIFY(preview->isPreviewRequested());
  }

  void closingTheSettingsWindowDropsTheRequest() {
    request();
    settingsWindow->hide();
    rig->settle();
    QVERIFY(!preview->isPreviewRequested());
    QVERIFY(!preview->previewWindow());
    settingsWindow->show();
    preview->updatePreviewPresentation();
    QVERIFY(!preview->previewWindow());
  }
};

QUILLORA_TEST_MAIN(RecordingOverlaySizePreviewControllerTest)
#include "test_recording_overlay_size_preview_controller.moc"
