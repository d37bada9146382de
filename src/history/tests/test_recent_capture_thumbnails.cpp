#include "platform/testing/test_registry.h"
#include "history/recent_capture_thumbnails.h"
#include "platform/testing/log_capture.h"
#include "fixtures/media_fixtures.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Dark pixels' extent along the middle row and the middle column.
QSize darkExtent(const QImage& image) {
  int wide = 0, tall = 0;
  for (int x = 0; x < image.width(); ++x) wide += qGray(image.pixel(x, image.height() / 2)) < 128;
  for (int y = 0; y < image.height(); ++y) tall += qGray(image.pixel(image.width() / 2, y)) < 128;
  return {wide, tall};
}

int middleGrey(const QImage& image) { return qGray(image.pixel(image.width() / 2, image.height() / 2)); }

}  // namespace

class RecentCaptureThumbnailsTest : public QObject {
  Q_OBJECT
 private slots:
  void aWideScreenshotKeepsItsProportions() {
    QTemporaryDir dir;
    QImage shot(1920, 1080, QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
      QPainter p(&shot);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(Qt::black);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(960, 540), 400, 400);
    }
    const QString path = dir.filePath("Screenshot.png");
    QVERIFY(shot.save(path));
    const auto thumbnail = RecentCaptureThumbnails::makeThumbnail(path, true);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->size(), QSize(104, 104));
    const QSize extent = darkExtent(*thumbnail);
    // 400 px of 1080 → about 77 px across, the same both ways: the circle is still round.
    QVERIFY2(qAbs(extent.width() - extent.height()) <= 2, qPrintable(QStringLiteral("%1×%2").arg(extent.width()).arg(extent.height())));
    QVERIFY(qAbs(extent.height() - 77) <= 3);
  }

  // Files written with a colour table (a two-colour picture saved by an image tool is a 1-bit
  // palette PNG, a GIF-like one 8-bit) show their own colours, not the scaled bits of the table.
  void aPictureWithAColourTableShowsItsColours_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("1-bit palette") << int(QImage::Format_Mono);
    QTest::newRow("8-bit palette") << int(QImage::Format_Indexed8);
  }
  void aPictureWithAColourTableShowsItsColours() {
    QFETCH(int, format);
    QTemporaryDir dir;
    QImage shot(640, 400, QImage::Format(format));
    shot.setColorTable({qRgb(48, 112, 192), qRgb(192, 112, 48)});
    shot.fill(0);
    const QString path = dir.filePath("Screenshot.png");
    QVERIFY(shot.save(path));
    const auto thumbnail = RecentCaptureThumbnails::makeThumbnail(path, true);
    QVERIFY(thumbnail);
    for (const QPoint at : {QPoint(2, 2), QPoint(52, 52), QPoint(101, 101)}) {
      const QColor c = thumbnail->pixelColor(at);
      QVERIFY2(qAbs(c.red() - 48) <= 2 && qAbs(c.green() - 112) <= 2 && qAbs(c.blue() - 192) <= 2,
               qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(at.x()).arg(at.y())));
    }
  }

  void aMovieGivesItsFrameAtHalfASecondUpright() {
    QTemporaryDir dir;
    const QString movie = dir.filePath("Recording.mp4");
    QVERIFY(MediaFixtures::writeNumberedMovie(movie, 3));
    auto thumbnail = RecentCaptureThumbnails::makeThumbnail(movie, false);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->size(), QSize(104, 78));  // 320×240 fitted inside the square
    // Frame 5 (luma 100 ≈ grey 98); its neighbours are 74 and 121.
    QVERIFY2(qAbs(middleGrey(*thumbnail) - 98) <= 8, qPrintable(QString::number(middleGrey(*thumbnail))));

    // Shorter than half a second: the frame at 0.05 s (frame 1, grey ≈ 5).
    const QString shortMovie = dir.filePath("Short.mp4");
    QVERIFY(MediaFixtures::writeNumberedMovie(shortMovie, 0.3));
    thumbnail = RecentCaptureThumbnails::makeThumbnail(shortMovie, false);
    QVERIFY(thumbnail);
    QVERIFY2(middleGrey(*thumbnail) < 40, qPrintable(QString::number(middleGrey(*thumbnail))));

    // A phone-style movie stored sideways with a display matrix comes out upright.
    const QString turned = dir.filePath("Turned.mp4");
    QVERIFY(MediaFixtures::writeTurnedMovie(turned, 1));
    thumbnail = RecentCaptureThumbnails::makeThumbnail(turned, false);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->size(), QSize(78, 104));
  }

  void filesWithoutAPictureGiveNoneQuietly() {
    QTemporaryDir dir;
    const QString audio = dir.filePath("Voice.m4a");
    QVERIFY(MediaFixtures::writeToneAudio(audio, 1));
    const QString corrupt = dir.filePath("Broken.png");
    QFile f(corrupt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x13'));
    f.close();
    LogCapture log;
    QVERIFY(!RecentCaptureThumbnails::makeThumbnail(audio, false));
    QVERIFY(!RecentCaptureThumbnails::makeThumbnail(corrupt, true));
    QVERIFY(!RecentCaptureThumbnails::makeThumbnail(corrupt, false));
    QVERIFY(!RecentCaptureThumbnails::makeThumbnail(dir.filePath("missing.mp4"), false));
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(RecentCaptureThumbnailStyle::forKind(CaptureHistoryItem::Kind::recording).placeholderSystemImage, "film");
  }

  void theLoaderKeepsResultsByRowAndDropsLateOnes() {
    QTemporaryDir dir;
    QImage red(300, 200, QImage::Format_RGB32), blue(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const QString redPath = dir.filePath("red.png"), bluePath = dir.filePath("blue.png");
    QVERIFY(red.save(redPath) && blue.save(bluePath));

    RecentCaptureThumbnailLoader loader;
    QSignalSpy ready(&loader, &RecentCaptureThumbnailLoader::thumbnailReady);
    loader.request("log:A", redPath, true);
    QCOMPARE(loader.state("log:A"), RecentCaptureThumbnailLoader::State::loading);
    loader.request("log:A", redPath, true);  // on screen again while running: no second job
    // The file changed under the row: the running job's result must not land.
    loader.invalidate("log:A");
    loader.request("log:A", bluePath, true);
    QTRY_COMPARE(loader.state("log:A"), RecentCaptureThumbnailLoader::State::ready);
    QVERIFY(loader.waitForIdle(5000));
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(loader.image("log:A").pixelColor(52, 52), QColor(Qt::blue));

    loader.request("log:B", dir.filePath("gone.png"), true);
    QTRY_COMPARE(loader.state("log:B"), RecentCaptureThumbnailLoader::State::failed);
    QVERIFY(loader.image("log:B").isNull());
  }
};

QUILLORA_TEST_MAIN(RecentCaptureThumbnailsTest)
#include "test_recent_capture_thumbnails.moc"
