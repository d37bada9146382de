#include "platform/testing/test_registry.h"

#include "recording/overlays/microphone_status_presentation.h"
#include "recording/overlays/views/microphone_status_overlay.h"
#include "fixtures/overlay_test_rig.h"

#include <QLabel>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(MicrophoneStatusPresentation)

class MicrophoneStatusOverlayTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;

 private slots:
  void init() { rig = std::make_unique<OverlayTestRig>(); }
  void cleanup() {
    if (MicrophoneStatusOverlay* banner = MicrophoneStatusOverlay::current()) banner->dismissImmediately();
    rig.reset();
  }

  void presentation_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("recordMicrophone");
    QTest::addColumn<bool>("appCoreMicrophone");
    QTest::addColumn<MicrophoneStatusPresentation>("presentation");
    QTest::addColumn<QString>("text");
    QTest::newRow("sc, off") << "sc" << false << true << MicrophoneStatusPresentation::off << "Microphone off";
    QTest::newRow("sc, on") << "sc" << true << false << MicrophoneStatusPresentation::on << "Microphone on";
    QTest::newRow("appcore, off") << "appcore" << true << false << MicrophoneStatusPresentation::off
                                  << "Microphone off";
    QTest::newRow("cameracore") << "cameracore" << true << true
                                << MicrophoneStatusPresentation::followsCameraCaptureWindow
                                << "The microphone follows the camera capture window.";
  }
  void presentation() {
    QFETCH(QString, engine);
    QFETCH(bool, recordMicrophone);
    QFETCH(bool, appCoreMicrophone);
    QFETCH(MicrophoneStatusPresentation, presentation);
    QFETCH(QString, text);
    rig->settings->setRecordingEngine(engine);
    rig->settings->setRecordMicrophone(recordMicrophone);
    rig->settings->setAppCoreMicrophoneEnabled(appCoreMicrophone);
    QCOMPARE(MicrophoneStatusPresentations::current(*rig->settings), presentation);
    QCOMPARE(MicrophoneStatusPresentations::text(presentation), text);
  }

  void audioOnlyCaptureSwitchesTheMicrophoneOn() {
    rig->settings->setRecordingEngine(QStringLiteral("appcore"));
    rig->settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    rig->settings->setAppCoreMicrophoneEnabled(false);
    QCOMPARE(MicrophoneStatusPresentations::current(*rig->settings), MicrophoneStatusPresentation::on);
    QVERIFY(rig->settings->appCoreMicrophoneEnabled());
  }

  void showsForTwoSecondsLeftOutOfCaptures() {
    rig->settings->setRecordMicrophone(false);
    MicrophoneStatusOverlay::show(*rig->settings, rig->scheduler, rig->exclusions);
    QPointer<MicrophoneStatusOverlay> banner = MicrophoneStatusOverlay::current();
    QVERIFY(banner && banner->isVisible());
    QCOMPARE(banner->findChild<QLabel*>("microphoneStatusText")->text(), QStringLiteral("Microphone off"));
    QVERIFY(banner->windowFlags().testFlag(Qt::WindowTransparentForInput));
    const quint32 id = quint32(banner->winId());
    QVERIFY(rig->exclusions.windows().contains(id));
    QVERIFY(banner->width() >= 200 && banner->width() <= 480);

    rig->scheduler.advance(2000);
    QVERIFY(banner->isVisible());  // fading out
    rig->scheduler.advance(200);
    rig->settle();
    QVERIFY(!banner);
    QVERIFY(!MicrophoneStatusOverlay::current());
    QVERIFY(!rig->exclusions.windows().contains(id));
  }

  void aSecondBannerReplacesTheFirstAtOnce() {
    MicrophoneStatusOverlay::show(*rig->settings, rig->scheduler, rig->exclusions);
    QPointer<MicrophoneStatusOverlay> first = MicrophoneStatusOverlay::current();
    rig->scheduler.advance(1500);
    MicrophoneStatusOverlay::show(*rig->settings, rig->scheduler, rig->exclusions);
    QPointer<MicrophoneStatusOverlay> second = MicrophoneStatusOverlay::current();
    QVERIFY(first != second);
    QVERIFY(first->isDismissed() && !first->isVisible());
    rig->scheduler.advance(1500);  // the first one's timer is gone with it; the second stays its full time
    QVERIFY(second && second->isVisible() && !second->isDismissed());
    rig->scheduler.advance(700);
    rig->settle();
    QVERIFY(!second);
    QCOMPARE(rig->exclusions.windows().size(), 0);
  }
};

QUILLORA_TEST_MAIN(MicrophoneStatusOverlayTest)
#include "test_microphone_status_overlay.moc"
