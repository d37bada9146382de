#include "platform/testing/test_registry.h"
#include "platform/media/h264_repeat_pictures.h"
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

// `count` pictures through x264 as the movie writer opens it (parameter sets apart), with `options`.
Encoded encode(int width, int height, int count, const char* options, int keyInterval, int bFrames, int refs) {
  Encoded out;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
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
  av_opt_set(c->priv_data, "x264-params", options, 0);
  if (refs) c->refs = refs;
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

// Decodes access units one after another; every picture that comes out, in order. `errors` counts
// what the decoder refused.
struct Decoder {
  CodecContext c;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::vector<QByteArray> pictures;
  int errors = 0;

  explicit Decoder(const QByteArray& parameterSets) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    c.reset(avcodec_alloc_context3(codec));
    c->extradata = static_cast<uint8_t*>(av_mallocz(size_t(parameterSets.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    memcpy(c->extradata, parameterSets.constData(), size_t(parameterSets.size()));
    c->extradata_size = int(parameterSets.size());
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    c->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
    c->thread_count = 1;
    avcodec_open2(c.get(), codec, nullptr);
  }
  ~Decoder() {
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

class H264RepeatPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  // Repeats written between x264's pictures: each decodes to exactly the picture it repeats, and
  // every picture x264 encoded decodes exactly as it does in x264's own stream without them
  // (the reference it predicts from is the same). Runs longer than the range of frame numbers
  // wrap them; key frames start the count again.
  void repeatsDecodeAsThePictureBeforeThem_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("keyInterval");
    // Arithmetic coding, the movie's settings (weighted prediction, rate control's picture QP).
    QTest::newRow("cabac") << QByteArray("sync-lookahead=0") << 320 << 192 << 250;
    // A slice QP this low makes skipping the less probable symbol at first.
    QTest::newRow("cabac, low qp") << QByteArray("sync-lookahead=0:qp=3") << 208 << 120 << 250;
    QTest::newRow("cabac, high qp, key frames") << QByteArray("qp=50") << 64 << 48 << 9;
    QTest::newRow("cavlc") << QByteArray("cabac=0:qp=30") << 176 << 144 << 250;
    QTest::newRow("cavlc, low qp, key frames") << QByteArray("cabac=0:qp=1:weightp=0") << 90 << 50 << 7;
  }
  void repeatsDecodeAsThePictureBeforeThem() {
    QFETCH(QByteArray, options);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, keyInterval);
    const Encoded x264 = encode(width, height, 24, options.constData(), keyInterval, 0, 0);
    if (x264.packets.empty()) QSKIP("libx264 is not available");
    QCOMPARE(int(x264.packets.size()), 24);

    Decoder plain(x264.parameterSets);
    for (const QByteArray& unit : x264.packets) plain.decode(&unit);
    plain.decode(nullptr);
    QCOMPARE(plain.errors, 0);
    QCOMPARE(int(plain.pictures.size()), 24);

    H264RepeatPictures repeats;
    QVERIFY(repeats.start(reinterpret_cast<const uint8_t*>(x264.parameterSets.constData()), int(x264.parameterSets.size())));
    Decoder withRepeats(x264.parameterSets);
    std::vector<int> expected;  // which of x264's pictures each decoded one should be
    int repeatBytes = 0;
    for (int i = 0; i < 24; ++i) {
      std::vector<uint8_t> rewritten;
      const QByteArray& unit = x264.packets[size_t(i)];
      const QByteArray written =
          repeats.follow(reinterpret_cast<const uint8_t*>(unit.constData()), int(unit.size()), &rewritten)
              ? QByteArray(reinterpret_cast<const char*>(rewritten.data()), qsizetype(rewritten.size()))
              : unit;
      withRepeats.decode(&written);
      expected.push_back(i);
      const int count = (i * 7) % 5 == 0 ? 20 : i % 3;  // some runs longer than 16 frame numbers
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
               qPrintable(QStringLiteral("picture %1 (x264's %2) differs").arg(k).arg(expected[k])));
    QVERIFY2(repeatBytes < 16 + width * height / 256 / 4, qPrintable(QString::number(repeatBytes)));
  }

  // Streams whose pictures predict from more than the one before, or are reordered, keep their
  // repeats with the encoder.
  void streamsARepeatCannotFollowAreRefused_data() {
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<int>("refs");
    QTest::newRow("two references") << 0 << 2;
    QTest::newRow("B frames") << 2 << 1;
  }
  void streamsARepeatCannotFollowAreRefused() {
    QFETCH(int, bFrames);
    QFETCH(int, refs);
    const Encoded x264 = encode(64, 48, 1, "", 250, bFrames, refs);
    if (x264.parameterSets.isEmpty()) QSKIP("libx264 is not available");
    H264RepeatPictures repeats;
    QVERIFY(!repeats.start(reinterpret_cast<const uint8_t*>(x264.parameterSets.constData()), int(x264.parameterSets.size())));
    QVERIFY(!repeats.active());
  }
};

QUILLORA_TEST_MAIN(H264RepeatPicturesTest)
#include "test_h264_repeat_pictures.moc"
