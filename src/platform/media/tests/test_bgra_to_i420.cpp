#include "platform/testing/test_registry.h"
#include "platform/media/bgra_to_i420.h"
#include "platform/media/i420_frame_pool.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QtTest>
#include <unistd.h>
#include <vector>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using FramePtr = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

FramePtr i420Frame(int width, int height) {
  FramePtr frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) frame.reset();
  return frame;
}

enum class Content { blocks, gradients, noise };

// What a screen shows: flat areas with hard coloured edges on odd pixels, smooth gradients, noise.
PixelBuffer screenLikePicture(int width, int height, Content content = Content::blocks) {
  PixelBuffer picture = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.data(0) + qsizetype(y) * picture.bytesPerRow(0);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = row + 4 * x;
      if (content == Content::blocks) {  // saturated blocks 7 px wide: edges fall inside the 2 × 2 chroma blocks
        static const uint8_t colours[6][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {40, 200, 230}};
        const uint8_t* c = colours[(x / 7 + y / 5) % 6];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      } else if (content == Content::gradients) {
        p[0] = uint8_t(255 * x / width), p[1] = uint8_t(255 * y / height), p[2] = uint8_t(255 - 255 * x / width);
      } else {
        for (int c = 0; c < 3; ++c) {
          seed = seed * 1664525u + 1013904223u;
          p[c] = uint8_t(seed >> 24);
        }
      }
      p[3] = 255;
    }
  }
  return picture;
}

// The general scaler as the encoder sets it up for a frame of the movie's size.
bool scalerConvert(const PixelBuffer& picture, AVFrame* out) {
  SwsContext* sws = sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA, out->width, out->height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return false;
  const uint8_t* src[1] = {picture.data(0)};
  const int stride[1] = {picture.bytesPerRow(0)};
  const int rows = sws_scale(sws, src, stride, 0, picture.height(), out->data, out->linesize);
  sws_freeContext(sws);
  return rows == out->height;
}

struct PlaneDifference {
  double psnr;
  double bias;  // mean of ours minus the scaler's: a different range or matrix shows here first
};

PlaneDifference compare(const AVFrame* ours, const AVFrame* theirs, int plane) {
  const int w = plane == 0 ? ours->width : (ours->width + 1) / 2;
  const int h = plane == 0 ? ours->height : (ours->height + 1) / 2;
  double squared = 0, sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = double(ours->data[plane][y * ours->linesize[plane] + x]) -
                       double(theirs->data[plane][y * theirs->linesize[plane] + x]);
      squared += d * d;
      sum += d;
    }
  const double mse = squared / (double(w) * h);
  return {mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0, sum / (double(w) * h)};
}

}  // namespace

Q_DECLARE_METATYPE(Content)

class BgraToI420Test : public QObject {
  Q_OBJECT

 private slots:
  // Luma and the colour matrix and range must be the scaler's; chroma may differ only by where
  // each sample sits (a 2 × 2 average against the scaler's filter), which shows at hard edges.
  void matchesTheScaler_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Content>("content");
    QTest::addColumn<double>("chromaPsnr");
    QTest::newRow("1080p gradients") << 1920 << 1080 << Content::gradients << 45.0;
    QTest::newRow("1080p coloured edges") << 1920 << 1080 << Content::blocks << 28.0;
    QTest::newRow("1080p noise") << 1920 << 1080 << Content::noise << 28.0;
    QTest::newRow("odd-sized gradients") << 641 << 363 << Content::gradients << 39.0;
  }
  void matchesTheScaler() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Content, content);
    QFETCH(double, chromaPsnr);
    const PixelBuffer picture = screenLikePicture(width, height, content);
    FramePtr ours = i420Frame(width, height);
    FramePtr theirs = i420Frame(width, height);
    QVERIFY(ours && theirs);
    QVERIFY(convertBgraToI420(picture, ours.get()));
    QVERIFY(scalerConvert(picture, theirs.get()));
    const char* names[3] = {"Y", "U", "V"};
    for (int plane = 0; plane < 3; ++plane) {
      const PlaneDifference d = compare(ours.get(), theirs.get(), plane);
      qInfo("%s: PSNR %.1f dB, bias %+.3f", names[plane], d.psnr, d.bias);
      QVERIFY2(d.psnr >= (plane == 0 ? 50.0 : chromaPsnr), names[plane]);
      QVERIFY2(std::abs(d.bias) < 1.0, names[plane]);
    }
  }

  void refusesWhatItCannotConvertExactly() {
    FramePtr frame = i420Frame(64, 32);
    QVERIFY(frame);
    QVERIFY(!convertBgraToI420(screenLikePicture(66, 32), frame.get()));  // another size needs scaling
    QVERIFY(!convertBgraToI420(PixelBuffer::make(64, 32, PixelBuffer::Format::nv12), frame.get()));
    QVERIFY(!convertBgraToI420(PixelBuffer(), frame.get()));
    frame->data[0][0] = 77;
    FramePtr nv12(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    nv12->format = AV_PIX_FMT_NV12, nv12->width = 64, nv12->height = 32;
    QVERIFY(!convertBgraToI420(screenLikePicture(64, 32), nv12.get()));
    QCOMPARE(frame->data[0][0], uint8_t(77));  // nothing written when refused
  }

  // The pool converts as the direct path does, and hands out a frame again only once both the
  // queue and the encoder have let go of it; when all are out it says so instead of growing.
  void thePoolReusesOnlyFramesNobodyHolds() {
    I420FramePool pool(64, 32, 2);
    // Each a picture of its own: the same one again is the frame converted before (below).
    const auto picture = [] { return screenLikePicture(64, 32); };
    FramePtr expected = i420Frame(64, 32);
    QVERIFY(expected && convertBgraToI420(picture(), expected.get()));

    std::shared_ptr<AVFrame> first = pool.convert(picture());
    QVERIFY(first);
    for (int plane = 0; plane < 3; ++plane) QCOMPARE(compare(first.get(), expected.get(), plane).bias, 0.0);
    std::shared_ptr<AVFrame> second = pool.convert(picture());
    QVERIFY(second && second != first);
    QVERIFY(!pool.convert(picture()));  // both still queued

    AVFrame* encoderHeld = av_frame_alloc();
    QCOMPARE(av_frame_ref(encoderHeld, second.get()), 0);  // the encoder keeps its own reference
    AVFrame* const secondFrame = second.get();
    second.reset();
    QVERIFY(!pool.convert(picture()));
    first.reset();
    std::shared_ptr<AVFrame> again = pool.convert(picture());
    QVERIFY(again && again.get() != secondFrame);
    av_frame_free(&encoderHeld);
    again.reset();
    QVERIFY(pool.convert(picture()));

    QVERIFY(!pool.convert(screenLikePicture(66, 32)));  // another size is the encoder's to scale
    QVERIFY(!pool.convert(PixelBuffer::make(64, 32, PixelBuffer::Format::nv12)));
    QVERIFY(!pool.convert(PixelBuffer()));
  }

  // A backlog takes as many frames as it holds; once it has drained, the steady flow keeps a
  // few and the rest go back to the system (the process's resident memory falls again).
  void aDrainedBacklogGivesItsFramesBack() {
    const auto residentBytes = [] {
      QFile statm(QStringLiteral("/proc/self/statm"));
      if (!statm.open(QIODevice::ReadOnly)) return size_t(0);
      return size_t(statm.readAll().split(' ').value(1).toULongLong()) * size_t(sysconf(_SC_PAGESIZE));
    };
    constexpr int width = 1280, height = 720, backlog = 60;
    I420FramePool pool(width, height, backlog);
    PixelBuffer picture = screenLikePicture(width, height);
    // The same pixels as a new picture each time.
    const auto fresh = [&] { return PixelBuffer::wrapBGRA(picture.data(), width, height, picture.bytesPerRow(), {}); };
    const size_t before = residentBytes();
    {
      std::vector<std::shared_ptr<AVFrame>> queued;
      for (int i = 0; i < backlog; ++i) {
        queued.push_back(pool.convert(fresh()));
        QVERIFY(queued.back());
      }
      QCOMPARE(pool.frameCount(), size_t(backlog));
    }
    const size_t busiest = residentBytes();
    const size_t frameBytes = size_t(width) * height * 3 / 2;
    QVERIFY2(busiest > before + frameBytes * backlog / 2, qPrintable(QString::number(busiest - before)));
    for (int i = 0; i < 10; ++i) QVERIFY(pool.convert(fresh()));  // the flow again, one at a time
    // The last picture (kept for its repeats), the one being filled, the spares.
    QCOMPARE(pool.frameCount(), I420FramePool::kSpareFrames + 2);
    const size_t after = residentBytes();
    QVERIFY2(after < before + frameBytes * (I420FramePool::kSpareFrames + 4),
             qPrintable(QStringLiteral("%1 MiB resident over the start after the backlog, %2 MiB at its peak")
                            .arg(double(after - before) / (1 << 20)).arg(double(busiest - before) / (1 << 20))));
  }

  // A still screen's stream hands on its last picture again on every tick: one conversion, the
  // frame shared, also when every other frame is queued. A pooled buffer that comes back with
  // a new picture is a new picture, whatever memory it is in.
  void aRepeatedPictureIsConvertedOnce() {
    I420FramePool pool(64, 32, 2);
    PixelBufferPool pictures(64, 32, PixelBuffer::Format::bgra, 1);
    PixelBuffer shown = pictures.create();
    const PixelBuffer blocks = screenLikePicture(64, 32);
    std::memcpy(shown.data(), blocks.data(), size_t(blocks.bytesPerRow()) * 32);
    std::shared_ptr<AVFrame> first = pool.convert(shown);
    QVERIFY(first);
    {
      const PixelBuffer repeated = shown;  // a copy, as each tick's frame is
      QCOMPARE(pool.convert(repeated), first);
      QCOMPARE(pool.convert(repeated), first);
    }
    std::shared_ptr<AVFrame> other = pool.convert(screenLikePicture(64, 32, Content::noise));
    QVERIFY(other && other != first);
    first.reset();
    other.reset();

    const uint64_t oldId = shown.pictureId();
    shown = PixelBuffer();
    PixelBuffer next = pictures.create();  // the same memory, handed out again
    QVERIFY(next.pictureId() != oldId);
    const PixelBuffer gradients = screenLikePicture(64, 32, Content::gradients);
    std::memcpy(next.data(), gradients.data(), size_t(gradients.bytesPerRow()) * 32);
    FramePtr expected = i420Frame(64, 32);
    QVERIFY(expected && convertBgraToI420(gradients, expected.get()));
    std::shared_ptr<AVFrame> converted = pool.convert(next);
    QVERIFY(converted);
    for (int plane = 0; plane < 3; ++plane) QCOMPARE(compare(converted.get(), expected.get(), plane).psnr, 99.0);
  }
};

QUILLORA_TEST_MAIN(BgraToI420Test)
#include "test_bgra_to_i420.moc"
