#include "platform/testing/test_registry.h"
#include "camera/model/camera_core_sound_manager.h"
#include "platform/media/pulse_audio_capture.h"
#include "platform/testing/test_environment.h"

#include <QtTest>

#include <atomic>
#include <cmath>

// The recording sounds really reach the sound server: the test session's null sink hears them.
class CameraCoreSoundSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void startSoundReachesTheDefaultOutput() {
    QUILLORA_REQUIRE_SESSION();
    std::atomic<float> peak{0};
    PulseAudioCapture::Callbacks callbacks;
    callbacks.onBuffer = [&](const AudioSampleBuffer& buffer) {
      float loudest = peak;
      for (float sample : buffer.samples()) loudest = std::max(loudest, std::abs(sample));
      peak = loudest;
    };
    PulseAudioCapture monitor(48000, callbacks);
    QString error;
    QVERIFY2(monitor.connect(&error), qPrintable(error));
    QVERIFY2(monitor.startStream(QStringLiteral("quillora_null.monitor"), &error), qPrintable(error));
    QTest::qWait(300);
    QVERIFY(peak < 0.01);  // silence before
    CameraCoreSoundManager::play(CameraCoreSoundType::startRecording);
    QTRY_VERIFY_WITH_TIMEOUT(peak > 0.05, 3000);
    // Played at 0.4 of the file's level (0.6 at its loudest).
    QVERIFY2(peak < 0.3, qPrintable(QString::number(peak.load())));
    monitor.stopStream();
  }
};

QUILLORA_TEST_MAIN(CameraCoreSoundSessionTest)
#include "test_camera_core_sound_session.moc"
