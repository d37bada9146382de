#include "platform/testing/test_registry.h"
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QTest>

namespace {

// Captures that wait until the test answers them.
struct ScriptedDisplayCaptures {
  QList<quint32> asked;
  QList<DisplayPickerSCKThumbnailCapture::Completion> pending;
  DisplayPickerThumbnailLoader::Capturer capturer() {
    return [this](quint32 id, DisplayPickerSCKThumbnailCapture::Completion done) {
      asked << id;
      pending << std::move(done);
    };
  }
  void answer(std::optional<QImage> image) {
    QVERIFY(!pending.isEmpty());
    auto done = pending.takeFirst();
    done(std::move(image));
  }
};

QImage displayPicture(QColor colour) {
  QImage image(192, 108, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace

class DisplayPickerThumbnailLoaderTest : public QObject {
  Q_OBJECT
 private slots:
  void capturesRunOneAtATimeAndRepeatedRequestsAreIgnored() {
    TestScheduler scheduler;
    ScriptedDisplayCaptures captures;
    DisplayPickerThumbnailLoader loader(captures.capturer(), scheduler);
    LogCapture log;
    loader.request(1);
    loader.request(2);
    loader.request(1);
    loader.request(2);
    QCOMPARE(captures.asked, (QList<quint32>{1}));
    QVERIFY(loader.isLoading(1));
    QVERIFY(loader.isLoading(2));
    captures.answer(displayPicture(Qt::red));
    QVERIFY(log.hasLine(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail ok display=1")));
    QCOMPARE(loader.thumbnail(1)->size(), QSize(192, 108));
    QVERIFY(!loader.isLoading(1));
    QCOMPARE(captures.asked, (QList<quint32>{1, 2}));
    loader.request(1);  // already pictured
    captures.answer(displayPicture(Qt::green));
    QCOMPARE(captures.asked, (QList<quint32>{1, 2}));
    QVERIFY(!loader.isProcessing());
  }

  void aFailureIsRetriedOnceAheadOfTheQueueThenMarkedFailed() {
    TestScheduler scheduler;
    ScriptedDisplayCaptures captures;
    DisplayPickerThumbnailLoader loader(captures.capturer(), scheduler);
    LogCapture log;
    loader.request(1);
    loader.request(2);
    loader.request(3);
    captures.answer(std::nullopt);  // 1 fails
    QVERIFY(log.hasLine(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail retry scheduled display=1")));
    captures.answer(displayPicture(Qt::blue));  // 2
    scheduler.advance(300);                     // the retry of 1 jumps ahead of 3
    QCOMPARE(loader.pendingQueue().first().displayID, 1u);
    QVERIFY(loader.pendingQueue().first().isRetry);
    captures.answer(displayPicture(Qt::blue));  // 3, already under way
    QCOMPARE(captures.asked, (QList<quint32>{1, 2, 3, 1}));
    captures.answer(std::nullopt);
    QVERIFY(loader.failedDisplayIDs().contains(1));
    QVERIFY(!loader.isLoading(1));
    QVERIFY(log.contains(QStringLiteral("DisplayPickerThumbnailLoader: thumbnail failed display=1 permission=")));
    loader.request(1);  // a failed display gets a fresh attempt
    QCOMPARE(captures.asked.size(), 5);
  }

  void aCaptureThatNeverAnswersCountsAsFailedAfterFiveSeconds() {
    TestScheduler scheduler;
    ScriptedDisplayCaptures captures;
    DisplayPickerThumbnailLoader loader(captures.capturer(), scheduler);
    loader.request(1);
    loader.request(2);
    scheduler.advance(4999);
    QCOMPARE(captures.asked, (QList<quint32>{1}));
    scheduler.advance(1);
    QCOMPARE(captures.asked, (QList<quint32>{1, 2}));  // the queue moved on
    captures.answer(displayPicture(Qt::red));            // the late answer for 1 is dropped
    QVERIFY(!loader.thumbnail(1));
    QVERIFY(loader.isProcessing());
    captures.answer(displayPicture(Qt::green));          // 2
    QVERIFY(loader.thumbnail(2));
    scheduler.advance(300);                              // 1's retry
    QCOMPARE(captures.asked.last(), 1u);
  }

  void aRefreshKeepsThePreviousPictureUntilTheNewOneArrives() {
    TestScheduler scheduler;
    ScriptedDisplayCaptures captures;
    DisplayPickerThumbnailLoader loader(captures.capturer(), scheduler);
    loader.request(1);
    captures.answer(displayPicture(Qt::red));
    loader.refresh({1});
    QCOMPARE(loader.thumbnail(1)->pixelColor(5, 5), QColor(Qt::red));  // stale
    QVERIFY(!loader.isLoading(1));
    captures.answer(std::nullopt);
    scheduler.advance(300);
    captures.answer(std::nullopt);  // the recapture and its retry failed: the stale picture stays
    QCOMPARE(loader.thumbnail(1)->pixelColor(5, 5), QColor(Qt::red));
    loader.refresh({1});
    captures.answer(displayPicture(Qt::green));
    QCOMPARE(loader.thumbnail(1)->pixelColor(5, 5), QColor(Qt::green));
  }
};

QUILLORA_TEST_MAIN(DisplayPickerThumbnailLoaderTest)
#include "test_display_picker_thumbnail_loader.moc"
