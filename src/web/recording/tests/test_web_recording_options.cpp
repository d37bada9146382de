// The options of a tab recording, built from the recording quality and the settings.

#include "platform/testing/test_registry.h"

#include "web/recording/web_recording_tab_engine.h"

#include <QTest>

class TestWebRecordingOptions : public QObject {
  Q_OBJECT
 private slots:
  void qualitySetsRateAndBits_data() {
    QTest::addColumn<QString>("quality");
    QTest::addColumn<int>("base");
    QTest::addColumn<qint64>("fps");
    QTest::addColumn<qint64>("bits");
    QTest::newRow("ultra is capped at 30") << QStringLiteral("  ULTRA \n") << 60 << qint64(30) << qint64(5);
    QTest::newRow("high") << QStringLiteral("high") << 60 << qint64(60) << qint64(4);
    QTest::newRow("medium") << QStringLiteral("medium") << 60 << qint64(30) << qint64(3);
    QTest::newRow("low") << QStringLiteral("low") << 60 << qint64(24) << qint64(2);
    QTest::newRow("anything else") << QStringLiteral("x") << 60 << qint64(30) << qint64(3);
    QTest::newRow("base below the cap") << QStringLiteral("high") << 25 << qint64(25) << qint64(4);
    QTest::newRow("base 0 gives 1") << QStringLiteral("ultra") << 0 << qint64(1) << qint64(5);
  }
  void qualitySetsRateAndBits() {
    QFETCH(QString, quality);
    QFETCH(int, base);
    QFETCH(qint64, fps);
    QFETCH(qint64, bits);
    WebRecordingOptionsInputs inputs;
    inputs.recommendedFrameRate = base;
    const MobilityCoreOptions options = makeWebRecordingOptions(quality, inputs);
    QCOMPARE(options.fps, fps);
    QCOMPARE(options.bitRatePerPixel, bits);
  }

  void formatFolderAndMicrophone() {
    WebRecordingOptionsInputs inputs;
    inputs.recordingFormat = QStringLiteral("mp4_h265");
    inputs.outputDirectory = QStringLiteral("/tmp/movies");
    inputs.saveInAppBrowserCapturesInFolder = true;
    inputs.recordMicrophone = false;
    MobilityCoreOptions options = makeWebRecordingOptions(QStringLiteral("high"), inputs);
    QCOMPARE(options.container, MobilityCoreContainer::mp4);
    QCOMPARE(options.codec, VideoCodec::h264);
    QCOMPARE(options.outputDirectory.toLocalFile(), QStringLiteral("/tmp/movies/Quillora Web Capture"));
    QVERIFY(!options.captureMicrophone);
    QVERIFY(!options.useAppCoreEngine);
    QVERIFY(!options.enableCamera);
    QCOMPARE(options.preflightRequiredFreeBytes, qint64(536870912));
    QCOMPARE(options.exclusiveLockName, QStringLiteral("com.quillora.capture.lock"));
    QVERIFY(!options.allDisplaysPrimaryDisplayID && !options.multiWindowMicWindowID && !options.multiRegionMicTargetID);

    inputs.recordingFormat = QStringLiteral("mov_h264");
    inputs.saveInAppBrowserCapturesInFolder = false;
    options = makeWebRecordingOptions(QStringLiteral("high"), inputs);
    QCOMPARE(options.container, MobilityCoreContainer::mov);
    QCOMPARE(options.outputDirectory.toLocalFile(), QStringLiteral("/tmp/movies"));
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingOptions)
#include "test_web_recording_options.moc"
