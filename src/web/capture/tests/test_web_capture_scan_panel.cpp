#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "fixtures/scripted_scan_capture_service.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_preview_detail.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

struct ScanPanelRig {
  QTemporaryDir logFolder;
  TestScheduler scheduler;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  WebCaptureScanLog log{logFolder.path()};
  ScriptedScanCaptureService service{scheduler};
  WebCapturePageScanCoordinator scans{log, *defaults, scheduler};
  QWidget window;
  WebCaptureScanSidePanel* panel = new WebCaptureScanSidePanel(scans, &window);
  QUuid tab = QUuid::createUuid();

  ScanPanelRig() {
    window.resize(900, 900);
    panel->setGeometry(900 - WebCaptureScanSidePanel::kWidth, 0, WebCaptureScanSidePanel::kWidth, 900);
    window.show();
  }
  void runSeries() {
    scans.startScansThenSave(tab, QUrl(QStringLiteral("http://127.0.0.1/page")), service);
    for (int i = 0; i < 100 && (scans.isScanning() || scans.isSavingFinal()); ++i) scheduler.advance(100);
    QCoreApplication::processEvents();
  }
  QList<QToolButton*> thumbnails() const { return panel->findChildren<QToolButton*>(); }
  QLabel* labelWithText(const QString& text) const {
    for (QLabel* label : panel->findChildren<QLabel*>()) {
      if (label->text() == text) return label;
    }
    return nullptr;
  }
};

}  // namespace

class TestWebCaptureScanPanel : public QObject {
  Q_OBJECT
 private slots:
  void showsProgressThenThumbnailsAndProblems() {
    ScanPanelRig rig;
    QVERIFY(!rig.labelWithText(QStringLiteral("Rendering"))->isVisibleTo(rig.panel));
    QVERIFY(!rig.panel->findChild<QLabel*>(QStringLiteral("webCaptureScanStatus"))->isVisibleTo(rig.panel));

    rig.service.renderingProblems = {QStringLiteral("A tile stayed blank."), QStringLiteral("A tile stayed blank.")};
    rig.service.imageSize = QSize(400, 8000);
    rig.scans.startScansThenSave(rig.tab, QUrl(QStringLiteral("http://127.0.0.1/page")), rig.service);
    QVERIFY(rig.panel->findChild<QProgressBar*>()->isVisibleTo(rig.panel));
    QCOMPARE(rig.panel->statusText(), QStringLiteral("Full-page scan 1, section 5 of 5…"));
    QVERIFY(rig.labelWithText(QStringLiteral("Page scans")));
    QVERIFY(rig.thumbnails().isEmpty());
    for (int i = 0; i < 100 && (rig.scans.isScanning() || rig.scans.isSavingFinal()); ++i) rig.scheduler.advance(100);
    QCoreApplication::processEvents();

    QVERIFY(!rig.panel->findChild<QProgressBar*>()->isVisibleTo(rig.panel));
    QCOMPARE(rig.panel->statusText(), QStringLiteral("Scans match. Saved capture."));
    const QList<QToolButton*> thumbnails = rig.thumbnails();
    QCOMPARE(thumbnails.size(), 3);
    QToolButton* first = rig.panel->findChild<QToolButton*>(QStringLiteral("webCaptureScanThumbnail1"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("Scan 1"));
    QCOMPARE(first->toolTip(), QStringLiteral("Show the full scan preview"));
    QCOMPARE(first->accessibleName(), QStringLiteral("Expand scan 1"));
    // A tall page keeps a legible width: its top, 128 wide, as high as the panel leaves room for.
    QCOMPARE(first->iconSize().width(), 128);
    QVERIFY(first->iconSize().height() >= WebCaptureScanSidePanel::kThumbnailMinHeight &&
            first->iconSize().height() <= WebCaptureScanSidePanel::kThumbnailMaxHeight);
    QVERIFY(rig.labelWithText(QStringLiteral("Rendering"))->isVisibleTo(rig.panel));
    int problemLines = 0;
    for (QLabel* label : rig.panel->findChildren<QLabel*>()) problemLines += label->text() == QStringLiteral("A tile stayed blank.");
    QCOMPARE(problemLines, 1);
  }

  void aThumbnailOpensTheDetailUntilItCloses() {
    ScanPanelRig rig;
    rig.service.imageSize = QSize(300, 2400);
    rig.runSeries();
    QToolButton* second = rig.panel->findChild<QToolButton*>(QStringLiteral("webCaptureScanThumbnail2"));
    QVERIFY(second);
    for (int round = 0; round < 2; ++round) {
      second->click();
      QVERIFY(rig.scans.expandedPreview());
      QCOMPARE(rig.scans.expandedPreview()->scanNumber, 2);
      WebCaptureScanPreviewDetail* detail = rig.panel->detail();
      QVERIFY(detail);
      QTRY_VERIFY(detail->isVisible());
      QVERIFY(detail->width() >= 720 && detail->height() >= 520);
      QCOMPARE(detail->imageLabel()->pixmap().size(), QSize(300, 2400));
      QCOMPARE(detail->imageLabel()->accessibleName(), QStringLiteral("Full scan 2 preview"));
      if (round == 0) {
        QTest::keyClick(detail, Qt::Key_Escape);
      } else {
        detail->findChild<QPushButton*>(QStringLiteral("webCaptureScanPreviewClose"))->click();
      }
      QVERIFY(!rig.scans.expandedPreview());
      QTRY_VERIFY(!rig.panel->detail());
    }
    // Clearing the coordinator closes an open detail too.
    second->click();
    QVERIFY(rig.panel->detail());
    rig.scans.reset();
    QVERIFY(!rig.panel->detail());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureScanPanel)
#include "test_web_capture_scan_panel.moc"
