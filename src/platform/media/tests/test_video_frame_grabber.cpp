#include "platform/testing/test_registry.h"
#include "platform/media/video_frame_grabber.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class VideoFrameGrabberTest : public QObject {
  Q_OBJECT

 private slots:
  // Widths the scaler's fast vector path does not divide evenly: it stored past the picture's end
  // (and corrupted the heap) for some and left the last pixels unset for others. Every frame must
  // come back whole, at its own size, to its last pixel.
  void framesOfAnyWidthComeBackWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("600x400") << QSize(600, 400);
    QTest::newRow("602x426") << QSize(602, 426);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("640x360") << QSize(640, 360);
  }
  void framesOfAnyWidthComeBackWhole() {
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.mp4"));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("color=c=0x00c800:s=%1x%2:d=1:r=10").arg(size.width()).arg(size.height()),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  path});
    QVERIFY(ffmpeg.waitForFinished(30000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    for (int round = 0; round < 5; ++round) {
      const auto frame = VideoFrameGrabber::frame(path, {0.5}, QSize(4096, 4096));
      QVERIFY(frame);
      QCOMPARE(frame->size, size);
      QCOMPARE(frame->pixels.size(), qsizetype(size.width()) * size.height() * 4);
      const auto* last = reinterpret_cast<const uchar*>(frame->pixels.constData()) + frame->pixels.size() - 4;
      QVERIFY2(last[1] > 150 && last[0] < 60 && last[2] < 60 && last[3] == 0xff,  // green, opaque
               qPrintable(QStringLiteral("%1 %2 %3 %4").arg(last[0]).arg(last[1]).arg(last[2]).arg(last[3])));
    }
  }
};

QUILLORA_TEST_MAIN(VideoFrameGrabberTest)
#include "test_video_frame_grabber.moc"
