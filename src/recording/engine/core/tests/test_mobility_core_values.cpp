#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QtTest>

class MobilityCoreValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void optionDefaults() {
    TestEnvironment::IsolatedHome home;
    const MobilityCoreOptions o;
    QCOMPARE(o.fps, 60);
    QCOMPARE(o.codec, VideoCodec::h264);
    QCOMPARE(o.bitRatePerPixel, 3);
    QCOMPARE(o.container, MobilityCoreContainer::mov);
    QVERIFY(o.outputDirectory.isLocalFile());
    QVERIFY(o.outputDirectory.toLocalFile().startsWith(home.path()));
    QVERIFY(o.captureMicrophone);
    QCOMPARE(o.audioSampleRate, 48000.0);
    QCOMPARE(o.audioBitrate, 256000);
    QVERIFY(!o.preferredMicUniqueID && !o.preferredCameraUniqueID);
    QVERIFY(!o.enableCamera);
    QCOMPARE(o.cameraRect, QRectF());
    QVERIFY(o.mirrorCamera);
    QCOMPARE(o.cornerRadius, 0.0);
    QCOMPARE(o.opacity, 1.0f);
    QCOMPARE(o.cameraFPS, 30);
    QVERIFY(!o.allowHeadlessCameraInjection);
    QCOMPARE(o.activePollMs, 500);
    QCOMPARE(o.preflightRequiredFreeBytes, 536870912);
    QCOMPARE(o.exclusiveLockName, QStringLiteral("com.quillora.capture.lock"));
    QCOMPARE(o.probeTimeoutMs, 900);
    QVERIFY(o.preferSCK);
    QVERIFY(!o.useAppCoreEngine && !o.enableSystemAudioCapture && !o.audioOnly);
    QCOMPARE(o.audioCaptureMode, AudioCaptureMode::all);
    QVERIFY(!o.allDisplaysPrimaryDisplayID && !o.multiWindowMicWindowID && !o.multiRegionMicTargetID);
    QVERIFY(!o.recordingOutputFileNameSegmentOverride);
  }

  void aCopyIsIndependent() {
    MobilityCoreOptions original;
    MobilityCoreOptions copy = original;
    copy.fps = 24;
    copy.preferredMicUniqueID = QStringLiteral("mic");
    QCOMPARE(original.fps, 60);
    QVERIFY(!original.preferredMicUniqueID);
  }

  void regionTargetsCompareAllThreeFields() {
    const QUuid a = QUuid::createUuid();
    const RegionTarget one(a, 7, QRectF(10, 20, 300, 200));
    QCOMPARE(one, RegionTarget(a, 7, QRectF(10, 20, 300, 200)));
    QCOMPARE(one, RegionTarget(a, 7, QRectF(310, 220, -300, -200)));  // the same rectangle
    QVERIFY(one != RegionTarget(QUuid::createUuid(), 7, QRectF(10, 20, 300, 200)));
    QVERIFY(one != RegionTarget(a, 8, QRectF(10, 20, 300, 200)));
    QVERIFY(one != RegionTarget(a, 7, QRectF(10, 20, 300, 201)));
  }

  void captureModesCarryTheirPayload() {
    const auto mode = MobilityCoreCaptureMode::region(QRectF(1, 2, 3, 4), 9);
    const auto* region = std::get_if<MobilityCoreCaptureMode::Region>(&mode.value);
    QVERIFY(region);
    QCOMPARE(region->displayID, 9u);
    QCOMPARE(region->rect, QRectF(1, 2, 3, 4));
    QVERIFY(std::holds_alternative<MobilityCoreCaptureMode::AllDisplays>(MobilityCoreCaptureMode::allDisplays().value));
  }

  void errorTexts_data() {
    using K = MobilityCoreError::Kind;
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("text");
    const PlatformError underlying = MobilityCoreError::engineError(QStringLiteral("Invalid FPS: 121"));
    QTest::newRow("writer, underlying") << MobilityCoreError::writerInitializationFailed(underlying).description()
                                        << "Failed to initialize writer (Invalid FPS: 121).";
    QTest::newRow("writer, none") << MobilityCoreError::writerInitializationFailed().description() << "Failed to initialize writer (unknown).";
    QTest::newRow("stream, none") << MobilityCoreError::streamStartFailed().description() << "Failed to start screen stream (unknown).";
    QTest::newRow("disk") << MobilityCoreError::diskSpaceInsufficient(536870912, 1024).description()
                          << "Not enough disk space (need 512 MiB, have 1 KiB).";
    QTest::newRow("disk, a long HEVC recording") << MobilityCoreError::diskSpaceInsufficient(769536000, 209715200).description()
                                                 << "Not enough disk space (need 734 MiB, have 200 MiB).";
    QTest::newRow("disk, in GiB") << MobilityCoreError::diskSpaceInsufficient(1610612736, 512000).description()
                                  << "Not enough disk space (need 1.5 GiB, have 500 KiB).";
    // Rounded to the same words the two would read as if there were room; a size just short of the
    // next unit is said in that unit.
    QTest::newRow("disk, need and have round alike") << MobilityCoreError::diskSpaceInsufficient(769536000, 769200000).description()
                                                     << "Not enough disk space (need 733.9 MiB, have 733.6 MiB).";
    QTest::newRow("disk, just short of a MiB") << MobilityCoreError::diskSpaceInsufficient(1048575, 4096).description()
                                               << "Not enough disk space (need 1 MiB, have 4 KiB).";
    QTest::newRow("verification") << MobilityCoreError::verificationFailed(QStringLiteral("Writer finish failed")).description()
                                  << "Recording verification failed: Writer finish failed";
    QTest::newRow("unknown") << MobilityCoreError::unknown(PlatformError{QStringLiteral("X"), 3, QStringLiteral("boom")}).description()
                             << "Unknown error: boom";
    const std::pair<K, const char*> plain[] = {
        {K::micPermissionDenied, "Microphone permission denied."},
        {K::screenPermissionMissing, "Screen Recording permission is missing."},
        {K::cameraPermissionDenied, "Camera permission denied."},
        {K::micDeviceUnavailable, "No microphone device is available."},
        {K::deviceNotFound, "Camera device not found."},
        {K::deviceConfigurationFailed, "Failed to configure camera device."},
        {K::outputConfigurationFailed, "Failed to configure camera output."},
        {K::outputDirectoryInaccessible, "Output directory not writeable."},
        {K::exclusiveLockUnavailable, "Another capture engine is active. Please stop it first."},
        {K::engineProbeFailed, "Capture engine started but delivered no frames during probe window."},
        {K::windowNotFound, "Window not found or no longer available."},
        {K::regionInvalid, "Invalid region selection (too small or invalid coordinates)."},
        {K::windowClosedDuringRecording, "Window was closed during recording."},
        {K::displayNotFound, "Display not found for the specified region."},
        {K::activeDisplayRequiresMultipleDisplays, "Active Display requires at least two displays."},
    };
    for (const auto& [kind, text] : plain) QTest::newRow(text) << MobilityCoreError::make(kind).description() << QString::fromUtf8(text);
  }
  void errorTexts() {
    QFETCH(QString, actual);
    QFETCH(QString, text);
    QCOMPARE(actual, text);
  }

  void engineErrorsUseTheirDomain() {
    const PlatformError e = MobilityCoreError::engineError(QStringLiteral("Invalid dimensions: 0x1080"));
    QCOMPARE(e.domain, QStringLiteral("MobilityCore"));
    QCOMPARE(e.code, -1);
  }
};

QUILLORA_TEST_MAIN(MobilityCoreValuesTest)
#include "test_mobility_core_values.moc"
