#include "platform/testing/test_registry.h"
#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QtTest>

class MediaValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void mediaTimeArithmetic() {
    QCOMPARE(MediaTime(3, 1200).convertScale(600), MediaTime(2, 600));    // 1.5 ticks → 2
    QCOMPARE(MediaTime(-3, 1200).convertScale(600), MediaTime(-2, 600));  // away from zero
    QCOMPARE(MediaTime(2500000000LL, MediaTime::kHostTimescale).convertScale(600).value(), 1500);
    QCOMPARE(MediaTime(1, 3) + MediaTime(1, 600), MediaTime(201, 600));
    QCOMPARE(MediaTime(1, 7) - MediaTime(1, 11), MediaTime(4, 77));
    QVERIFY(!(MediaTime(1, 600) + MediaTime::invalid()).isValid());
    QVERIFY(MediaTime(1, 600) < MediaTime(1, 599));
    QVERIFY(MediaTime::invalid() < MediaTime(-5, 600));
    const MediaTime a = MediaTime::hostNow();
    const MediaTime b = MediaTime::hostNow();
    QVERIFY(a <= b);
  }

  void poolsReuseOnlyReleasedBuffers() {
    PixelBufferPool pool(64, 32, PixelBuffer::Format::bgra, 2);
    PixelBuffer first = pool.create();
    PixelBuffer second = pool.create();
    QVERIFY(!first.isNull() && !second.isNull());
    QVERIFY(first.data() != second.data());
    QVERIFY(pool.create().isNull());  // bounded: no third buffer while both are held
    const uint8_t* memory = first.data();
    first = PixelBuffer();
    PixelBuffer again = pool.create();
    QCOMPARE(again.data(), memory);
    QCOMPARE(pool.allocatedCount(), 2);
    QVERIFY(again.bytesPerRow() >= 64 * 4);
  }

  void nv12HasTwoPlanes() {
    const PixelBuffer p = PixelBuffer::make(33, 17, PixelBuffer::Format::nv12);
    QCOMPARE(p.planeCount(), 2);
    QVERIFY(p.data(1) > p.data(0));
    QVERIFY(p.data(1) - p.data(0) >= p.bytesPerRow(0) * 17);
    QVERIFY(p.bytesPerRow(1) >= 34);
  }

  void audioBuffersDescribeTheirSamples() {
    AudioSampleBuffer b(std::vector<float>(2048, 0.25f), 2, 48000, MediaTime(600, 600));
    QCOMPARE(b.frameCount(), 1024);
    QCOMPARE(b.timingEntries().front().duration, MediaTime(13, 600));  // 21.3 ms, rounded
    const AudioSampleBuffer moved = b.withTimings({SampleTiming{MediaTime(), MediaTime(0, 600), MediaTime()}});
    QCOMPARE(moved.presentationTime(), MediaTime(0, 600));
    QCOMPARE(b.presentationTime(), MediaTime(600, 600));
  }
};

QUILLORA_TEST_MAIN(MediaValuesTest)
#include "test_media_values.moc"
