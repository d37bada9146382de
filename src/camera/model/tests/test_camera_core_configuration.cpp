#include "platform/testing/test_registry.h"
#include "camera/model/camera_core_configuration.h"
#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_sound_manager.h"
#include "camera/model/camera_picture_aspect.h"
#include "camera/model/camera_status_text.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/pulse_audio_sound_player.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QFile>
#include <QtTest>

namespace {

struct SettingsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
};

}  // namespace

class CameraCoreConfigurationTest : public QObject {
  Q_OBJECT

 private slots:
  // One rule for every camera picture in a frame of another shape: fill it, crop the overflow
  // evenly, never stretch.
  void pictureFillsItsFrameAndIsCropped_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QRect>("source");
    QTest::newRow("4:3 into 16:9") << QSize(640, 480) << 16.0 / 9.0 << QRect(0, 60, 640, 360);
    QTest::newRow("16:9 into 4:3") << QSize(1280, 720) << 4.0 / 3.0 << QRect(160, 0, 960, 720);
    QTest::newRow("same shape") << QSize(1920, 1080) << 16.0 / 9.0 << QRect(0, 0, 1920, 1080);
    QTest::newRow("square bubble") << QSize(1280, 720) << 1.0 << QRect(280, 0, 720, 720);
    QTest::newRow("no shape") << QSize(640, 480) << 0.0 << QRect(0, 0, 640, 480);
    QTest::newRow("empty picture") << QSize(0, 0) << 1.0 << QRect(0, 0, 0, 0);
  }
  void pictureFillsItsFrameAndIsCropped() {
    QFETCH(QSize, frame);
    QFETCH(double, aspect);
    QTEST(CameraPictureAspect::fillSource(frame, aspect), "source");
  }

  void qualityFromTheRecordingQuality_data() {
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("expectedCodec");
    QTest::newRow("ULTRA") << "ULTRA" << "" << int(CameraCoreResolution::p1080) << int(CameraCoreFrameRate::fps30)
                           << int(CameraCoreEncodingTier::high) << int(CameraCoreCodec::h264);
    QTest::newRow("High") << "High" << "HEVC" << int(CameraCoreResolution::p1080) << int(CameraCoreFrameRate::fps60)
                          << int(CameraCoreEncodingTier::high) << int(CameraCoreCodec::h265);
    QTest::newRow("Medium") << "Medium" << "x265" << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30)
                            << int(CameraCoreEncodingTier::medium) << int(CameraCoreCodec::h265);
    QTest::newRow("low") << "low" << "h264" << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30)
                         << int(CameraCoreEncodingTier::low) << int(CameraCoreCodec::h264);
    QTest::newRow("empty") << "" << "vp9" << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30)
                           << int(CameraCoreEncodingTier::medium) << int(CameraCoreCodec::h264);
    QTest::newRow("unknown") << "Extreme" << "" << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30)
                             << int(CameraCoreEncodingTier::medium) << int(CameraCoreCodec::h264);
  }
  void qualityFromTheRecordingQuality() {
    QFETCH(QString, quality);
    QFETCH(QString, codec);
    QFETCH(int, resolution);
    QFETCH(int, frameRate);
    QFETCH(int, tier);
    QFETCH(int, expectedCodec);
    SettingsRig rig;
    rig.settings->setRecordingQuality(quality);
    rig.settings->setCameraCoreCodec(codec);
    const auto configuration = CameraCoreConfiguration::fromSettings(*rig.settings, {});
    QCOMPARE(int(configuration.quality.resolution), resolution);
    QCOMPARE(int(configuration.quality.frameRate), frameRate);
    QCOMPARE(int(configuration.encodingTier), tier);
    QCOMPARE(int(configuration.quality.codec), expectedCodec);
    QCOMPARE(configuration.previewSize, QSizeF(640, 480));
  }

  void camerasFromTheStoredChoices() {
    SettingsRig rig;
    const QStringList connected{QStringLiteral("a"), QStringLiteral("b")};
    QCOMPARE(CameraCoreConfiguration::fromSettings(*rig.settings, connected).cameraDeviceID,
             std::optional<QString>(QStringLiteral("a")));
    rig.settings->setCameraCoreCameraID(QStringLiteral("b"));
    rig.settings->setCameraCoreSecondaryCameraID(QStringLiteral("a"));
    rig.settings->setCameraCoreMirrorEnabled(false);
    rig.settings->setCameraCoreFilterID(CameraCoreFilterID::noir);
    auto configuration = CameraCoreConfiguration::fromSettings(*rig.settings, connected);
    QCOMPARE(configuration.cameraDeviceID, std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(configuration.secondaryCameraDeviceID, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(configuration.microphoneDeviceID, std::nullopt);
    QVERIFY(!configuration.mirrored);
    QCOMPARE(configuration.filterID, CameraCoreFilterID::noir);
    // The chosen camera unplugged: the first one; none connected: the choice stays, for the error.
    QCOMPARE(CameraCoreConfiguration::fromSettings(*rig.settings, {QStringLiteral("c")}).cameraDeviceID,
             std::optional<QString>(QStringLiteral("c")));
    QCOMPARE(CameraCoreConfiguration::fromSettings(*rig.settings, {}).cameraDeviceID,
             std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(rig.settings->cameraCoreCameraID(), std::optional<QString>(QStringLiteral("b")));
    rig.settings->setCameraCoreCameraID(std::nullopt);
    QCOMPARE(CameraCoreConfiguration::fromSettings(*rig.settings, {}).cameraDeviceID, std::nullopt);
  }

  void rawValuesRoundTrip() {
    for (auto value : allCases<CameraCoreResolution>()) QCOMPARE(fromRawValue<CameraCoreResolution>(rawValue(value)), value);
    QCOMPARE(rawValue(CameraCoreResolution::p1080), QStringLiteral("1080p"));
    QCOMPARE(rawValue(CameraCoreFrameRate::fps60), QStringLiteral("60"));
    QCOMPARE(allCases<CameraCoreEncodingTier>().size(), 3);
    QCOMPARE(fromRawValue<CameraCoreCodec>(QStringLiteral("H264")), std::nullopt);
  }

  void errorsDescribeThemselves() {
    QCOMPARE(CameraCoreError::recordingStartFailed(QStringLiteral("disk full")).description(),
             QStringLiteral("Recording start failed: disk full"));
    QVERIFY(!(CameraCoreError::recordingStopFailed(QStringLiteral("a")) == CameraCoreError::recordingStopFailed(QStringLiteral("b"))));
    QVERIFY(CameraCoreError::finalizeTimeout() == CameraCoreError::finalizeTimeout());
    QVERIFY(!(CameraCoreError::notConfigured() == CameraCoreError::noCameraDevice()));
    QCOMPARE(CameraCoreError::sessionRuntimeError(QStringLiteral("x")).description(),
             QStringLiteral("Capture session runtime error: x"));
  }

  void statusTextOfAnError_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" \n\t")) << std::optional<QString>();
    QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral("  Camera disconnected.\n"))
                             << std::optional<QString>(QStringLiteral("Camera disconnected."));
    QTest::newRow("not configured")
        << std::optional<QString>(CameraCoreError::notConfigured().description()) << std::optional<QString>();
    QTest::newRow("any case") << std::optional<QString>(QStringLiteral("Engine NOT CONFIGURED yet"))
                              << std::optional<QString>();
    QTest::newRow("kept case") << std::optional<QString>(QStringLiteral("Recording Stop failed: X"))
                               << std::optional<QString>(QStringLiteral("Recording Stop failed: X"));
  }
  void statusTextOfAnError() {
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(cameraStatusText(text), expected);
  }

  void soundsAreOurOwnPlayableFiles() {
    for (auto type : {CameraCoreSoundType::startRecording, CameraCoreSoundType::stopRecording}) {
      QFile file(CameraCoreSoundManager::soundName(type));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
      const auto sound = PulseAudioSoundPlayer::decodeWav(file.readAll());
      QVERIFY(sound && sound->samples.size() > 1000);
    }
    QVERIFY(!PulseAudioSoundPlayer::decodeWav(QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)));
    CameraCoreSoundManager::play(CameraCoreSoundType::startRecording);  // silent without a sound server
  }

  void errorAlertIsPlainAndNonBlocking() {
    RecordingAlertPresenter alerts;
    CameraCoreSoundManager::showError(QStringLiteral("<b>Camera</b> disconnected."));
    QVERIFY(alerts.alerts.isEmpty());  // scheduled, not shown inside the call
    QTRY_COMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.front().title, QStringLiteral("CameraCore Error"));
    QCOMPARE(alerts.alerts.front().message, QStringLiteral("<b>Camera</b> disconnected."));
    QCOMPARE(alerts.alerts.front().buttonTitles(), QStringList{QStringLiteral("OK")});
    QCOMPARE(CameraCorePowerChanged(), QStringLiteral("CameraCorePowerChanged"));
  }
};

QUILLORA_TEST_MAIN(CameraCoreConfigurationTest)
#include "test_camera_core_configuration.moc"
