#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "fixtures/scripted_scan_capture_service.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A coordinator over a scripted capture service, a test clock, scratch defaults and a scan log
// in a temporary folder, with the status line's every value and the saves it asked for.
struct ScanCoordinatorRig {
  QTemporaryDir logFolder;
  TestScheduler scheduler;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  WebCaptureScanLog log{logFolder.path()};
  ScriptedScanCaptureService service{scheduler};
  WebCapturePageScanCoordinator scans{log, *defaults, scheduler};
  QStringList statuses;
  QList<QList<int>> previewNumbers;
  QHash<int, QUuid> previewIDs;
  bool previewIDsStable = true;
  QList<QUrl> savedURLs;
  std::function<std::optional<WebCaptureSaveError>(const QImage&)> save = [](const QImage&) {
    return std::optional<WebCaptureSaveError>();
  };
  QUuid tab = QUuid::createUuid();
  QUrl url{QStringLiteral("http://127.0.0.1:8080/page")};

  ScanCoordinatorRig() {
    QObject::connect(&scans, &WebCapturePageScanCoordinator::statusTextChanged, &scans,
                     [this] { statuses.append(scans.statusText().value_or(QStringLiteral("<none>"))); });
    QObject::connect(&scans, &WebCapturePageScanCoordinator::previewsChanged, &scans, [this] {
      QList<int> numbers;
      for (const WebCaptureScanPreview& preview : scans.previews()) {
        numbers.append(preview.scanNumber);
        if (previewIDs.contains(preview.scanNumber) && previewIDs.value(preview.scanNumber) != preview.id) {
          previewIDsStable = false;
        }
        previewIDs.insert(preview.scanNumber, preview.id);
      }
      if (!numbers.isEmpty()) previewNumbers.append(numbers);
    });
    scans.onSaveFinalImage = [this](const QImage& image, const std::optional<QUrl>& pageURL,
                                    WebCapturePageScanCoordinator::SaveCompletion completion) {
      savedURLs.append(pageURL.value_or(QUrl()));
      completion(save(image));
    };
  }

  void setAutomatic(bool on) { defaults->set(QStringLiteral("WebCaptureAutomaticCaptureEnabled"), on); }
  void startScans(const QUuid& id, const QUrl& page) { scans.startScans(id, page, true, false, service); }
  // Lets the clock run until nothing of the coordinator is left to do.
  void settle() {
    for (int i = 0; i < 200 && (scans.isScanning() || scans.isSavingFinal() || scheduler.pendingCount() > 0); ++i) {
      scheduler.advance(100);
    }
  }
  int logSessionCount() {
    log.waitForIdle(30000);
    return int(QDir(log.sessionsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
  }
};

QStringList scanStatusTrail(int scans, int sections) {
  QStringList trail;
  for (int n = 1; n <= scans; ++n) {
    trail << QStringLiteral("Full-page scan %1…").arg(n);
    for (int a = 1; a <= sections; ++a) trail << QStringLiteral("Full-page scan %1, section %2 of %3…").arg(n).arg(a).arg(sections);
    trail << QStringLiteral("Full-page scan %1 finished.").arg(n);
  }
  return trail;
}

QStringList saveStatusTrail(int sections) {
  QStringList trail{QStringLiteral("Saving full page…")};
  for (int a = 1; a <= sections; ++a) trail << QStringLiteral("Saving section %1 of %2…").arg(a).arg(sections);
  return trail;
}

}  // namespace

class TestWebCapturePageScanCoordinator : public QObject {
  Q_OBJECT
 private slots:
  void matchingScansEndInTheSave() {
    ScanCoordinatorRig rig;
    rig.service.heights = {1000, 1200, 1200};
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    QVERIFY(rig.scans.isScanning());
    QVERIFY(rig.scans.isPanelVisible());
    rig.settle();

    QStringList expected{QStringLiteral("Starting full-page scans…")};
    expected << scanStatusTrail(3, 5) << QStringLiteral("Scans match.") << saveStatusTrail(5)
             << QStringLiteral("Scans match. Saved capture.");
    QCOMPARE(rig.statuses, expected);
    QCOMPARE(rig.scans.scansMatch(), std::optional<bool>(true));
    QVERIFY(rig.scans.validationFinished());
    QVERIFY(rig.scans.canSaveFinalImage());
    QVERIFY(!rig.scans.isScanning() && !rig.scans.isSavingFinal());
    // Three scans that leave the tab alone, then the final capture at the settled size.
    QCOMPARE(rig.service.marksTabCapturing, (QList<bool>{false, false, false, true}));
    QCOMPARE(rig.service.heightOverrides.last(), std::optional<double>(1200));
    QCOMPARE(rig.service.restoreScrollYs, (QList<double>{240, 240, 240, 240}));
    QCOMPARE(rig.scans.stabilizedPageHeight(), 1200.0);
    QCOMPARE(rig.scans.stabilizedPageWidth(), 1280.0);
    QCOMPARE(rig.scans.originalScrollY(), 240.0);
    QCOMPARE(rig.savedURLs, QList<QUrl>{rig.url});
    QCOMPARE(rig.logSessionCount(), 1);
    QCOMPARE(rig.scans.previews().size(), 3);
  }

  void aGrowingPageScansSixTimes() {
    ScanCoordinatorRig rig;
    rig.setAutomatic(true);
    rig.service.heights = {1000, 2000, 3000, 4000, 5000, 6000, 7000};
    rig.startScans(rig.tab, rig.url);
    rig.settle();
    QCOMPARE(rig.service.captureCount, 7);  // six scans and the final capture
    QCOMPARE(rig.scans.scansMatch(), std::optional<bool>(false));
    QVERIFY(rig.statuses.contains(QStringLiteral("Scans differ (page height).")));
    QCOMPARE(rig.statuses.last(), QStringLiteral("Scans differ. Saved capture."));
    QCOMPARE(rig.scans.stabilizedPageHeight(), 6000.0);
    QCOMPARE(rig.service.heightOverrides.last(), std::optional<double>(6000));
    const QList<QList<int>> expected{{1}, {1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}};
    QCOMPARE(rig.previewNumbers, expected);
    QVERIFY(rig.previewIDsStable);
  }

  void automaticCaptureOffLeavesANewPageAlone() {
    ScanCoordinatorRig rig;
    rig.startScans(rig.tab, rig.url);
    rig.settle();
    QCOMPARE(rig.service.captureCount, 0);
    QVERIFY(rig.statuses.isEmpty());
    QVERIFY(!rig.scans.isPanelVisible());
  }

  // A page that is not ready to scan drops what its tab had.
  void anUnreadyPageForgetsTheTab_data() {
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("loading") << true << true << QUrl(QStringLiteral("http://127.0.0.1:8080/page"));
    QTest::newRow("not ready") << false << false << QUrl(QStringLiteral("http://127.0.0.1:8080/page"));
    QTest::newRow("blank") << true << false << QUrl(QStringLiteral("about:blank"));
  }
  void anUnreadyPageForgetsTheTab() {
    QFETCH(bool, ready);
    QFETCH(bool, loading);
    QFETCH(QUrl, url);
    ScanCoordinatorRig rig;
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.settle();
    QVERIFY(rig.scans.validationFinished());
    rig.scans.startScans(rig.tab, url, ready, loading, rig.service);
    QVERIFY(!rig.scans.isPanelVisible());
    QVERIFY(!rig.scans.statusText());
    QVERIFY(rig.scans.previews().isEmpty());
    // The page again, automatic capture off: nothing is stored for it any more.
    rig.startScans(rig.tab, rig.url);
    QVERIFY(!rig.scans.isPanelVisible());
    QCOMPARE(rig.service.captureCount, 4);
  }

  void switchingBackShowsTheStoredResult() {
    ScanCoordinatorRig rig;
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.settle();
    const QList<WebCaptureScanPreview> previews = rig.scans.previews();
    const QUuid other = QUuid::createUuid();
    rig.startScans(other, QUrl(QStringLiteral("http://127.0.0.1:8080/other")));
    QVERIFY(!rig.scans.isPanelVisible());
    QVERIFY(!rig.scans.canSaveFinalImage());
    rig.startScans(rig.tab, rig.url);
    QCOMPARE(rig.scans.previews(), previews);
    QCOMPARE(rig.scans.statusText(), std::optional<QString>(QStringLiteral("Scans match. Saved capture.")));
    QVERIFY(rig.scans.canSaveFinalImage());
    QCOMPARE(rig.service.captureCount, 4);
  }

  // A series of a tab in the background runs to its end without showing on the shown tab,
  // whose capture must never take that page's size.
  void aBackgroundSeriesStaysOffTheShownTab() {
    ScanCoordinatorRig rig;
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.scheduler.advance(100);
    const QUuid other = QUuid::createUuid();
    rig.startScans(other, QUrl(QStringLiteral("http://127.0.0.1:8080/other")));
    QVERIFY(!rig.scans.isPanelVisible());
    rig.statuses.clear();
    for (int i = 0; i < 50; ++i) rig.scheduler.advance(100);
    QVERIFY(rig.statuses.isEmpty());
    QVERIFY(!rig.scans.isPanelVisible());
    QVERIFY(!rig.scans.canSaveFinalImage());
    QCOMPARE(rig.savedURLs, QList<QUrl>{rig.url});
    rig.startScans(rig.tab, rig.url);
    QCOMPARE(rig.scans.statusText(), std::optional<QString>(QStringLiteral("Scans match. Saved capture.")));
    QVERIFY(rig.scans.canSaveFinalImage());
    QCOMPARE(rig.scans.stabilizedPageHeight(), 1000.0);
  }

  void savingMidSeriesDoesNotRestartIt() {
    ScanCoordinatorRig rig;
    rig.setAutomatic(true);
    rig.service.heights = {1000, 1000, 1000};
    rig.startScans(rig.tab, rig.url);
    rig.scheduler.advance(100);
    QCOMPARE(rig.service.captureCount, 2);
    rig.setAutomatic(false);
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.startScans(rig.tab, rig.url);
    rig.settle();
    QCOMPARE(rig.statuses.count(QStringLiteral("Starting full-page scans…")), 1);
    QCOMPARE(rig.service.captureCount, 4);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Scans match. Saved capture."));
    QCOMPARE(rig.savedURLs.size(), 1);
  }

  void aFailedScanKeepsTheSaveRequest() {
    ScanCoordinatorRig rig;
    rig.service.failingCapture = 2;
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.settle();
    QCOMPARE(rig.scans.statusText(), std::optional<QString>(QStringLiteral("Capture failed: the page went away")));
    QVERIFY(!rig.scans.validationFinished());
    QVERIFY(!rig.scans.canSaveFinalImage());
    QCOMPARE(rig.logSessionCount(), 0);
    QVERIFY(rig.savedURLs.isEmpty());
    // Automatic capture is off, but the page still owes its save.
    rig.service.failingCapture.reset();
    rig.startScans(rig.tab, rig.url);
    QVERIFY(rig.scans.isScanning());
    rig.settle();
    QCOMPARE(rig.scans.statusText(), std::optional<QString>(QStringLiteral("Scans match. Saved capture.")));
    QCOMPARE(rig.savedURLs.size(), 1);
    QCOMPARE(rig.logSessionCount(), 1);
  }

  void aFailedSaveIsNeverShownAsSaved() {
    ScanCoordinatorRig rig;
    QTemporaryDir home;
    const QString occupied = home.filePath(QStringLiteral("Captures"));
    QFile file(occupied);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The real writer, into a folder path a regular file holds.
    rig.save = [&](const QImage& image) -> std::optional<WebCaptureSaveError> {
      const WebCaptureSaveOutcome outcome = WebCaptureImageSave::saveWebCaptureImageNow(
          image, rig.url, occupied + QStringLiteral("/Quillora Web Capture"), rig.scheduler.now(), 1);
      if (const auto* error = std::get_if<WebCaptureSaveError>(&outcome)) return *error;
      return std::nullopt;
    };
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.settle();
    QVERIFY(rig.scans.statusText()->startsWith(QLatin1String("Could not save the Web Capture: ")));
    for (const QString& status : rig.statuses) QVERIFY2(!status.contains(QLatin1String("Saved capture.")), qPrintable(status));
    QVERIFY(rig.scans.validationFinished());
    QVERIFY(rig.scans.canSaveFinalImage());

    // The owner's next capture of the page, made directly: the panel tells that one, while it
    // runs and when it ends, whichever way.
    struct DirectCapture {
      std::optional<QString> error;
      bool cancelled;
      std::optional<QString> shown;
    };
    const QString failed = QStringLiteral("Capture failed: the page went away");
    for (const DirectCapture& capture : {DirectCapture{failed, false, failed},
                                         DirectCapture{std::nullopt, false, QStringLiteral("Scans match. Saved capture.")},
                                         DirectCapture{std::nullopt, true, std::nullopt}}) {
      rig.scans.directCaptureStarted(rig.tab);
      QCOMPARE(rig.scans.statusText(), std::optional<QString>(QStringLiteral("Saving full page…")));
      QVERIFY(rig.scans.isSavingFinal());
      QVERIFY(!rig.scans.canSaveFinalImage());
      rig.scans.directCaptureFinished(rig.tab, capture.error, capture.cancelled);
      QCOMPARE(rig.scans.statusText(), capture.shown);
      QVERIFY(!rig.scans.isSavingFinal());
      QVERIFY(rig.scans.canSaveFinalImage());
    }
    QVERIFY(rig.scans.isPanelVisible());
  }

  void resetCancelsTheSeries() {
    ScanCoordinatorRig rig;
    rig.scans.startScansThenSave(rig.tab, rig.url, rig.service);
    rig.scheduler.advance(100);
    rig.scans.reset();
    QVERIFY(!rig.scans.isPanelVisible());
    rig.settle();
    QVERIFY(!rig.scans.statusText());
    QCOMPARE(rig.service.captureCount, 2);
    QCOMPARE(rig.logSessionCount(), 0);
    QVERIFY(rig.savedURLs.isEmpty());
    // The save request went with the reset.
    rig.startScans(rig.tab, rig.url);
    QCOMPARE(rig.service.captureCount, 2);
  }
};

QUILLORA_TEST_MAIN(TestWebCapturePageScanCoordinator)
#include "test_web_capture_page_scan_coordinator.moc"
