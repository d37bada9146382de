#include "platform/testing/test_registry.h"
#include "platform/media/audio_sample_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QtTest>

namespace {
MediaTime sec(double s) { return MediaTime::fromSeconds(s, MediaTime::kHostTimescale); }
}  // namespace

class MCPauseTimelineTest : public QObject {
  Q_OBJECT

 private slots:
  void retiming_data() {
    QTest::addColumn<double>("anchor");
    QTest::addColumn<double>("paused");  // negative: an invalid paused total
    QTest::addColumn<double>("stamp");
    QTest::addColumn<qint64>("written");  // at timescale 600
    QTest::newRow("no pause") << 100.0 << 0.0 << 102.5 << qint64(1500);
    QTest::newRow("one pause of 3 s") << 100.0 << 3.0 << 110.0 << qint64(4200);
    QTest::newRow("before the anchor") << 100.0 << 0.0 << 99.0 << qint64(0);
    QTest::newRow("invalid paused total") << 100.0 << -1.0 << 101.0 << qint64(600);
  }
  void retiming() {
    QFETCH(double, anchor);
    QFETCH(double, paused);
    QFETCH(double, stamp);
    QFETCH(qint64, written);
    const MediaTime pausedTotal = paused < 0 ? MediaTime::invalid() : sec(paused);
    AudioSampleBuffer buffer(std::vector<float>(2048, 0.5f), 2, 48000, sec(stamp));
    const AudioSampleBuffer out = retimedSampleBuffer(buffer, sec(anchor), pausedTotal);
    QCOMPARE(out.presentationTime().timescale(), 600);
    QCOMPARE(out.presentationTime().value(), written);
    QCOMPARE(out.timingEntries().front().duration, buffer.timingEntries().front().duration);
    QVERIFY(!out.timingEntries().front().decodeTime.isValid());
    QCOMPARE(&out.samples(), &buffer.samples());  // the samples are shared, not copied
  }

  void halfTicksRoundAwayFromZero() {
    QCOMPARE(mcRetimedTime(MediaTime(3, 1200), MediaTime::zero(), MediaTime::invalid()), MediaTime(2, 600));
    QCOMPARE(MediaTime(-3, 1200).convertScale(600), MediaTime(-2, 600));
    QCOMPARE(MediaTime(1, 1800).convertScale(600), MediaTime(0, 600));
  }

  void decodeTimesAndEmptyTimings() {
    VideoSampleBuffer frame{PixelBuffer::make(4, 4, PixelBuffer::Format::bgra),
                            {SampleTiming{MediaTime(1, 30), sec(105), sec(104.5)}}};
    const VideoSampleBuffer out = retimedSampleBuffer(frame, sec(100), sec(1));
    QCOMPARE(out.timings.front().presentationTime, MediaTime(2400, 600));
    QCOMPARE(out.timings.front().decodeTime, MediaTime(2100, 600));
    VideoSampleBuffer untimed{frame.pixels, {}};
    QVERIFY(retimedSampleBuffer(untimed, sec(100), sec(1)).timings.empty());
  }

  void pauseAndResume() {
    MCPauseTimeline t;
    QVERIFY(t.pause(sec(10)));
    QVERIFY(!t.pause(sec(11)));  // keeps the first start
    QCOMPARE(*t.pauseStartedHost(), sec(10));
    QVERIFY(t.resume(sec(13)));
    QCOMPARE(t.totalPausedHost(), sec(3));
    QVERIFY(!t.resume(sec(14)));
    QCOMPARE(t.totalPausedHost(), sec(3));
    QVERIFY(t.pause(sec(20)));
    QVERIFY(t.resume(sec(20)));  // ends the pause, adds nothing
    QCOMPARE(t.totalPausedHost(), sec(3));
    QVERIFY(!t.isPaused() && !t.pauseStartedHost());
    t.pause(sec(30));
    t.reset();
    QVERIFY(!t.isPaused());
    QCOMPARE(t.totalPausedHost(), MediaTime::zero());
  }

  // A pause pressed before the recording's time zero opens the timeline paused at it: the first
  // picture and sound the movie keeps are those after the resume. Let go before the start is
  // over, it never was; pressed between time zero and the end of the start, it holds from the
  // press; once the start is over, only the engine's own pause and resume change the timeline.
  void aPauseHeldForTheStartOpensTheTimelinePaused() {
    MCPauseTimeline timeline;
    MCStartPause held;
    held.hold(true);
    held.takeTimeZero(timeline, sec(10));
    QVERIFY(held.settle());
    QVERIFY(timeline.isPausedAt(sec(10)));  // the very first tick is not the movie's
    QVERIFY(timeline.resume(sec(14)));
    QCOMPARE(timeline.pausedHostBeforeUnpaused(sec(14)), std::optional<MediaTime>(sec(4)));  // placed at time zero
    held.hold(false);  // after the start: the engine's resume serves, this changes nothing
    QVERIFY(!timeline.isPaused());

    MCPauseTimeline untouched;
    MCStartPause withdrawn;
    withdrawn.hold(true);
    withdrawn.hold(false);
    withdrawn.takeTimeZero(untouched, sec(10));
    QVERIFY(!withdrawn.settle());
    QVERIFY(!untouched.isPausedAt(sec(10)));
    withdrawn.hold(true);  // after the start: nothing
    QVERIFY(!untouched.isPaused());

    MCPauseTimeline late;
    MCStartPause pressedLate;
    pressedLate.takeTimeZero(late, sec(10));
    pressedLate.hold(true);  // while the streams come up: from the press on
    QVERIFY(pressedLate.settle());
    QVERIFY(!late.isPausedAt(sec(10)));
    QVERIFY(late.isPaused());
  }

  // At a tick rate a pause lasts whole ticks: the capture clock's frames on either side of it
  // follow each other one tick apart on the file's clock, and the sound resumes exactly where
  // the picture does.
  void aPauseAtATickRateKeepsThePictureOnItsTicks_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<double>("pauseAt");  // seconds after the first tick
    QTest::addColumn<double>("resumeAt");
    QTest::newRow("30 fps, 2 s and a quarter tick") << 30 << 2.01 << 4.0183;
    QTest::newRow("30 fps, just past a whole tick") << 30 << 1.0 << 1.0 + 1.0 / 30 + 1e-6;
    QTest::newRow("60 fps, 1.5 s") << 60 << 0.7071 << 2.2071;
    QTest::newRow("24 fps, under a tick") << 24 << 3.003 << 3.013;
  }
  void aPauseAtATickRateKeepsThePictureOnItsTicks() {
    QFETCH(int, fps);
    QFETCH(double, pauseAt);
    QFETCH(double, resumeAt);
    const int64_t tickNs = 1'000'000'000 / fps;  // as the capture clock steps
    const MediaTime first = sec(1000);
    MCPauseTimeline timeline;
    timeline.reset(fps);
    timeline.pause(first + sec(pauseAt));
    timeline.resume(first + sec(resumeAt));
    QCOMPARE(timeline.totalPausedHost().convertScale(MediaTime::kHostTimescale).value() % tickNs, 0);
    std::vector<int64_t> placed;
    for (int64_t k = 0; k < int64_t(resumeAt + 1) * fps; ++k) {
      const MediaTime at = first + MediaTime(k * tickNs, MediaTime::kHostTimescale);
      if (const auto paused = timeline.pausedHostBeforeUnpaused(at))
        placed.push_back(mcRetimedTime(at, first, *paused).value());
    }
    for (size_t i = 0; i < placed.size(); ++i)
      QVERIFY2(placed[i] == int64_t(i) * 600 / fps,
               qPrintable(QStringLiteral("frame %1 at %2/600").arg(i).arg(placed[i])));
    // Sound from within the pause to past its end starts on the file's clock where it began.
    const size_t frames = size_t((resumeAt - pauseAt + 0.1) * 48000);
    const AudioSampleBuffer sound(std::vector<float>(frames * 2, 0.5f), 2, 48000, first + sec(pauseAt + 0.001));
    const auto kept = mcSoundOutsidePauses(sound, timeline);
    QVERIFY(kept);
    const MediaTime soundAt = kept->buffer.presentationTime() - first - kept->pausedBefore;
    QVERIFY2(std::abs(soundAt.seconds() - pauseAt) < 1.0 / 48000, qPrintable(QString::number(soundAt.seconds())));
  }

  // The ticks a pause lasts are counted in the capture clock's own steps (1e9 / fps whole
  // nanoseconds, a hair short of the rate's exact tick where it does not divide a second), so
  // they match the frames the pause drops however close before a tick it begins: 2 s at 30 fps
  // is 60 steps and 20 ns, and a pause from 1 ns before a tick drops 61 frames. Counted in exact
  // ticks it would last 60, and the first frame after it would land one tick late.
  void aPauseLastsTheClockTicksItDrops_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("leadNs");    // how long before a tick the pause begins
    QTest::addColumn<qint64>("lengthNs");  // resume minus pause
    QTest::addColumn<qint64>("ticks");     // steps of the clock it lasts
    struct Rate {
      int fps;
      qint64 twoSeconds, twoSecondsAndANs, tenMinutes;  // in steps of the clock
    };
    for (const Rate& r : {Rate{24, 49, 49, 14401}, Rate{25, 50, 51, 15000}, Rate{30, 61, 61, 18001},
                          Rate{50, 100, 101, 30000}, Rate{60, 121, 121, 36001}}) {
      const qint64 step = 1'000'000'000 / r.fps;
      const QByteArray fps = QByteArray::number(r.fps);
      QTest::addRow("%s fps, 2 s", fps.data()) << r.fps << qint64(1) << qint64(2'000'000'000) << r.twoSeconds;
      QTest::addRow("%s fps, 2 s - 1 ns", fps.data()) << r.fps << qint64(1) << qint64(1'999'999'999) << r.twoSeconds;
      QTest::addRow("%s fps, 2 s + 1 ns", fps.data())
          << r.fps << qint64(1) << qint64(2'000'000'001) << r.twoSecondsAndANs;
      QTest::addRow("%s fps, 60 steps", fps.data()) << r.fps << qint64(1) << 60 * step << qint64(60);
      QTest::addRow("%s fps, 60 steps + 1 ns", fps.data()) << r.fps << qint64(1) << 60 * step + 1 << qint64(61);
      QTest::addRow("%s fps, 1 ns from a tick", fps.data()) << r.fps << qint64(0) << qint64(1) << qint64(1);
      QTest::addRow("%s fps, under a step between ticks", fps.data()) << r.fps << step / 2 << step - 1 << qint64(1);
      QTest::addRow("%s fps, 10 min", fps.data())
          << r.fps << qint64(5000) << qint64(600'000'000'000) << r.tenMinutes;
    }
  }
  void aPauseLastsTheClockTicksItDrops() {
    QFETCH(int, fps);
    QFETCH(qint64, leadNs);
    QFETCH(qint64, lengthNs);
    QFETCH(qint64, ticks);
    const int64_t step = 1'000'000'000 / fps;
    const auto ns = [](int64_t v) { return MediaTime(v, MediaTime::kHostTimescale); };
    const MediaTime first = sec(1000);
    constexpr int64_t pausedTick = 5;
    const MediaTime pausedAt = first + ns(pausedTick * step - leadNs);
    MCPauseTimeline timeline;
    timeline.reset(fps);
    timeline.pause(pausedAt);
    timeline.resume(pausedAt + ns(lengthNs));
    int64_t kept = 0;
    for (int64_t k = 0; k < pausedTick + ticks + 3; ++k) {
      const MediaTime at = first + ns(k * step);
      const auto paused = timeline.pausedHostBeforeUnpaused(at);
      if (!paused) continue;
      const int64_t placed = mcRetimedTime(at, first, *paused).value();
      QVERIFY2(placed == kept * 600 / fps, qPrintable(QStringLiteral("tick %1 (frame %2) at %3/600, want %4/600")
                                                          .arg(k).arg(kept).arg(placed).arg(kept * 600 / fps)));
      ++kept;
    }
    QCOMPARE(kept, pausedTick + 3);
    QCOMPARE(timeline.totalPausedHost().convertScale(MediaTime::kHostTimescale).value(), ticks * step);
  }

  // Sound handed over in long bursts straddles a pause's edges: what was captured outside the
  // pause stays, and lands on the file's clock right where the pause was cut out.
  void soundStraddlingAPauseKeepsWhatLiesOutsideIt_data() {
    QTest::addColumn<double>("stamp");     // the buffer's start; it lasts 0.08 s (3840 frames)
    QTest::addColumn<bool>("inProgress");  // the pause from 10 s is still on (else it ended at 12 s)
    QTest::addColumn<qint64>("frames");    // kept, 0: none
    QTest::addColumn<double>("placed");    // where the kept part starts on the file's clock
    QTest::newRow("before the pause") << 9.5 << false << qint64(3840) << 9.5;
    QTest::newRow("across the pause's start") << 9.95 << false << qint64(2400) << 9.95;
    QTest::newRow("within the pause") << 11.0 << false << qint64(0) << 0.0;
    QTest::newRow("across the resume") << 11.97 << false << qint64(2400) << 10.0;
    QTest::newRow("after the resume") << 12.5 << false << qint64(3840) << 10.5;
    QTest::newRow("across the start of a pause still on") << 9.95 << true << qint64(2400) << 9.95;
    QTest::newRow("within a pause still on") << 10.5 << true << qint64(0) << 0.0;
  }
  void soundStraddlingAPauseKeepsWhatLiesOutsideIt() {
    QFETCH(double, stamp);
    QFETCH(bool, inProgress);
    QFETCH(qint64, frames);
    QFETCH(double, placed);
    MCPauseTimeline timeline;
    timeline.pause(sec(10));
    if (!inProgress) timeline.resume(sec(12));
    std::vector<float> samples(3840 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i / 2);  // each frame holds its own index
    const AudioSampleBuffer buffer(std::move(samples), 2, 48000, sec(stamp));
    const auto kept = mcSoundOutsidePauses(buffer, timeline);
    QCOMPARE(kept ? kept->buffer.frameCount() : 0, frames);
    if (!kept) return;
    const AudioSampleBuffer onFile = retimedSampleBuffer(kept->buffer, MediaTime::zero(), kept->pausedBefore);
    QCOMPARE(onFile.presentationTime(), MediaTime::fromSeconds(placed, 600));
    // The frames kept are the ones captured outside the pause, not merely as many.
    const float first = stamp < 10 ? 0.0f : float(3840 - frames);
    QCOMPARE(kept->buffer.samples().front(), first);
  }

  // A pause begins at the end of the tick it was pressed in, whose picture the movie keeps: the
  // sound of that tick after the press keeps its place beside the picture but is silent, also
  // when the resume comes before the pause began.
  void soundAfterThePressIsSilent_data() {
    QTest::addColumn<double>("stamp");    // the buffer's start; it lasts 0.08 s (3840 frames)
    QTest::addColumn<double>("resume");   // 0: the pause from 10 s (pressed at 9.96 s) is still on
    QTest::addColumn<qint64>("frames");   // kept
    QTest::addColumn<qint64>("silentFrom");
    QTest::addColumn<qint64>("silentTo");  // equal: nothing silent
    QTest::newRow("before the press") << 9.8 << 0.0 << qint64(3840) << qint64(0) << qint64(0);
    QTest::newRow("across the press, pause on") << 9.93 << 0.0 << qint64(3360) << qint64(1440) << qint64(3360);
    QTest::newRow("across the press, resumed") << 9.93 << 12.0 << qint64(3360) << qint64(1440) << qint64(3360);
    QTest::newRow("resumed before the pause began") << 9.93 << 9.98 << qint64(3840) << qint64(1440) << qint64(2400);
    QTest::newRow("after the resume") << 12.5 << 12.0 << qint64(3840) << qint64(0) << qint64(0);
  }
  void soundAfterThePressIsSilent() {
    QFETCH(double, stamp);
    QFETCH(double, resume);
    QFETCH(qint64, frames);
    QFETCH(qint64, silentFrom);
    QFETCH(qint64, silentTo);
    MCPauseTimeline timeline;
    timeline.reset(30);
    QVERIFY(timeline.pause(sec(10), sec(9.96)));
    if (resume > 0) QVERIFY(timeline.resume(sec(resume)));
    std::vector<float> samples(3840 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i / 2 + 1);
    const auto kept = mcSoundOutsidePauses(AudioSampleBuffer(std::move(samples), 2, 48000, sec(stamp)), timeline);
    QVERIFY(kept);
    QCOMPARE(kept->buffer.frameCount(), frames);
    const std::vector<float>& out = kept->buffer.samples();
    qint64 firstSilent = -1;
    qint64 lastSilent = -1;
    for (qint64 f = 0; f < frames; ++f) {
      const bool silent = out[size_t(f * 2)] == 0.0f && out[size_t(f * 2 + 1)] == 0.0f;
      if (!silent) {
        QCOMPARE(out[size_t(f * 2)], float(f + 1));  // the rest is the sound as it was captured
        continue;
      }
      if (firstSilent < 0) firstSilent = f;
      lastSilent = f;
    }
    QCOMPARE(firstSilent < 0 ? 0 : firstSilent, silentFrom);
    QCOMPARE(lastSilent + 1, silentTo);
  }
};

QUILLORA_TEST_MAIN(MCPauseTimelineTest)
#include "test_mc_pause_timeline.moc"
