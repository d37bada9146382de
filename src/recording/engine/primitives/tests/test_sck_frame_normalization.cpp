#include "platform/testing/test_registry.h"
#include "recording/engine/primitives/sck_frame_normalization.h"

#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>

namespace {

// Left half red, right half blue (BGRA), or an NV12 picture of one grey.
PixelBuffer picture(int width, int height, PixelBuffer::Format format) {
  PixelBuffer buffer = PixelBuffer::make(width, height, format);
  if (buffer.isNull()) return buffer;
  if (format == PixelBuffer::Format::nv12) {
    for (int y = 0; y < height; ++y) std::memset(buffer.data(0) + y * buffer.bytesPerRow(0), 128, size_t(width));
    for (int y = 0; y < (height + 1) / 2; ++y) std::memset(buffer.data(1) + y * buffer.bytesPerRow(1), 128, size_t(width));
    return buffer;
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(buffer.data() + y * buffer.bytesPerRow());
    for (int x = 0; x < width; ++x) row[x] = x < width / 2 ? 0xffff0000u : 0xff0000ffu;
  }
  return buffer;
}

uint32_t pixelAt(const PixelBuffer& buffer, int x, int y) {
  return reinterpret_cast<const uint32_t*>(buffer.data() + y * buffer.bytesPerRow())[x] & 0xffffffu;
}

CaptureFrame frameWith(const PixelBuffer& pixels, CaptureFrame::Status status = CaptureFrame::Status::complete) {
  CaptureFrame frame;
  frame.sample.pixels = pixels;
  frame.status = status;
  return frame;
}

}  // namespace

class SCKFrameNormalizationTest : public QObject {
  Q_OBJECT

  NotificationCenter m_center;
  TestScheduler m_scheduler;
  PixelBufferPoolManager m_pools{1, m_center, m_scheduler, [](std::function<void()>) {}};

 private slots:
  void framesAreKeptCorrectedOrDropped_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("targetWidth");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("reason");
    const int bgra = int(PixelBuffer::Format::bgra), nv12 = int(PixelBuffer::Format::nv12);
    const int complete = int(CaptureFrame::Status::complete), stopped = int(CaptureFrame::Status::stopped);
    const int unchanged = int(SCKFrameNormalization::Kind::unchanged), corrected = int(SCKFrameNormalization::Kind::corrected),
              dropped = int(SCKFrameNormalization::Kind::dropped);
    const int none = -1, streamStopped = int(SCKFrameDropReason::streamStopped),
              uncorrectable = int(SCKFrameDropReason::uncorrectable);
    QTest::newRow("BGRA of the writer's size") << 1920 << 1080 << bgra << complete << 1920 << unchanged << none;
    QTest::newRow("NV12 of the writer's size") << 1920 << 1080 << nv12 << complete << 1920 << unchanged << none;
    QTest::newRow("smaller frame") << 1600 << 900 << bgra << complete << 1920 << corrected << none;
    QTest::newRow("smaller NV12 frame") << 1600 << 900 << nv12 << complete << 1920 << corrected << none;
    QTest::newRow("stopped") << 1920 << 1080 << bgra << stopped << 1920 << dropped << streamStopped;
    QTest::newRow("stopped without picture") << 0 << 0 << bgra << stopped << 1920 << dropped << streamStopped;
    QTest::newRow("1x0 frame") << 1 << 0 << bgra << complete << 1920 << dropped << uncorrectable;
    QTest::newRow("1-wide writer") << 1920 << 1080 << bgra << complete << 1 << dropped << uncorrectable;
  }
  void framesAreKeptCorrectedOrDropped() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, format);
    QFETCH(int, status);
    QFETCH(int, targetWidth);
    QFETCH(int, expected);
    QFETCH(int, reason);
    FrameImageContext context(&m_pools);
    const PixelBuffer pixels = picture(width, height, PixelBuffer::Format(format));
    const SCKFrameNormalization result =
        normalizeSCKFrame(frameWith(pixels, CaptureFrame::Status(status)), pixels, targetWidth, 1080, context);
    QCOMPARE(int(result.kind), expected);
    if (reason >= 0) QCOMPARE(int(result.reason), reason);
    if (result.kind == SCKFrameNormalization::Kind::unchanged) QCOMPARE(result.pixelBuffer.data(), pixels.data());
    if (result.kind == SCKFrameNormalization::Kind::corrected) {
      QCOMPARE(result.pixelBuffer.width(), 1920);
      QCOMPARE(result.pixelBuffer.height(), 1080);
      QCOMPARE(result.pixelBuffer.format(), PixelBuffer::Format::bgra);
    }
  }

  void correctionStretchesToFillTheWriter() {
    FrameImageContext context(&m_pools);
    const PixelBuffer small = picture(1600, 900, PixelBuffer::Format::bgra);
    const SCKFrameNormalization result = normalizeSCKFrame(frameWith(small), small, 1920, 1080, context);
    QCOMPARE(result.kind, SCKFrameNormalization::Kind::corrected);
    // The red half now ends at the new middle: stretched, not letterboxed.
    QCOMPARE(pixelAt(result.pixelBuffer, 2, 2), 0xff0000u);
    QCOMPARE(pixelAt(result.pixelBuffer, 940, 1077), 0xff0000u);
    QCOMPARE(pixelAt(result.pixelBuffer, 980, 540), 0x0000ffu);
    QCOMPARE(pixelAt(result.pixelBuffer, 1917, 1077), 0x0000ffu);
    // The corrected buffer came from the pool cache, so the next correction reuses memory.
    QVERIFY(m_pools.isCached(1920, 1080, PixelBuffer::Format::bgra));
  }

  // An odd display goes to a writer of the even size below it: the picture is cut by its last
  // column and row, each pixel left where and as it was; stretched, every column would blend
  // into its neighbour.
  void anOddDisplayIsCutNotResampled_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("format");
    QTest::newRow("333x201 BGRA") << 333 << 201 << int(PixelBuffer::Format::bgra);
    QTest::newRow("333x200 BGRA") << 333 << 200 << int(PixelBuffer::Format::bgra);
    QTest::newRow("332x201 BGRA") << 332 << 201 << int(PixelBuffer::Format::bgra);
    QTest::newRow("333x201 NV12") << 333 << 201 << int(PixelBuffer::Format::nv12);
  }
  void anOddDisplayIsCutNotResampled() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, format);
    const auto shade = [](int x, int y) { return (x * 37 + y * 11) & 0xff; };
    // Every pixel unlike its neighbours, so that any resampling shows.
    const auto patterned = [&shade](int w, int h, PixelBuffer::Format f) {
      PixelBuffer buffer = PixelBuffer::make(w, h, f);
      if (f == PixelBuffer::Format::nv12) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) buffer.data(0)[y * buffer.bytesPerRow(0) + x] = uint8_t(16 + shade(x, y) * 219 / 255);
        for (int y = 0; y < (h + 1) / 2; ++y) std::memset(buffer.data(1) + y * buffer.bytesPerRow(1), 128, size_t(w + 1) / 2 * 2);
        return buffer;
      }
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(buffer.data() + y * buffer.bytesPerRow());
        for (int x = 0; x < w; ++x) row[x] = 0xff000000u | uint32_t(shade(x, y)) << 16 | uint32_t(x & 0xff) << 8 | uint32_t(y & 0xff);
      }
      return buffer;
    };
    FrameImageContext context(&m_pools);
    const PixelBuffer odd = patterned(width, height, PixelBuffer::Format(format));
    const SCKFrameNormalization result = normalizeSCKFrame(frameWith(odd), odd, 332, 200, context);
    QCOMPARE(result.kind, SCKFrameNormalization::Kind::corrected);
    QCOMPARE(result.pixelBuffer.width(), 332);
    QCOMPARE(result.pixelBuffer.height(), 200);
    QCOMPARE(result.pixelBuffer.format(), PixelBuffer::Format::bgra);
    // What the writer's size shows of the same screen, converted alone (NV12) or as it is (BGRA).
    const PixelBuffer even = patterned(332, 200, PixelBuffer::Format(format));
    const std::optional<PixelBuffer> expected = writableFramePixelBuffer(even, context);
    QVERIFY(expected);
    const std::optional<PixelBuffer> expectedBGRA =
        expected->format() == PixelBuffer::Format::bgra ? expected : renderFrameImage(*expected, 332, 200, context);
    QVERIFY(expectedBGRA);
    QStringList unlike;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 332; ++x)
        if (pixelAt(result.pixelBuffer, x, y) != pixelAt(*expectedBGRA, x, y) && unlike.size() < 6)
          unlike << QStringLiteral("(%1,%2) #%3 for #%4")
                        .arg(x)
                        .arg(y)
                        .arg(pixelAt(result.pixelBuffer, x, y), 6, 16, QLatin1Char('0'))
                        .arg(pixelAt(*expectedBGRA, x, y), 6, 16, QLatin1Char('0'));
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike.join(QStringLiteral(", "))));
    QVERIFY(m_pools.isCached(332, 200, PixelBuffer::Format::bgra));
  }

  // A still screen hands the same picture on; one the sink brings to the writer's size (an odd
  // display or window, an NV12 frame) must reach the writer as the same picture again, or the
  // writer encodes every tick of it afresh instead of repeating it.
  void aPictureHandedOnStaysOnePictureWhenItIsCorrected_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("format");
    QTest::newRow("an odd size") << 333 << 201 << int(PixelBuffer::Format::bgra);
    QTest::newRow("NV12 of the writer's size") << 332 << 200 << int(PixelBuffer::Format::nv12);
  }
  void aPictureHandedOnStaysOnePictureWhenItIsCorrected() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, format);
    FrameImageContext context(&m_pools);
    std::atomic<qint64> dropped{0};
    bool logged = false;
    const PixelBuffer still = picture(width, height, PixelBuffer::Format(format));
    const auto written = [&](const PixelBuffer& pixels) {
      return sinkWritableFrame(frameWith(pixels), 332, 200, context, QStringLiteral("Sink"), dropped, logged);
    };
    const std::optional<PixelBuffer> first = written(still);
    const std::optional<PixelBuffer> again = written(still);
    const std::optional<PixelBuffer> changed = written(picture(width, height, PixelBuffer::Format(format)));
    QVERIFY(first && again && changed);
    QCOMPARE(first->width(), 332);
    QCOMPARE(again->pictureId(), first->pictureId());
    QVERIFY(changed->pictureId() != first->pictureId());
    QCOMPARE(dropped.load(), qint64(0));
  }

  void copiesAndNames() {
    const PixelBuffer source = picture(33, 7, PixelBuffer::Format::bgra);
    const std::optional<PixelBuffer> copy = copyBGRAPixelBuffer(source);
    QVERIFY(copy);
    QVERIFY(copy->data() != source.data());
    QCOMPARE(pixelAt(*copy, 32, 6), pixelAt(source, 32, 6));
    QVERIFY(!copyBGRAPixelBuffer(picture(1, 7, PixelBuffer::Format::bgra)));
    FrameImageContext context(&m_pools);
    QCOMPARE(writableFramePixelBuffer(source, context)->data(), source.data());

    QCOMPARE(pixelFormatName(pixelFormatCode(PixelBuffer::Format::bgra)), QStringLiteral("BGRA"));
    QCOMPARE(pixelFormatName(pixelFormatCode(PixelBuffer::Format::nv12)), QStringLiteral("420v"));
    QCOMPARE(pixelFormatName(0x42475201u), QStringLiteral("1111970305"));
  }

  void rejectedRecordingsAreRemoved() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rejected.mov"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    LogCapture log;
    removeRejectedRecordingFile(path);
    QVERIFY(!QFile::exists(path));
    removeRejectedRecordingFile(path);
    QVERIFY(log.lines().isEmpty());
  }
};

QUILLORA_TEST_MAIN(SCKFrameNormalizationTest)
#include "test_sck_frame_normalization.moc"
