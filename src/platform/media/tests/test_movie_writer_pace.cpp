#include "platform/testing/test_registry.h"
#include "platform/media/encoder_pace.h"

#include <QtTest>
#include <chrono>

namespace {
using Clock = EncoderPace::Clock;
constexpr double kBound = 0.25;
constexpr int kQueue = 32;

Clock::time_point at(double seconds) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// An encoder that took `seconds` for each of `count` pictures, from `*now` on.
void encode(EncoderPace& pace, double* now, int count, double seconds) {
  for (int i = 0; i < count; ++i) {
    pace.began(at(*now));
    *now += seconds;
    pace.took(seconds);
  }
}
}  // namespace

class MovieWriterPaceTest : public QObject {
  Q_OBJECT

 private slots:
  // One call that stalls (a busy spell, a page fault) says nothing of the encoder's pace: the
  // pictures of the ticks during it and after it still find room, rather than being dropped for
  // as long as the stall lasted and the queue took to drain.
  void oneSlowCallKeepsTheQueueOpen() {
    EncoderPace pace;
    pace.reset(kBound, 1.0 / 60);
    double now = 0;
    encode(pace, &now, 60, 0.02);
    const int steady = pace.capacity(kQueue, at(now));
    QCOMPARE(steady, int(kBound / 0.02));
    pace.began(at(now));
    QVERIFY2(pace.capacity(kQueue, at(now + 0.3)) >= steady - 1,
             qPrintable(QStringLiteral("during the stall: %1 of %2").arg(pace.capacity(kQueue, at(now + 0.3))).arg(steady)));
    now += 0.37;
    pace.took(0.37);
    QVERIFY2(pace.capacity(kQueue, at(now)) >= steady - 1,
             qPrintable(QStringLiteral("after the stall: %1 of %2").arg(pace.capacity(kQueue, at(now))).arg(steady)));
  }

  // An encoder that has become slower for good is followed within a few pictures, and its first
  // picture taking long (a cold start on a busy machine) closes the queue at once.
  void aSlowerEncoderShrinksTheQueue() {
    EncoderPace pace;
    pace.reset(kBound, 1.0 / 60);
    double now = 0;
    pace.began(at(now));
    QCOMPARE(pace.capacity(kQueue, at(now + 2.0)), 1);
    now += 2.0;
    pace.took(2.0);
    encode(pace, &now, 60, 0.02);
    QCOMPARE(pace.capacity(kQueue, at(now)), int(kBound / 0.02));
    encode(pace, &now, 6, 0.1);
    QVERIFY2(pace.capacity(kQueue, at(now)) <= int(kBound / 0.1), qPrintable(QString::number(pace.capacity(kQueue, at(now)))));
  }

  void anUnboundedQueueKeepsItsCapacity() {
    EncoderPace pace;
    pace.reset(0, 1.0 / 60);
    pace.began(at(0));
    QCOMPARE(pace.capacity(kQueue, at(5)), kQueue);
  }
};

QUILLORA_TEST_MAIN(MovieWriterPaceTest)
#include "test_movie_writer_pace.moc"
