#include "platform/testing/test_registry.h"
#include "platform/media/hevc_repeat_pictures.h"
#include "platform/media/tests/fixtures/repeat_picture_frames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <QByteArray>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

using RepeatPictureFrames::CodecContext;
using RepeatPictureFrames::Encoded;
using RepeatPictureFrames::paint;
using RepeatPictureFrames::planes;

// `count` pictures through x265 as the movie writer opens it, with `params` added to its own.
Encoded encodeHevc(int width, int height, int count, const QByteArray& params, int keyInterval, int bFrames) {
  Encoded out;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
  if (!codec) return out;
  CodecContext c(avcodec_alloc_context3(codec));
  c->width = width;
  c->height = height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, 30};
  c->framerate = AVRational{30, 1};
  c->gop_size = keyInterval;
  c->max_b_frames = bFrames;
  c->thread_count = 2;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(c->priv_data, "preset", "veryfast", 0);
  av_opt_set(c->priv_data, "x265-params", ("log-level=error:temporal-mvp=0:ref=1" + params).constData(), 0);
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return out;
  out.parameterSets = QByteArray(reinterpret_cast<const char*>(c->extradata), c->extradata_size);
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  for (int i = 0; i <= count; ++i) {
    if (i < count) {
      av_frame_make_writable(frame);
      paint(frame, i);
      frame->pts = i;
    }
    avcodec_send_frame(c.get(), i < count ? frame : nullptr);
    while (avcodec_receive_packet(c.get(), packet) == 0) {
      out.packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  return out;
}

struct HevcDecoder {
  CodecContext c;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::vector<QByteArray> pictures;
  int errors = 0;

  explicit HevcDecoder(const QByteArray& parameterSets) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    c.reset(avcodec_alloc_context3(codec));
    c->extradata = static_cast<uint8_t*>(av_mallocz(size_t(parameterSets.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    memcpy(c->extradata, parameterSets.constData(), size_t(parameterSets.size()));
    c->extradata_size = int(parameterSets.size());
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    c->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CRCCHECK;
    c->thread_count = 1;
    avcodec_open2(c.get(), codec, nullptr);
  }
  ~HevcDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  void decode(const QByteArray* unit) {
    if (unit) {
      av_new_packet(packet, int(unit->size()));
      memcpy(packet->data, unit->constData(), size_t(unit->size()));
    }
    if (avcodec_send_packet(c.get(), unit ? packet : nullptr) < 0) ++errors;
    av_packet_unref(packet);
    for (;;) {
      const int rc = avcodec_receive_frame(c.get(), frame);
      if (rc < 0) break;
      if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) ++errors;
      pictures.push_back(planes(frame));
      av_frame_unref(frame);
    }
  }
};

}  // namespace

class HevcRepeatPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // Repeats written between x265's pictures: each decodes to exactly the picture it repeats, and
  // every picture x265 encoded decodes exactly as it does in x265's own stream without them (the
  // picture it predicts from is still there under its moved count). Runs as long
  // as a run may be, sizes whose last blocks stand over the picture's edge, and key frames.
  void repeatsDecodeAsThePictureBeforeThem_data() {
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("keyInterval");
    // The movie's settings: wavefronts, sample adaptive offset, weighted prediction, 64×64 blocks.
    QTest::newRow("the movie's") << QByteArray() << 320 << 192 << 250;
    QTest::newRow("edges over the picture") << QByteArray() << 328 << 200 << 250;
    QTest::newRow("key frames, low qp") << QByteArray(":qp=4") << 136 << 72 << 9;
    QTest::newRow("32×32 blocks, no wavefronts, no offsets, high qp")
        << QByteArray(":ctu=32:wpp=0:sao=0:weightp=0:qp=48") << 200 << 120 << 250;
  }
  void repeatsDecodeAsThePictureBeforeThem() {
    QFETCH(QByteArray, params);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, keyInterval);
    constexpr int kPictures = 24;
    const Encoded x265 = encodeHevc(width, height, kPictures, params, keyInterval, 0);
    if (x265.packets.empty()) QSKIP("libx265 is not available");
    QCOMPARE(int(x265.packets.size()), kPictures);

    HevcDecoder plain(x265.parameterSets);
    for (const QByteArray& unit : x265.packets) plain.decode(&unit);
    plain.decode(nullptr);
    QCOMPARE(plain.errors, 0);
    QCOMPARE(int(plain.pictures.size()), kPictures);

    HevcRepeatPictures repeats;
    QVERIFY(repeats.start(reinterpret_cast<const uint8_t*>(x265.parameterSets.constData()), int(x265.parameterSets.size())));
    QVERIFY(repeats.longestRun() >= 30);
    HevcDecoder withRepeats(x265.parameterSets);
    std::vector<int> expected;
    int repeatBytes = 0;
    for (int i = 0; i < kPictures; ++i) {
      std::vector<uint8_t> rewritten;
      const QByteArray& unit = x265.packets[size_t(i)];
      const QByteArray written =
          repeats.follow(reinterpret_cast<const uint8_t*>(unit.constData()), int(unit.size()), &rewritten)
              ? QByteArray(reinterpret_cast<const char*>(rewritten.data()), qsizetype(rewritten.size()))
              : unit;
      withRepeats.decode(&written);
      expected.push_back(i);
      // Some runs as long as allowed, which carry the counts round their range more than once.
      const int count = (i * 7) % 5 == 0 ? repeats.longestRun() : i % 3;
      for (int r = 0; r < count; ++r) {
        const std::vector<uint8_t> bytes = repeats.nextRepeat();
        repeatBytes = std::max(repeatBytes, int(bytes.size()));
        const QByteArray repeat(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        withRepeats.decode(&repeat);
        expected.push_back(i);
      }
    }
    withRepeats.decode(nullptr);
    QCOMPARE(withRepeats.errors, 0);
    QCOMPARE(withRepeats.pictures.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      QVERIFY2(withRepeats.pictures[k] == plain.pictures[size_t(expected[k])],
               qPrintable(QStringLiteral("picture %1 (x265's %2) differs").arg(k).arg(expected[k])));
    QVERIFY2(repeatBytes < 24 * ((height + 31) / 32), qPrintable(QString::number(repeatBytes)));
  }

  // Streams whose pictures a repeat cannot follow keep their repeats with the encoder.
  void streamsARepeatCannotFollowAreRefused_data() {
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<int>("bFrames");
    // A skipped block would take its motion from the picture before.
    QTest::newRow("temporal motion vectors") << QByteArray(":temporal-mvp=1") << 0;
    QTest::newRow("B frames") << QByteArray() << 2;
  }
  void streamsARepeatCannotFollowAreRefused() {
    QFETCH(QByteArray, params);
    QFETCH(int, bFrames);
    const Encoded x265 = encodeHevc(64, 48, 1, params, 250, bFrames);
    if (x265.parameterSets.isEmpty()) QSKIP("libx265 is not available");
    HevcRepeatPictures repeats;
    QVERIFY(!repeats.start(reinterpret_cast<const uint8_t*>(x265.parameterSets.constData()), int(x265.parameterSets.size())));
    QVERIFY(!repeats.active());
  }
};

QUILLORA_TEST_MAIN(HevcRepeatPicturesTest)
#include "test_hevc_repeat_pictures.moc"
