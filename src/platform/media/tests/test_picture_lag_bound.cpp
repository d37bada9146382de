#include "platform/testing/test_registry.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/tests/fixtures/movie_finish.h"
#include "platform/media/tests/fixtures/picture_movie.h"
#include "platform/testing/media_tools.h"

#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <optional>
#include <thread>

namespace {

struct Waiting {
  MediaTime time;
};

MediaTime ms(int value) { return MediaTime(value, 1000); }

std::deque<Waiting> waitingAt(const QList<int>& times) {
  std::deque<Waiting> waiting;
  for (int t : times) waiting.push_back({ms(t)});
  return waiting;
}

// A solid picture whose colour tells it from the others; pictures of one id are one picture.
PixelBuffer solid(uint32_t colour, int width, int height) {
  auto memory = std::make_shared<std::vector<uint32_t>>(size_t(width) * height, colour);
  return PixelBuffer::wrapBGRA(reinterpret_cast<uint8_t*>(memory->data()), width, height, width * 4, memory);
}

}  // namespace

class PictureLagBoundTest : public QObject {
  Q_OBJECT

 private slots:
  // Which waiting pictures fall out of the bound: those older than it against the newest picture,
  // oldest first; every one but the last when the encoder's own pictures already lag that much;
  // never the last one waiting, however old, which is what the screen shows.
  void whatFallsOutOfTheBound_data() {
    QTest::addColumn<QList<int>>("waiting");  // ms
    QTest::addColumn<int>("newest");          // ms; -1: none handed over yet
    QTest::addColumn<int>("held");            // ms; -1: the encoder holds none
    QTest::addColumn<int>("stale");
    const int bound = int(kMovieMaxLagPts * 1000 / 600);
    QTest::newRow("all within it") << QList<int>{0, 100, 200, 300, 400} << 400 << -1 << 0;
    QTest::newRow("older ones go first") << QList<int>{0, 100, bound - 1, bound, bound + 300} << 2 * bound << -1 << 3;
    QTest::newRow("one exactly at the bound stays") << QList<int>{bound, bound + 10} << 2 * bound << -1 << 0;
    QTest::newRow("the last stays however old") << QList<int>{0, 10} << 60000 << -1 << 1;
    QTest::newRow("a lone picture stays") << QList<int>{0} << 60000 << -1 << 0;
    QTest::newRow("the encoder within it") << QList<int>{900, 950, 1000} << 1000 << 1000 - bound << 0;
    QTest::newRow("the encoder lags by itself") << QList<int>{900, 950, 1000} << 1000 << 999 - bound << 2;
    QTest::newRow("nothing handed over yet") << QList<int>{0, 100} << -1 << -1 << 0;
  }
  void whatFallsOutOfTheBound() {
    QFETCH(QList<int>, waiting);
    QFETCH(int, newest);
    QFETCH(int, held);
    QFETCH(int, stale);
    const std::optional<MediaTime> heldSince = held < 0 ? std::nullopt : std::optional<MediaTime>(ms(held));
    QCOMPARE(int(picturesPastLagBound(waitingAt(waiting), newest < 0 ? MediaTime() : ms(newest), movieMaxLag(), heldSince)),
             stale);
  }

  // A live input fed far faster than any encoder keeps up (the ticks of seconds handed over at
  // once): it takes every picture at once, lets go of what falls out of the bound, and accounts
  // for each picture, in the movie or counted. Its last picture is always in the movie. A still
  // screen's repeats push nothing out (they cost the encoder next to nothing, and a live one's
  // never pile up): every tick of one is in the movie.
  void aLiveInputTakesEveryPictureAndAccountsForIt_data() {
    QTest::addColumn<bool>("moving");
    QTest::newRow("moving") << true;
    QTest::newRow("still") << false;
  }
  void aLiveInputTakesEveryPictureAndAccountsForIt() {
    QFETCH(bool, moving);
    constexpr int width = 640, height = 360, fps = 60, ticks = 4 * fps;
    QTemporaryDir dir;
    auto [writer, video, error] = startedPictureMovie(dir, width, height, fps, false, VideoCodec::h264, 0, true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const PixelBuffer still = solid(0xff3070c0u, width, height);
    for (int tick = 0; tick < ticks; ++tick) {
      // Handed over faster than real time, a still screen's repeats meet the queue's memory bound.
      for (int wait = 0; !moving && !video->isReadyForMoreMediaData() && wait < 10000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      QVERIFY2(video->isReadyForMoreMediaData(), qPrintable(QStringLiteral("not ready at tick %1").arg(tick)));
      const PixelBuffer picture = moving ? solid(0xff000000u | uint32_t(tick * 0x010305), width, height) : still;
      QVERIFY2(video->appendPixelBuffer(picture, MediaTime(tick * 10LL, 600)),
               qPrintable(QStringLiteral("tick %1 refused").arg(tick)));
    }
    video->markAsFinished();
    QVERIFY(finishedWithin(*writer, std::chrono::seconds(120)));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const MediaTools::FrameCount frames = MediaTools::countFrames(writer->path());
    QVERIFY2(frames.ok && frames.errors.isEmpty() && frames.frames.size() == 1, qPrintable(frames.errors));
    const int64_t dropped = video->droppedPictures();
    QCOMPARE(frames.frames.first() + dropped, int64_t(ticks));
    if (!moving) QCOMPARE(dropped, int64_t(0));
    const QList<double> lastStarts = MediaTools::lastPacketStarts(writer->path(), &error);
    QVERIFY2(lastStarts.size() == 1, qPrintable(error));
    QVERIFY2(std::abs(lastStarts.first() - double(ticks - 1) / fps) < 1e-3, qPrintable(QString::number(lastStarts.first())));
  }
};

QUILLORA_TEST_MAIN(PictureLagBoundTest)
#include "test_picture_lag_bound.moc"
