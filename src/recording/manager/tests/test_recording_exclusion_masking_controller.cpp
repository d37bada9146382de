#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_exclusion_settings.h"
#include "settings/store/app_settings.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "recording/manager/recording_exclusion_masking_controller.h"
#include "platform/testing/log_capture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

namespace {

// A desktop whose running applications the test changes between scans.
struct MaskingDesktop {
  QMutex mutex;
  QStringList running;
  QList<QStringList> handed;  // what the controller handed to the filter, in order

  ShareableContent content() {
    QMutexLocker locker(&mutex);
    ShareableContent c;
    c.displays = {ShareableDisplay{1, QStringLiteral("M-1"), QRect(0, 0, 1920, 1080), true}};
    for (const QString& id : running) c.applications << ShareableApplication{0, id, id, id};
    return c;
  }
};

std::shared_ptr<RecordingExclusionMaskingController> maskingController(MaskingDesktop& desktop,
                                                                       std::optional<quint32> displayID,
                                                                       QStringList listed) {
  RecordingExclusionMaskingController::Settings settings;
  settings.excludedBundleIDs = listed;
  auto controller = RecordingExclusionMaskingController::make(
      nullptr, 1920, 1080, displayID, settings, [&desktop](const QList<ShareableApplication>& applications) {
        QStringList ids;
        for (const auto& a : applications) ids << a.bundleIdentifier;
        QMutexLocker locker(&desktop.mutex);
        desktop.handed << ids;
      });
  controller->setSources([&desktop] { return std::optional<ShareableContent>(desktop.content()); },
                         [](const ShareableContent& content, const QStringList& ids) {
                           QList<ShareableApplication> out;
                           for (const auto& a : content.applications)
                             if (ids.contains(a.bundleIdentifier)) out << a;
                           return out;
                         });
  controller->setScanIntervalMs(50);
  controller->observeScanningNotifications();
  return controller;
}

int handedCount(MaskingDesktop& desktop) {
  QMutexLocker locker(&desktop.mutex);
  return int(desktop.handed.size());
}

}  // namespace

class RecordingExclusionMaskingControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void anExcludedApplicationThatStartsLaterReachesTheFilter() {
    MaskingDesktop desktop;
    auto controller = maskingController(desktop, 1, {QStringLiteral("org.example.Chat")});
    controller->startWindowScanning();
    QTRY_COMPARE(handedCount(desktop), 1);  // the first scan: nothing of the list runs
    QCOMPARE(desktop.handed.last(), QStringList());
    QTRY_VERIFY(controller->scansDone() >= 3);
    QCOMPARE(handedCount(desktop), 1);  // unchanged scans hand nothing on
    {
      QMutexLocker locker(&desktop.mutex);
      desktop.running << QStringLiteral("org.example.Chat") << QStringLiteral("org.example.Editor");
    }
    QTRY_COMPARE(handedCount(desktop), 2);
    QCOMPARE(desktop.handed.last(), QStringList{QStringLiteral("org.example.Chat")});

    controller->stopWindowScanning();
    const int scans = controller->scansDone();
    QTest::qWait(300);
    QCOMPARE(controller->scansDone(), scans);
  }

  void settingsWrittenDuringARecordingCountAtTheNextScan() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setExcludedAppsFromMobilityCoreRecording({QStringLiteral("org.example.Chat")});
    RecordingExclusionSettings live(settings);
    MaskingDesktop desktop;
    desktop.running = {QStringLiteral("org.example.Chat"), QStringLiteral("org.example.Editor")};
    auto controller = maskingController(desktop, 1, {});
    controller->setSettingsSource(live.source());
    controller->setScanIntervalMs(60000);  // only the scans the test asks for
    controller->startWindowScanning();
    QTRY_COMPARE(handedCount(desktop), 1);
    QCOMPARE(desktop.handed.last(), QStringList{QStringLiteral("org.example.Chat")});

    settings.setExcludedAppsFromMobilityCoreRecording({QStringLiteral("org.example.Chat"), QStringLiteral("org.example.Editor")});
    settings.setExcludeDockFromRecording(true);
    QCOMPARE(live.current().excludeDock, true);
    controller->scheduleScan();  // as a window change does
    QTRY_COMPARE(handedCount(desktop), 2);
    QCOMPARE(desktop.handed.last(), (QStringList{QStringLiteral("org.example.Chat"), QStringLiteral("org.example.Editor")}));
    controller->stopWindowScanning();
  }

  void onlyAGameModePauseEndsWithTheGame() {
    MaskingDesktop desktop;
    auto controller = maskingController(desktop, 1, {QStringLiteral("org.example.Chat")});
    controller->startWindowScanning();
    QTRY_VERIFY(controller->scansDone() >= 1);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(QStringLiteral("GameModeActivated"), {}, QVariantMap{{"bundleID", "org.example.Game"}});
    QVERIFY(!controller->isScanningPaused());  // announced only
    center.post(QStringLiteral("PauseExclusionScanning"), {}, QVariantMap{{"bundleID", "org.example.Game"}, {"gameMode", true}});
    QVERIFY(controller->isScanningPaused() && controller->isGameModeActive());
    QTest::qWait(100);
    const int scans = controller->scansDone();
    QTest::qWait(300);
    QCOMPARE(controller->scansDone(), scans);
    center.post(QStringLiteral("GameModeDeactivated"));
    QVERIFY(!controller->isScanningPaused());
    QTRY_VERIFY(controller->scansDone() > scans);

    // A plain pause outlasts the end of a game.
    center.post(QStringLiteral("PauseExclusionScanning"), {}, QVariantMap{{"bundleID", "org.example.Mail"}});
    center.post(QStringLiteral("GameModeDeactivated"));
    QVERIFY(controller->isScanningPaused());
    center.post(QStringLiteral("ResumeExclusionScanning"));
    QVERIFY(!controller->isScanningPaused());
    controller->stopWindowScanning();
  }

  void systemWindowsAreCountedAndRemovingTheLastExclusionStopsPolling() {
    LogCapture log;
    MaskingDesktop desktop;
    MobilityCoreExclusionMonitor monitor(QStringLiteral("MobilityCore"));
    RecordingExclusionMaskingController::Settings settings;
    settings.excludedBundleIDs = {QStringLiteral("org.example.Chat")};
    QMutex settingsMutex;
    auto controller = RecordingExclusionMaskingController::make(&monitor, 1920, 1080, 1, settings, {});
    controller->setSources(
        [] {
          ShareableContent c;
          c.displays = {ShareableDisplay{1, QStringLiteral("M-1"), QRect(0, 0, 1920, 1080), true}};
          ShareableWindow panel;
          panel.frame = QRectF(0, 1040, 1920, 40);
          panel.isOnScreen = true;
          panel.kind = ShareableWindow::Kind::dock;
          ShareableWindow wallpaper;
          wallpaper.frame = QRectF(0, 0, 1920, 1080);
          wallpaper.isOnScreen = true;
          wallpaper.kind = ShareableWindow::Kind::desktop;
          c.windows = {panel, wallpaper};
          return std::optional<ShareableContent>(c);
        },
        [](const ShareableContent&, const QStringList&) { return QList<ShareableApplication>{}; });
    controller->setSettingsSource([&] {
      QMutexLocker locker(&settingsMutex);
      return settings;
    });
    controller->setScanIntervalMs(50);
    controller->startWindowScanning();
    controller->startWindowScanning();  // already polling: nothing more
    QCOMPARE(log.count("Starting event-based window exclusion"), 1);
    QTRY_COMPARE(controller->excludedWindowBounds(), QList<QRectF>{QRectF(0, 1040, 1920, 40)});
    QTRY_COMPARE(monitor.metrics.excludedWindowCount, qint64(1));
    {
      QMutexLocker locker(&settingsMutex);
      settings.excludedBundleIDs.clear();
    }
    QTRY_VERIFY(log.contains("🔍 MobilityCore: Exclusions removed, stopping window scanning"));
    QVERIFY(!controller->isScanning());
    QCOMPARE(controller->excludedWindowBounds().size(), 1);  // the last rectangles stay
  }

  void aWindowMapsIntoFramePixelsFromTheTopLeft() {
    const QList<ShareableDisplay> displays = {ShareableDisplay{7, QStringLiteral("M-1"), QRect(0, 0, 1000, 500), true}};
    QCOMPARE(MobilityCoreWindowExclusionHelper::captureFrameRect(2000, 1000, 7, QRectF(100, 50, 200, 100), displays),
             QRectF(200, 100, 400, 200));
    // Partly left of the screen: origin 0, the width not reduced by the part outside.
    QCOMPARE(MobilityCoreWindowExclusionHelper::captureFrameRect(2000, 1000, 7, QRectF(-50, 50, 200, 100), displays),
             QRectF(0, 100, 400, 200));
    // No such display: the bounds unchanged.
    QCOMPARE(MobilityCoreWindowExclusionHelper::captureFrameRect(2000, 1000, 9, QRectF(100, 50, 200, 100), displays),
             QRectF(100, 50, 200, 100));
  }

  void nothingToExcludeOrAWindowCaptureScansNothing() {
    MaskingDesktop desktop;
    auto none = maskingController(desktop, 1, {});
    auto window = maskingController(desktop, std::nullopt, {QStringLiteral("org.example.Chat")});
    none->startWindowScanning();
    window->startWindowScanning();
    QTest::qWait(300);
    QCOMPARE(none->scansDone(), 0);
    QCOMPARE(window->scansDone(), 0);
  }
};

QUILLORA_TEST_MAIN(RecordingExclusionMaskingControllerTest)
#include "test_recording_exclusion_masking_controller.moc"
