#include "platform/testing/test_registry.h"
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/picker_desktop_still.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QPainter>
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

  // A display added, removed or moved while the picker is open is cut from where the picture shows
  // it, not where it is now, and a display the picture does not cover has no thumbnail.
  void aStillIsCutByTheLayoutItWasTakenUnder() {
    QImage desktop(200, 100, QImage::Format_RGB32);
    desktop.fill(Qt::red);
    QPainter(&desktop).fillRect(QRect(100, 0, 100, 100), Qt::blue);
    // The displays the X server has now, laid out otherwise when the picture was taken.
    const std::vector<RandrMonitor> now = RandrMonitors::current();
    const quint32 moved = now.empty() ? 1 : now.front().displayID;
    const quint32 added = now.size() > 1 ? now[1].displayID : moved + 1;
    auto still = std::make_shared<PickerDesktopStill>(
        [desktop](int, const auto&) -> std::optional<StillPicture> { return StillPicture{desktop, std::nullopt}; },
        [moved] { return std::vector<RandrMonitor>{{moved, QStringLiteral("Side"), QRect(100, 0, 100, 100), false}}; });
    std::optional<std::optional<QImage>> movedCut, addedCut;
    DisplayPickerSCKThumbnailCapture::cutFromStill(still, moved, [&](std::optional<QImage> image) { movedCut = image; });
    DisplayPickerSCKThumbnailCapture::cutFromStill(still, added, [&](std::optional<QImage> image) { addedCut = image; });
    QTRY_VERIFY_WITH_TIMEOUT(movedCut && addedCut, 5000);
    QVERIFY(movedCut->has_value());
    QCOMPARE((*movedCut)->size(), QSize(100, 100));
    QCOMPARE((*movedCut)->pixelColor(50, 50), QColor(Qt::blue));
    QVERIFY(!addedCut->has_value());
  }
};

QUILLORA_TEST_MAIN(DisplayPickerThumbnailLoaderTest)
#include "test_display_picker_thumbnail_loader.moc"
