#include "platform/testing/test_registry.h"
#include "recording/engine/primitives/mc_mic_sample_shaper.h"

#include <QtTest>
#include <cmath>

namespace {
AudioSampleBuffer constant(int64_t frames, float value = 1.0f) {
  return AudioSampleBuffer(std::vector<float>(size_t(frames) * 2, value), 2, 48000, MediaTime(7, 600));
}
}  // namespace

class MCMicSampleShaperTest : public QObject {
  Q_OBJECT

 private slots:
  // From the first buffer on (no sound is thrown away), three buffers of 1024 frames are faded in.
  void threeRampsOf1024FromTheFirstBuffer() {
    MCMicSampleShaper shaper;
    shaper.restart();
    const int64_t budgets[] = {1376, 352, 0};
    for (int64_t budget : budgets) {
      const auto out = shaper.shape(constant(1024));
      QVERIFY(out);
      QCOMPARE(out->samples()[0], 0.0f);             // each buffer starts from silence
      QCOMPARE(out->samples()[1023 * 2], 1.0f);      // and reaches full level at its end
      QVERIFY(out->samples()[512 * 2] > 0.4f && out->samples()[512 * 2] < 0.6f);
      QCOMPARE(out->presentationTime(), MediaTime(7, 600));
      QCOMPARE(shaper.fadeInSamplesRemaining(), budget);
    }
    const auto plain = shaper.shape(constant(1024));
    QVERIFY(plain);
    QCOMPARE(plain->samples()[0], 1.0f);
    // A new start re-arms the fade.
    shaper.restart();
    const auto again = shaper.shape(constant(1024));
    QVERIFY(again);
    QCOMPARE(again->samples()[0], 0.0f);
  }

  void aLongBufferGetsA4800FrameRamp() {
    const AudioSampleBuffer out = MCMicSampleShaper::applyFadeIn(constant(12000));
    QCOMPARE(out.frameCount(), 12000);
    QCOMPARE(out.samples()[0], 0.0f);
    QCOMPARE(out.samples()[4799 * 2 + 1], 1.0f);
    QVERIFY(out.samples()[2400 * 2] > 0.45f && out.samples()[2400 * 2] < 0.55f);
    for (int64_t f = 4800; f < 12000; f += 997) QCOMPARE(out.samples()[size_t(f * 2)], 1.0f);
  }

  void tinyBuffers() {
    const AudioSampleBuffer one = MCMicSampleShaper::applyFadeIn(constant(1));
    QVERIFY(one.samples()[0] >= 0.0f && one.samples()[0] <= 1.0f);
    const AudioSampleBuffer empty = MCMicSampleShaper::applyFadeIn(AudioSampleBuffer());
    QVERIFY(!empty.isValid());
  }
};

QUILLORA_TEST_MAIN(MCMicSampleShaperTest)
#include "test_mc_mic_sample_shaper.moc"
