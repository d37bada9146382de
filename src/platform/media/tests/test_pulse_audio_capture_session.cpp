#include "platform/testing/test_registry.h"

#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/pulse_audio_capture.h"
#include "platform/testing/media_tools.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTest>
#include <vector>

namespace {
struct ArrivedPulseBuffer {
  qint64 arrivedMs;
  int64_t startNs;
  int64_t frames;
};
}  // namespace

class TestPulseAudioCapture : public QObject {
  Q_OBJECT

 private slots:
  // The test session's sine source hands over about two seconds of sound at a time. Such a burst
  // must come as a few contiguous buffers: hundreds at once overflow a recording's audio feeder
  // and leave holes in the file.
  void aBurstyDeliveryComesAsFewContiguousBuffers() {
    QMutex mutex;
    std::vector<ArrivedPulseBuffer> arrived;
    QElapsedTimer clock;
    clock.start();
    PulseAudioCapture::Callbacks callbacks;
    callbacks.onBuffer = [&](const AudioSampleBuffer& buffer) {
      QMutexLocker lock(&mutex);
      arrived.push_back({clock.elapsed(), buffer.presentationTime().value(), buffer.frameCount()});
    };
    PulseAudioCapture capture(48000, callbacks);
    QString error;
    QVERIFY2(capture.connect(&error), qPrintable(error));
    QVERIFY2(capture.startStream(QStringLiteral("quillora_sine"), &error), qPrintable(error));
    QTest::qWait(4500);
    capture.stopStream();

    QMutexLocker lock(&mutex);
    QVERIFY(arrived.size() > 4);
    int64_t frames = 0;
    size_t inOneGo = 1;
    size_t mostInOneGo = 1;
    for (size_t i = 0; i < arrived.size(); ++i) {
      frames += arrived[i].frames;
      QCOMPARE(arrived[i].frames % PulseAudioCapture::kFramesPerBuffer, 0);
      QVERIFY(arrived[i].frames <= 4 * PulseAudioCapture::kFramesPerBuffer);
      if (i == 0) continue;
      inOneGo = arrived[i].arrivedMs - arrived[i - 1].arrivedMs <= 2 ? inOneGo + 1 : 1;
      mostInOneGo = std::max(mostInOneGo, inOneGo);
      // Each buffer continues the one before on the sample clock. While the stream's latency
      // reading still settles (its first 0.4 s) a buffer may start earlier, never before the one
      // before it: the writer cuts what overlaps. No buffer ever leaves a gap.
      const int64_t expected = arrived[i - 1].startNs + arrived[i - 1].frames * 1000000000LL / 48000;
      const int64_t off = arrived[i].startNs - expected;
      const bool settling = arrived[i].arrivedMs - arrived[0].arrivedMs < 400;
      const bool continues = settling ? off < 1000000 && arrived[i].startNs > arrived[i - 1].startNs : std::abs(off) < 1000000;
      QVERIFY2(continues, qPrintable(QStringLiteral("buffer %1 starts %2 ns off").arg(i).arg(off)));
    }
    QVERIFY2(mostInOneGo <= 2 * PulseAudioCapture::kMaxBuffersPerHandOver, qPrintable(QString::number(mostInOneGo)));
    // Nothing read was lost: at least the two seconds the source handed over in full.
    QVERIFY2(frames >= 2 * 48000, qPrintable(QString::number(frames)));
  }

  // A source that hands over nothing (the monitor of a suspended sink) still gives its stream
  // sound up to the stop: the stop's wait ends with silence from its last sound to the stop.
  void anIdleSourceIsSilentUpToTheStop() {
    QString module;
    QVERIFY(MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                               QStringLiteral("sink_name=quillora_idle_sink")},
                              &module));
    const auto unload = qScopeGuard([&] { MediaTools::pactl({QStringLiteral("unload-module"), module}); });
    QVERIFY(MediaTools::pactl({QStringLiteral("suspend-sink"), QStringLiteral("quillora_idle_sink"), QStringLiteral("1")}));
    QMutex mutex;
    int64_t frames = 0;
    int64_t end = -1;
    PulseAudioCapture::Callbacks callbacks;
    callbacks.onBuffer = [&](const AudioSampleBuffer& buffer) {
      QMutexLocker lock(&mutex);
      frames += buffer.frameCount();
      end = buffer.presentationTime().value() + buffer.frameCount() * 1000000000LL / 48000;
    };
    PulseAudioCapture capture(48000, callbacks);
    capture.setSilenceBeforeLateFirstSound(true);
    QString error;
    QVERIFY2(capture.connect(&error), qPrintable(error));
    const int64_t startNs = MediaTime::hostNow().value();
    QVERIFY2(capture.startStream(QStringLiteral("quillora_idle_sink.monitor"), &error), qPrintable(error));
    QTest::qWait(1500);
    const int64_t stopNs = MediaTime::hostNow().value();
    QVERIFY(capture.waitUntilDelivered(stopNs));
    capture.stopStream();
    QMutexLocker lock(&mutex);
    QVERIFY2(end >= stopNs && end - stopNs < 25'000'000,
             qPrintable(QStringLiteral("sound up to %1 ms from the stop").arg((end - stopNs) / 1e6)));
    // From about its start: no more than a buffer or two short of the time the stream ran.
    QVERIFY2(frames >= (stopNs - startNs) * 48000 / 1000000000LL - 3 * PulseAudioCapture::kFramesPerBuffer,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(frames).arg((stopNs - startNs) / 1e9)));
  }
};

QUILLORA_TEST_MAIN(TestPulseAudioCapture)
#include "test_pulse_audio_capture_session.moc"
