// Thumbnails, previews and our own windows against the test session's window server.
#include "platform/testing/test_registry.h"
#include "capture/screenshot/window_preview_capture.h"
#include "capture_targets/quillora_own_window_recording_resolver.h"
#include "capture_targets/views/own_window_views.h"
#include "capture_targets/window_picker_thumbnail_loader.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/x11_window_list.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/test_windows.h"

#include <QAtomicInt>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace Resolver = QuilloraOwnWindowRecordingResolver;

class WindowThumbnailsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    OwnWindowViews::installOwnWindowRenderer();
  }

  void aRedWindowGetsAScaledThumbnail() {
    TestWindows helper;
    QVERIFY(helper.start({"Red:Painter:400x100:ff0000"}));
    const quint32 id = helper.windows.first().id;
    TestScheduler scheduler;
    WindowPickerThumbnailLoader loader(WindowPickerThumbnailLoader::Capturer::standard(), scheduler);
    loader.setShareableWindows({{id, ShareableWindow{}}});
    loader.request(id);
    QTRY_VERIFY_WITH_TIMEOUT(loader.thumbnails().contains(id), 10000);
    const QImage thumbnail = *loader.thumbnail(id);
    QCOMPARE(thumbnail.size(), QSize(192, 48));
    QCOMPARE(thumbnail.pixelColor(96, 24), QColor(255, 0, 0));
  }

  void aClosedWindowIsTriedTwiceThenMarkedFailed() {
    quint32 id = 0;
    {
      TestWindows helper;
      QVERIFY(helper.start({"Gone:Painter:300x200:00ff00"}));
      id = helper.windows.first().id;
    }
    QAtomicInt tries = 0;
    WindowPickerThumbnailLoader::Capturer capturer = WindowPickerThumbnailLoader::Capturer::standard();
    const auto still = capturer.still;
    capturer.still = [&tries, still](quint32 window, int maxPixels) {
      ++tries;
      return still(window, maxPixels);
    };
    TestScheduler scheduler;
    WindowPickerThumbnailLoader loader(capturer, scheduler);
    loader.request(id);
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isProcessing(), 10000);
    QCOMPARE(tries.loadRelaxed(), 1);
    scheduler.advance(300);
    QTRY_VERIFY_WITH_TIMEOUT(loader.failedWindowIDs().contains(id), 10000);
    QCOMPARE(tries.loadRelaxed(), 2);
    QVERIFY(!loader.thumbnail(id));

    // No preview, no title and no stray file for a window that does not exist.
    QVERIFY(!WindowPreviewCapture::captureImage(id));
    QVERIFY(WindowPreviewCapture::onScreenTitles({id}).isEmpty());
    QVERIFY(!WindowPreviewCapture::ownerProcessID(id));
    QVERIFY(QDir(StandardFolders::runtime()).entryList({"quillora-window-*"}).isEmpty());
    QVERIFY(QDir::temp().entryList({"quillora-window-*"}).isEmpty());
  }

  void ownWindowsOnTheSecondDisplayAndTheirRegion() {
    OwnWindowViews::installVisibilityNotices();
    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        Resolver::kOwnWindowsVisibilityChanged, [&notices](const Notification&) { ++notices; });
    const std::vector<RandrMonitor> monitors = RandrMonitors::current();
    QVERIFY(monitors.size() >= 2);
    const RandrMonitor second = monitors[1];
    QWidget own;
    own.setWindowTitle(QStringLiteral("Quillora Preview"));
    own.setGeometry(second.geometry.x() + 120, second.geometry.y() + 90, 320, 240);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(300);
    QWidget tiny;
    tiny.setMinimumSize(1, 1);
    tiny.setGeometry(second.geometry.x() + 600, second.geometry.y() + 300, 60, 40);
    tiny.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tiny));
    QTest::qWait(300);

    QCOMPARE(notices, 2);  // each window announced itself as it was shown
    NotificationCenter::defaultCenter().removeObserver(token);
    const quint32 id = quint32(own.winId());
    const QList<CapturableWindowItem> items = Resolver::ownAppWindows(false, {});
    const auto found = std::find_if(items.begin(), items.end(), [id](const auto& i) { return i.id == id; });
    QVERIFY(found != items.end());
    QCOMPARE(found->listTitle, QStringLiteral("Quillora, Quillora Preview"));
    QVERIFY(Resolver::ownAppWindows(false, {id}).size() < items.size());

    const auto fallback = Resolver::regionFallback(id, monitors, WindowSelectionEligibility::Context::mobilityCoreRecording);
    QVERIFY(fallback);
    QCOMPARE(fallback->display.displayID, second.displayID);
    const QRect global = own.geometry();
    QCOMPARE(fallback->region, QRectF(global.topLeft() - second.geometry.topLeft(), global.size()));
    QVERIFY(!Resolver::regionFallback(quint32(tiny.winId()), monitors, WindowSelectionEligibility::Context::windowCapture));
    QVERIFY(!Resolver::regionFallback(0x7ffffff0u, monitors, WindowSelectionEligibility::Context::windowCapture));

    // Our own window renders itself when asked from another thread, within the time limit.
    std::optional<QImage> rendered;
    QAtomicInt done = 0;
    QThread* worker = QThread::create([&] {
      rendered = WindowPreviewCapture::renderOwnWindow(id);
      done = 1;
    });
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(done.loadRelaxed() == 1, 6000);
    worker->wait();
    delete worker;
    QVERIFY(rendered);
    QCOMPARE(rendered->size(), own.size() * own.devicePixelRatio());
  }
};

QUILLORA_TEST_MAIN(WindowThumbnailsSessionTest)
#include "test_window_thumbnails_session.moc"
