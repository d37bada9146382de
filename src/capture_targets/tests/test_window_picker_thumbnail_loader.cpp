// The thumbnail queue over a scripted capturer: one capture at a time, one retry 0.3 s later (on
// a test clock), stale pictures while recapturing, and generations that drop late results.
#include "platform/testing/test_registry.h"
#include "capture_targets/window_picker_thumbnail_loader.h"
#include "platform/testing/test_scheduler.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>

namespace {

QImage picture(int width, int height, QColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Captures answer from `images` (missing: a failure); a window in `gated` waits for release().
struct ScriptedCapturer {
  QMutex lock;
  QHash<quint32, QImage> images;
  QSet<quint32> gated;
  QSemaphore gate;
  QList<QPair<quint32, int>> calls;  // window, max pixels
  QAtomicInt running = 0;
  int maxRunning = 0;

  WindowPickerThumbnailLoader::Capturer make() {
    WindowPickerThumbnailLoader::Capturer c;
    c.still = [this](quint32 id, int maxPixels) -> std::optional<QImage> {
      const int now = ++running;
      bool wait;
      std::optional<QImage> answer;
      {
        QMutexLocker l(&lock);
        maxRunning = qMax(maxRunning, now);
        calls << qMakePair(id, maxPixels);
        wait = gated.contains(id);
        if (images.contains(id)) answer = images.value(id);
      }
      if (wait) gate.acquire();
      --running;
      return answer;
    };
    c.ownWindow = [](quint32) { return std::optional<QImage>(); };
    return c;
  }
  int callCount() {
    QMutexLocker l(&lock);
    return int(calls.size());
  }
};

}  // namespace

class WindowPickerThumbnailLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void capturesOneAtATimeAndKeepsTheQueueUnique() {
    ScriptedCapturer capturer;
    TestScheduler scheduler;
    for (quint32 id : {1u, 2u, 3u}) capturer.images.insert(id, picture(400, 100));
    capturer.gated.insert(1);
    WindowPickerThumbnailLoader loader(capturer.make(), scheduler);
    loader.setShareableWindows({{1, ShareableWindow{}}, {2, ShareableWindow{}}});
    loader.request(1);
    loader.request(2);
    loader.request(3);
    loader.request(2);  // already queued
    QCOMPARE(loader.inFlight(), std::optional<quint32>(1));
    QCOMPARE(loader.pendingQueue().size(), 2);
    QVERIFY(loader.isLoading(2));
    capturer.gate.release();
    QTRY_COMPARE(loader.thumbnails().size(), 3);
    QCOMPARE(capturer.maxRunning, 1);
    QCOMPARE(loader.thumbnail(1)->size(), QSize(192, 48));
    // Shareable windows are asked at 192 first; others go straight to the 128 fallback.
    QCOMPARE(capturer.calls, (QList<QPair<quint32, int>>{{1, 192}, {2, 192}, {3, 128}}));
    QCOMPARE(loader.thumbnail(3)->size(), QSize(128, 32));
    loader.request(1);  // pictured: nothing to do
    QCOMPARE(capturer.callCount(), 3);
    QVERIFY(!loader.isProcessing());
  }

  void aFailureIsRetriedOnceAfterThreeTenthsOfASecond() {
    ScriptedCapturer capturer;
    TestScheduler scheduler;
    WindowPickerThumbnailLoader loader(capturer.make(), scheduler);
    loader.request(7);
    QTRY_VERIFY(!loader.isProcessing());
    QCOMPARE(capturer.callCount(), 1);
    QVERIFY(loader.failedWindowIDs().isEmpty());
    scheduler.advance(299);
    QCOMPARE(capturer.callCount(), 1);
    scheduler.advance(1);
    QTRY_VERIFY(loader.failedWindowIDs().contains(7));
    QCOMPARE(capturer.callCount(), 2);
    QVERIFY(!loader.isLoading(7));
    QVERIFY(!loader.thumbnail(7));
    scheduler.advance(1000);
    QCOMPARE(capturer.callCount(), 2);  // only one retry

    // An invalidated picture stays on show while the recapture runs, and after it fails.
    capturer.images.insert(8, picture(100, 100));
    loader.request(8);
    QTRY_VERIFY(loader.thumbnails().contains(8));
    capturer.images.remove(8);
    loader.invalidate({8});
    QVERIFY(!loader.isLoading(8));
    QVERIFY(loader.thumbnail(8));
    QTRY_VERIFY(!loader.isProcessing());
    scheduler.advance(300);
    QTRY_VERIFY(loader.failedWindowIDs().contains(8));
    QCOMPARE(loader.thumbnail(8)->size(), QSize(100, 100));
  }

  void resetDropsALateResultAndItsRetry() {
    ScriptedCapturer capturer;
    TestScheduler scheduler;
    capturer.images.insert(1, picture(300, 300));
    capturer.images.insert(2, picture(50, 50));
    capturer.gated.insert(1);
    WindowPickerThumbnailLoader loader(capturer.make(), scheduler);
    loader.request(1);
    loader.reset();
    loader.request(2);
    QTRY_VERIFY(loader.thumbnails().contains(2));
    capturer.gate.release();
    QTest::qWait(100);
    QVERIFY(!loader.thumbnails().contains(1));
    QVERIFY(!loader.isProcessing());

    // A retry scheduled before a reset does nothing.
    loader.request(3);
    QTRY_VERIFY(!loader.isProcessing());
    const int calls = capturer.callCount();
    loader.reset();
    scheduler.advance(300);
    QTest::qWait(50);
    QCOMPARE(capturer.callCount(), calls);

    // forget() leaves a running capture alone: its picture is stored.
    capturer.gated = {4};
    capturer.images.insert(4, picture(60, 60));
    loader.request(4);
    loader.forget({4});
    capturer.gate.release();
    QTRY_VERIFY(loader.thumbnails().contains(4));
  }

  void downscaling() {
    QCOMPARE(WindowPickerThumbnailLoader::downscaled(picture(400, 100), 192)->size(), QSize(192, 48));
    QVERIFY(!WindowPickerThumbnailLoader::downscaled(picture(192, 10), 192));
    QCOMPARE(WindowPickerThumbnailLoader::downscaled(picture(1000, 1), 192)->size(), QSize(192, 1));
    QVERIFY(!WindowPickerThumbnailLoader::downscaled(QImage(), 192));
  }
};

QUILLORA_TEST_MAIN(WindowPickerThumbnailLoaderTest)
#include "test_window_picker_thumbnail_loader.moc"
