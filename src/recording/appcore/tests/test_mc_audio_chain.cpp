#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "recording/appcore/app_core_app_audio_sample_processor.h"
#include "recording/appcore/mc_audio_app_audio_processor.h"
#include "recording/appcore/mc_audio_compressor.h"
#include "recording/appcore/mc_audio_level_normalizer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/appcore/mc_audio_sample_rate_converter.h"
#include "fixtures/collecting_audio_input.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

template <class T>
std::vector<uint8_t> chainBytes(std::initializer_list<T> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

// `frames` frames of a sine of `hz` on the left only (right silent), interleaved stereo.
std::vector<float> chainLeftSine(int64_t firstFrame, int frames, double rate, double hz) {
  std::vector<float> samples(size_t(frames) * 2, 0.0f);
  for (int k = 0; k < frames; ++k)
    samples[size_t(2 * k)] = float(0.5 * std::sin(2 * M_PI * hz * double(firstFrame + k) / rate));
  return samples;
}

AudioSampleBuffer chainStereo(std::vector<float> samples, double rate, MediaTime at = MediaTime::zero()) {
  return AudioSampleBuffer(std::move(samples), 2, rate, at);
}

}  // namespace

Q_DECLARE_METATYPE(AudioSampleBuffer)

class MCAudioChainTest : public QObject {
  Q_OBJECT

 private slots:
  void decodingReadsEveryLayout_data() {
    QTest::addColumn<AudioSampleBuffer>("buffer");
    QTest::addColumn<std::vector<float>>("expected");
    const auto raw = [](AudioSampleFormat f, bool planar, int ch, int64_t frames, std::vector<std::vector<uint8_t>> planes) {
      return AudioSampleBuffer::fromPlanes(f, planar, ch, 44100, frames, std::move(planes), MediaTime(7, 600));
    };
    QTest::newRow("s16 full scale") << raw(AudioSampleFormat::int16, false, 2, 2,
                                           {chainBytes<int16_t>({-32768, 16384, 0, 32767})})
                                    << std::vector<float>{-1.0f, 0.5f, 0.0f, 32767.0f / 32768.0f};
    QTest::newRow("s32 reads as silence") << raw(AudioSampleFormat::int32, false, 2, 2, {chainBytes<int32_t>({1 << 30, -5, 7, 9})})
                                          << std::vector<float>(4, 0.0f);
    QTest::newRow("u8 reads as silence") << raw(AudioSampleFormat::uint8, false, 1, 3, {chainBytes<uint8_t>({255, 0, 128})})
                                         << std::vector<float>(6, 0.0f);
    QTest::newRow("mono doubled") << AudioSampleBuffer({0.25f, -0.75f}, 1, 48000, MediaTime(7, 600))
                                  << std::vector<float>{0.25f, 0.25f, -0.75f, -0.75f};
    QTest::newRow("planar left and right") << raw(AudioSampleFormat::float32, true, 2, 2,
                                                  {chainBytes<float>({0.1f, 0.2f}), chainBytes<float>({-0.1f, -0.2f})})
                                           << std::vector<float>{0.1f, -0.1f, 0.2f, -0.2f};
    QTest::newRow("six channels keep the front pair") << AudioSampleBuffer({1, 2, 3, 4, 5, 6}, 6, 48000, MediaTime(7, 600))
                                                      << std::vector<float>{1, 2};
  }
  void decodingReadsEveryLayout() {
    QFETCH(AudioSampleBuffer, buffer);
    QFETCH(std::vector<float>, expected);
    const auto pcm = MCAudioPCM::floatSamples(buffer);
    QVERIFY(pcm);
    QCOMPARE(pcm->samples, expected);
    QCOMPARE(pcm->frames, int64_t(expected.size() / 2));
    QCOMPARE(pcm->presentationTime, MediaTime(7, 600));
  }

  void decodingRefusesWhatHoldsNothing() {
    QVERIFY(!MCAudioPCM::floatSamples(AudioSampleBuffer()));
    QVERIFY(!MCAudioPCM::floatSamples(AudioSampleBuffer({}, 2, 48000, MediaTime::zero())));
    // A plane shorter than its frame count is no buffer at all.
    QVERIFY(!MCAudioPCM::floatSamples(AudioSampleBuffer::fromPlanes(AudioSampleFormat::int16, false, 2, 48000, 4,
                                                                    {chainBytes<int16_t>({1, 2})}, MediaTime::zero())));
  }

  void theFormatBuilderDescribesPackedFloat() {
    const auto d = MCAudioPCM::makeFormatDescription(44100, 2);
    QVERIFY(d);
    QCOMPARE(d->sampleRate, 44100.0);
    QCOMPARE(d->formatFlags, 9u);
    QCOMPARE(d->bytesPerFrame, 8u);
    QCOMPARE(d->bytesPerPacket, 8u);
    QVERIFY(!MCAudioPCM::makeFormatDescription(0, 2));
    QVERIFY(!MCAudioPCM::makeFormatDescription(48000, 0));
  }

  void processAppAudioClipsAndTimesIn600ths() {
    std::vector<float> loud(2 * 480, 2.0f);
    const auto out = MCAudioPCM::processAppAudio(chainStereo(loud, 48000, MediaTime(90, 600)), 48000);
    QVERIFY(out);
    for (float x : out->samples()) QVERIFY(x <= 1.0f);
    QCOMPARE(out->timingEntries().front().duration, MediaTime(6, 600));
    QCOMPARE(out->presentationTime(), MediaTime(90, 600));
    // Another rate is not relabelled (that would change its pitch): the caller keeps its buffer.
    QVERIFY(!MCAudioPCM::processAppAudio(chainStereo(loud, 44100), 48000));
  }

  void theNormaliserMovesItsGainInSmallSteps() {
    MCAudioLevelNormalizer normalizer(48000);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    float previous = normalizer.currentGain;
    for (int block = 0; block < 40; ++block) {
      // Loud, quiet and silent stretches pull the gain both ways.
      const float scale = block % 3 == 0 ? 1.0f : block % 3 == 1 ? 0.002f : 0.0f;
      std::vector<float> samples(2048);
      for (float& x : samples) x = level(random) * scale;
      std::vector<float> before = samples;
      normalizer.process(samples);
      for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (before[i] == 0.0f) continue;
        const float gain = samples[i] / before[i];
        QVERIFY2(std::fabs(gain - previous) <= 0.1f + 1e-4f, qPrintable(QString::number(gain - previous)));
        QVERIFY(gain >= 0.1f - 1e-5f && gain <= 4.0f + 1e-5f);
        previous = gain;
      }
      previous = normalizer.currentGain;
    }
    QVERIFY(std::isfinite(normalizer.currentGain));
  }

  void theNormaliserSilencesBadPairsAndLeavesAnOddTail() {
    MCAudioLevelNormalizer normalizer(48000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> samples{0.1f, nan, std::numeric_limits<float>::infinity(), 0.2f, 0.01f, 0.01f, 0.3f};
    normalizer.process(samples);
    QCOMPARE(samples[0], 0.0f);
    QCOMPARE(samples[1], 0.0f);
    QCOMPARE(samples[2], 0.0f);
    QCOMPARE(samples[3], 0.0f);
    QVERIFY(std::isfinite(samples[4]) && samples[4] > 0.01f);  // a quiet pair is raised
    QCOMPARE(samples[6], 0.3f);
    // Silence brings the gain back to 1 in steps of 0.1.
    normalizer.currentGain = 2.0f;
    std::vector<float> silence(2 * 12, 0.0f);
    normalizer.process(silence);
    QCOMPARE(normalizer.currentGain, 1.0f);
  }

  void theApplicationProcessorNeverLeavesFullScale() {
    MCAudioAppAudioProcessor processor(48000);
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples{std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.2f};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-8.0f, 8.0f);
    for (int i = 0; i < 20000; ++i) samples.push_back(level(random));
    processor.process(samples);
    QCOMPARE(samples[0], 1.0f);
    QCOMPARE(samples[1], 1.0f);
    QCOMPARE(samples[2], -1.0f);
    for (float x : samples) QVERIFY(std::isfinite(x) && std::fabs(x) <= 1.0f);
    QCOMPARE(processor.lookAheadSamples, 480);
  }

  void theConverterPassesTheTargetRateAsItIs() {
    MCAudioSampleRateConverter converter;
    const AudioSampleBuffer mono({0.1f, 0.2f}, 1, 48000, MediaTime::zero());
    const auto out = converter.convert(mono);
    QVERIFY(out);
    QCOMPARE(out->channels(), 1);
    QCOMPARE(&out->samples(), &mono.samples());  // the same data, untouched
  }

  void theConverterRefusesAndReconfiguresWithItsLines() {
    LogCapture log;
    MCAudioSampleRateConverter converter;
    QVERIFY(!converter.convert(chainStereo(std::vector<float>(2048), 22050)));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MCAudioSampleRateConverter: Unsupported input rate 22050Hz")));
    QVERIFY(converter.convert(chainStereo(std::vector<float>(2048), 96000)));
    QVERIFY(converter.convert(chainStereo(std::vector<float>(2048), 44100)));
    QVERIFY(converter.convert(chainStereo(std::vector<float>(2048), 44100)));
    QVERIFY(log.hasLine(QStringLiteral("🎵 MCAudioSampleRateConverter: Configured for 96000Hz → 48000Hz (ratio: 2.0)")));
    QCOMPARE(log.count(QStringLiteral("Configured for 44100Hz → 48000Hz (ratio: 0.91875)")), 1);
    QCOMPARE(converter.conversionRatio, 0.91875f);
  }

  // Each channel keeps its own history: buffers join without a seam and nothing of the left
  // channel leaks into the right.
  void theConverterKeepsChannelsApartAcrossBuffers() {
    MCAudioSampleRateConverter converter;
    int64_t inFrames = 0;
    int64_t outFrames = 0;
    std::vector<float> out;
    MediaTime expectedTime = MediaTime::zero();
    for (int i = 0; i < 43; ++i) {
      const auto buffer = converter.convert(
          chainStereo(chainLeftSine(inFrames, 1024, 44100, 1000), 44100, MediaTime(inFrames, 44100)));
      QVERIFY(buffer);
      // Each output buffer starts where the one before ended (within a frame of rounding).
      const double gap = (buffer->presentationTime() - expectedTime).seconds();
      QVERIFY2(std::fabs(gap) <= 1.0 / 44100.0, qPrintable(QString::number(gap)));
      expectedTime = buffer->presentationTime() + MediaTime(buffer->frameCount(), 48000);
      QCOMPARE(buffer->sampleRate(), 48000.0);
      inFrames += 1024;
      outFrames += buffer->frameCount();
      out.insert(out.end(), buffer->samples().begin(), buffer->samples().end());
    }
    if (const auto tail = converter.flush()) {
      outFrames += tail->frameCount();
      out.insert(out.end(), tail->samples().begin(), tail->samples().end());
    }
    QVERIFY(std::llabs(outFrames - llround(double(inFrames) * 48000.0 / 44100.0)) <= 1);
    float rightPeak = 0;
    float largestStep = 0;
    for (size_t k = 0; k + 1 < out.size() / 2; ++k) {
      rightPeak = std::max(rightPeak, std::fabs(out[2 * k + 1]));
      if (k > 100 && k < out.size() / 2 - 100) largestStep = std::max(largestStep, std::fabs(out[2 * k + 2] - out[2 * k]));
    }
    QCOMPARE(rightPeak, 0.0f);
    // 0.5 × 2π × 1000 / 48000 ≈ 0.065 per frame at most for a clean sine.
    QVERIFY2(largestStep < 0.07f, qPrintable(QString::number(largestStep)));
  }

  void theSampleProcessorDoesNothingWhenAppAudioIsOff() {
    CollectingFeeder sink;
    MobilityCoreOptions options;
    options.enableSystemAudioCapture = false;
    LogCapture log;
    AppCoreAppAudioSampleProcessor processor(sink.feeder, options, QStringLiteral("AppCoreAudio(app)"));
    processor.process(chainStereo(std::vector<float>(2048, 0.1f), 48000), MediaTime::zero());
    QVERIFY(sink.drain().empty());
    QVERIFY(log.lines().isEmpty());
  }

  void theSampleProcessorProcessesAtTheExpectedRate() {
    CollectingFeeder sink;
    MobilityCoreOptions options;
    options.enableSystemAudioCapture = true;
    LogCapture log;
    AppCoreAppAudioSampleProcessor processor(sink.feeder, options, QStringLiteral("AppCoreAudio(app)"));
    const MediaTime anchor(5, 1);
    // 16-bit at the expected rate comes out as float, moved back by the anchor.
    std::vector<uint8_t> raw(1024 * 4, 0);
    for (size_t i = 0; i < raw.size(); i += 2) raw[i + 1] = 0x08;  // a small positive level
    processor.process(AudioSampleBuffer::fromPlanes(AudioSampleFormat::int16, false, 2, 48000, 1024, {raw},
                                                    MediaTime(5 * 600 + 60, 600)),
                      anchor);
    processor.process(chainStereo(std::vector<float>(2048, 0.01f), 48000, MediaTime(5 * 600 + 72, 600)), anchor);
    const auto out = sink.drain();
    QCOMPARE(out.size(), size_t(2));
    QCOMPARE(out[0].format(), AudioSampleFormat::float32);
    QCOMPARE(out[0].frameCount(), int64_t(1024));
    QCOMPARE(out[0].presentationTime(), MediaTime(60, 600));
    QCOMPARE(out[0].timingEntries().front().duration, MediaTime(13, 600));
    QVERIFY(out[1].samples()[0] > 0.01f);  // normalised upwards
    QCOMPARE(log.count(QStringLiteral("🎧 AppCoreAudio(app): Audio processing started")), 1);
    QCOMPARE(log.count(QStringLiteral("🎧 AppCoreAudio(app): inRate=48000Hz ch=2 bpc=16 flags=12")), 1);
    QCOMPARE(log.count(QStringLiteral("inRate=")), 1);
  }

  void theSampleProcessorConvertsOtherRatesToTheExpectedOne_data() {
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("incoming");
    QTest::newRow("44.1 kHz to 48 kHz") << 48000.0 << 44100.0;
    QTest::newRow("48 kHz to an expected 44.1 kHz") << 44100.0 << 48000.0;
  }
  void theSampleProcessorConvertsOtherRatesToTheExpectedOne() {
    QFETCH(double, expected);
    QFETCH(double, incoming);
    CollectingFeeder sink;
    MobilityCoreOptions options;
    options.enableSystemAudioCapture = true;
    options.audioSampleRate = expected;
    AppCoreAppAudioSampleProcessor processor(sink.feeder, options, QStringLiteral("AppCoreAudio(perAppInput)"));
    for (int i = 0; i < 10; ++i)
      processor.process(chainStereo(std::vector<float>(2048, 0.01f), incoming, MediaTime(i * 1024, int32_t(incoming))),
                        MediaTime::zero());
    processor.finish();
    int64_t frames = 0;
    for (const auto& b : sink.drain()) {
      QCOMPARE(b.sampleRate(), expected);
      frames += b.frameCount();
      for (float x : b.samples()) QVERIFY(std::fabs(x) < 0.0101f);  // converted, not normalised
    }
    QVERIFY(std::llabs(frames - llround(10240 * expected / incoming)) <= 1);
  }

  void theSampleProcessorPassesUnconvertibleRatesOn() {
    CollectingFeeder sink;
    MobilityCoreOptions options;
    options.enableSystemAudioCapture = true;
    LogCapture log;
    AppCoreAppAudioSampleProcessor processor(sink.feeder, options, QStringLiteral("AppCoreAudio(app)"));
    for (int i = 0; i < 3; ++i)
      processor.process(chainStereo(std::vector<float>(2048, 0.3f), 22050, MediaTime(600 + i * 28, 600)), MediaTime(1, 1));
    const auto out = sink.drain();
    QCOMPARE(out.size(), size_t(3));
    QCOMPARE(out[2].sampleRate(), 22050.0);
    QCOMPARE(out[2].presentationTime(), MediaTime(56, 600));
    QCOMPARE(out[2].samples()[0], 0.3f);
    QCOMPARE(log.count(QStringLiteral("⚠️ MCAudioSampleRateConverter: Unsupported input rate 22050Hz")), 3);
    QCOMPARE(log.count(QStringLiteral(
                 "⚠️ AppCoreAudio(app): Sample rate conversion failed for 22050Hz → 48000Hz. Falling back to passthrough.")),
             1);
  }
};

QUILLORA_TEST_MAIN(MCAudioChainTest)
#include "test_mc_audio_chain.moc"
