#include "platform/testing/test_registry.h"
#include "camera/writer/camera_core_nv12_conversion.h"
#include "camera/writer/camera_core_video_feeder.h"
#include "platform/foundation/scheduler.h"

#include <QSemaphore>
#include <QtTest>

namespace {

// A writer track that takes frames only while it is told to, and keeps what it took.
class GatedInput final : public CameraCoreVideoFeeder::Input {
 public:
  bool open = false;
  std::vector<PixelBuffer> taken;
  std::vector<MediaTime> times;
  bool isReadyForMoreMediaData() const override { return open; }
  bool append(const PixelBuffer& pixels, MediaTime time) override {
    taken.push_back(pixels);
    times.push_back(time);
    return true;
  }
  void requestMediaDataWhenReady(SerialQueue*, std::function<void()> block) override { ready = std::move(block); }
  std::function<void()> ready;
};

PixelBuffer greyFrame(int width, int height, uint8_t level) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) memset(frame.data() + size_t(y) * frame.bytesPerRow(), level, size_t(width) * 4);
  return frame;
}

MediaTime at(int frame) { return MediaTime(frame, 30); }

}  // namespace

// The queue before a camera track's encoder: frames converted on arrival, about two seconds of
// them kept while the encoder is behind, handed on in order, and every drop counted.
class CameraCoreVideoFeederTest : public QObject {
  Q_OBJECT

 private slots:
  void framesWaitConvertedAndGoOnInOrder() {
    auto input = std::make_shared<GatedInput>();
    SerialQueue queue(QStringLiteral("feeder.test"));
    auto feeder = CameraCoreVideoFeeder::make(input, &queue, 64, 48, 30);
    QCOMPARE(feeder->capacity(), 60);  // two seconds at 30 frames a second
    feeder->start();
    QVERIFY(input->ready);
    for (int i = 0; i < 10; ++i) {
      feeder->append(greyFrame(64, 48, uint8_t(20 * i)), at(i));
      feeder->pendingCount();  // one at a time: none meets a full hand-over
    }
    QCOMPARE(feeder->pendingCount(), 10);
    QVERIFY(input->taken.empty());

    input->open = true;
    queue.sync([&input] { input->ready(); });  // the writer has room again, on the work queue
    QCOMPARE(int(input->taken.size()), 10);
    for (int i = 0; i < 10; ++i) {
      QCOMPARE(input->times[size_t(i)], at(i));
      const PixelBuffer& frame = input->taken[size_t(i)];
      QCOMPARE(frame.format(), PixelBuffer::Format::nv12);
      QCOMPARE(QSize(frame.width(), frame.height()), QSize(64, 48));
      // Grey stays grey: luma follows the level, chroma stays neutral.
      const int luma = frame.data(0)[0];
      const int expected = 16 + (20 * i * 219 + 127) / 255;
      QVERIFY2(std::abs(luma - expected) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(luma).arg(expected)));
      QVERIFY(std::abs(int(frame.data(1)[0]) - 128) <= 2);
    }
    QCOMPARE(feeder->summary(), QStringLiteral("10 in, 10 written, 0 dropped, 0 left"));
  }

  void aFullQueueDropsTheNewestAndCountsIt() {
    auto input = std::make_shared<GatedInput>();
    SerialQueue queue(QStringLiteral("feeder.test"));
    auto feeder = CameraCoreVideoFeeder::make(input, &queue, 32, 32, 4);  // the smallest queue: 8 frames
    QCOMPARE(feeder->capacity(), 8);
    feeder->start();
    for (int i = 0; i < 12; ++i) {
      feeder->append(greyFrame(32, 32, 0), at(i));
      feeder->pendingCount();
    }
    feeder->noteDropped();  // one the engine had no buffer for
    QCOMPARE(feeder->pendingCount(), 8);
    QCOMPARE(feeder->framesDropped(), 5);
    input->open = true;
    feeder->drainPending();
    QCOMPARE(input->times.front(), at(0));
    QCOMPARE(input->times.back(), at(7));
    QCOMPARE(feeder->summary(), QStringLiteral("13 in, 8 written, 5 dropped, 0 left"));
  }

  // The camera's thread never waits for conversions: beyond four frames handed over and not yet
  // converted, a frame is dropped at once and counted.
  void aBusyWorkQueueDropsAtTheHandOver() {
    auto input = std::make_shared<GatedInput>();
    SerialQueue queue(QStringLiteral("feeder.test"));
    auto feeder = CameraCoreVideoFeeder::make(input, &queue, 32, 32, 30);
    QSemaphore blocked;
    QSemaphore release;
    queue.async([&] {
      blocked.release();
      release.acquire();
    });
    blocked.acquire();
    for (int i = 0; i < 7; ++i) feeder->append(greyFrame(32, 32, 0), at(i));
    release.release();
    QCOMPARE(feeder->pendingCount(), CameraCoreVideoFeeder::kHandOverFrames);
    QCOMPARE(feeder->summary(), QStringLiteral("7 in, 0 written, 3 dropped, 4 left"));
  }

  // Colours keep their place through the conversion: primaries land where BT.601 puts them,
  // chroma is the average of its 2×2 pixels, and odd sizes keep their last row and column.
  void theConversionKeepsTheColours() {
    PixelBuffer picture = PixelBuffer::make(5, 3, PixelBuffer::Format::bgra);
    const auto paint = [&picture](int x, int y, int r, int g, int b) {
      uint8_t* p = picture.data() + size_t(y) * picture.bytesPerRow() + size_t(x) * 4;
      p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = 255;
    };
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) paint(x, y, 255, 0, 0);  // red
    paint(4, 2, 0, 0, 255);                                // a blue last pixel
    const PixelBuffer out = PixelBuffer::make(5, 3, PixelBuffer::Format::nv12);
    QVERIFY(CameraCoreNV12Conversion::convert(picture, out));
    const auto luma = [&out](int x, int y) { return int(out.data(0)[size_t(y) * out.bytesPerRow(0) + size_t(x)]); };
    const auto chroma = [&out](int x, int y, int k) {
      return int(out.data(1)[size_t(y) * out.bytesPerRow(1) + size_t(2 * x + k)]);
    };
    QVERIFY(std::abs(luma(0, 0) - 82) <= 1);   // red: Y 82, Cb 90, Cr 240
    QVERIFY(std::abs(chroma(0, 0, 0) - 90) <= 1);
    QVERIFY(std::abs(chroma(0, 0, 1) - 240) <= 1);
    QVERIFY(std::abs(luma(4, 2) - 41) <= 1);   // blue: Y 41, Cb 240, Cr 110
    QVERIFY(std::abs(chroma(2, 1, 0) - 240) <= 1);
    QVERIFY(std::abs(chroma(2, 1, 1) - 110) <= 1);
    QVERIFY(!CameraCoreNV12Conversion::convert(picture, PixelBuffer::make(4, 3, PixelBuffer::Format::nv12)));
  }

  void aLargeFrameKeepsTheQueueWithinMemory() {
    auto input = std::make_shared<GatedInput>();
    SerialQueue queue(QStringLiteral("feeder.test"));
    // 1080p at 60 frames a second: two seconds would be 120 frames (373 MB); about 256 MB are kept.
    auto feeder = CameraCoreVideoFeeder::make(input, &queue, 1920, 1080, 60);
    QCOMPARE(feeder->capacity(), 86);
  }
};

QUILLORA_TEST_MAIN(CameraCoreVideoFeederTest)
#include "test_camera_core_video_feeder.moc"
