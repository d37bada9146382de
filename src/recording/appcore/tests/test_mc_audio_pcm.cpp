#include "platform/testing/test_registry.h"
#include "recording/appcore/mc_audio_pcm.h"

#include <QtTest>
#include <cmath>
#include <limits>

class MCAudioPCMTest : public QObject {
  Q_OBJECT

 private slots:
  void processedAudioIsStereoClippedAndKeepsItsTime() {
    const MediaTime at(4200, 600);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AudioSampleBuffer mono({0.5f, 1.5f, -2.0f, nan}, 1, 48000, at);
    const auto out = MCAudioPCM::processAppAudio(mono, 48000);
    QVERIFY(out);
    QCOMPARE(out->channels(), 2);
    QCOMPARE(out->presentationTime(), at);
    QCOMPARE(out->samples(), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f}));
    // Another rate is not converted here: the caller keeps its own buffer.
    QVERIFY(!MCAudioPCM::processAppAudio(mono, 44100));
    QVERIFY(!MCAudioPCM::processAppAudio(AudioSampleBuffer(), 48000));
  }
};

QUILLORA_TEST_MAIN(MCAudioPCMTest)
#include "test_mc_audio_pcm.moc"
