#include "platform/testing/test_registry.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/tests/fixtures/media_fixtures.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/media_tools.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "tools/conversion/views/recent_capture_convert_sheet_contents.h"
#include "tools/conversion/views/recent_capture_recording_convert_sheet.h"
#include "tools/conversion/views/recent_capture_screenshot_convert_sheet.h"
#include "ui/theme/views/themed_buttons.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

const QString kConvertFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kConvertFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

void closeConvertWindows() {
  const auto open = GuideWindowController::openControllers();
  for (GuideWindowController* controller : open) controller->close();
  QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
}

// The sheets over the fixture's history and save location, revealing through the real feedback.
RecentCaptureConvertSheetServices fixtureServices(ConversionFixture& f) {
  RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard();
  LogManager* log = f.log.get();
  services.logManager = [log]() -> LogManager& { return *log; };
  const QString save = f.saveLocation;
  services.outputDirectory = [save] { return save; };
  return services;
}

template <typename Sheet>
Sheet* openConvertSheet(GuideWindowID id, GuideWindowPayload::Case payloadCase, const LogManager::LogEvent& event) {
  GuideWindowController* controller = GuideWindowController::show(id, GuideWindowPayload{payloadCase, event});
  if (!controller || !QTest::qWaitForWindowExposed(controller->window())) return nullptr;
  return controller->window()->findChild<Sheet*>();
}

QString streamList(const QString& path) {
  QStringList codecs;
  for (const QJsonValue& stream : MediaTools::ffprobe(path).value("streams").toArray())
    codecs << stream.toObject().value("codec_name").toString();
  return codecs.join(',');
}

double probedDuration(const QString& path) {
  return MediaTools::ffprobe(path).value("format").toObject().value("duration").toString().toDouble();
}

bool bufferHas(const QString& text) {
  for (const QString& line : SubsystemDiagnosticsBuffer::singleFileConverter().lines())
    if (line.contains(text)) return true;
  return false;
}

}  // namespace

class RecentCaptureConvertSheetsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() { closeConvertWindows(); }

  void aRecordingIsExportedUnderFreeNamesAndRevealedOnce() {
    ConversionFixture f;
    const QString movie = f.history.captures + "/Take.mp4";
    QVERIFY(MediaFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-f", "lavfi", "-i",
                                      "sine=d=10", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                      "-c:a", "aac", "-shortest", movie}));
    const LogManager::LogEvent event = *f.log->addEvent(movie, HistoryRecordType::recording);
    RecentCaptureConvertSheetContents::registerContents(fixtureServices(f));

    for (const QString& expected : {QStringLiteral("Take (converted).mp4"), QStringLiteral("Take (converted 2).mp4")}) {
      clearDBusMockCalls(kConvertFileManagerService, kConvertFileManagerPath);
      auto* sheet = openConvertSheet<RecentCaptureRecordingConvertSheet>(
          GuideWindowID::captureConvertRecording, GuideWindowPayload::Case::captureConvertRecording, event);
      QVERIFY(sheet);
      QCOMPARE(sheet->nameField()->text(), "Take");
      QVERIFY(sheet->canConvert());
      sheet->nameField()->setText("  ");  // spaces only: named after the source
      sheet->convert();
      QVERIFY(sheet->isWorking());
      QCOMPARE(sheet->convertButton()->text(), QStringLiteral("Converting\u2026"));
      QTRY_VERIFY_WITH_TIMEOUT(!GuideWindowController::openControllers().contains(GuideWindowID::captureConvertRecording),
                               60000);
      const QString written = f.converted(expected);
      QVERIFY2(QFile::exists(written), qPrintable(written));
      QCOMPARE(streamList(written), streamList(movie));
      QVERIFY(std::abs(probedDuration(written) - 10.0) <= 0.1);
      QTRY_COMPARE(dbusMockCalls(kConvertFileManagerService, kConvertFileManagerPath, "ShowItems").size(), 1);
      QVERIFY(bufferHas("Exported MP4"));
    }
    QCOMPARE(f.log->events().size(), 1);  // the history is not told of the copies
  }

  void cancellingDuringTheExportClosesOnceItStoppedAndLeavesNothing() {
    ConversionFixture f;
    // PCM does not fit an MP4: the copy is refused and the long re-encode runs.
    const QString movie = f.history.captures + "/Long.mov";
    QVERIFY(MediaFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=20", "-f", "lavfi", "-i",
                                      "sine=d=20", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                      "-c:a", "pcm_s16le", "-shortest", movie}));
    const LogManager::LogEvent event = *f.log->addEvent(movie, HistoryRecordType::recording);
    RecentCaptureConvertSheetContents::registerContents(fixtureServices(f));
    auto* sheet = openConvertSheet<RecentCaptureRecordingConvertSheet>(
        GuideWindowID::captureConvertRecording, GuideWindowPayload::Case::captureConvertRecording, event);
    QVERIFY(sheet);
    sheet->convert();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->progress() > 0, 20000);
    QVERIFY(sheet->progressBar()->isVisible());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // The window waits for the export to stop.
    QVERIFY(GuideWindowController::windowFor(GuideWindowID::captureConvertRecording)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!GuideWindowController::openControllers().contains(GuideWindowID::captureConvertRecording),
                             20000);
    QDir converted(f.saveLocation + "/Quillora Converted");
    QCOMPARE(converted.entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(bufferHas("Cancelled"));
    QVERIFY(!bufferHas("Export failed"));

    // Idle, Cancel closes at once.
    sheet = openConvertSheet<RecentCaptureRecordingConvertSheet>(
        GuideWindowID::captureConvertRecording, GuideWindowPayload::Case::captureConvertRecording, event);
    QVERIFY(sheet);
    sheet->cancel();
    QVERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureConvertRecording));
  }

  void aScreenshotBecomesWebPAndAnUntrackedOneIsRefused() {
    ConversionFixture f;
    const QString shot = f.addShot("Board.png");
    const LogManager::LogEvent event = f.log->events().first();
    RecentCaptureConvertSheetContents::registerContents(fixtureServices(f));

    auto* sheet = openConvertSheet<RecentCaptureScreenshotConvertSheet>(
        GuideWindowID::captureConvertScreenshot, GuideWindowPayload::Case::captureConvertScreenshot, event);
    QVERIFY(sheet);
    QCOMPARE(sheet->nameField()->text(), "Board");
    QCOMPARE(sheet->formatPicker()->itemText(0), "PNG (Lossless)");
    QVERIFY(sheet->formatPicker()->findText("WebP (Efficient)") >= 0);
    sheet->setFormat(ImageFormat::webp);
    sheet->convert();
    QTRY_VERIFY_WITH_TIMEOUT(!GuideWindowController::openControllers().contains(GuideWindowID::captureConvertScreenshot),
                             30000);
    QVERIFY(QFile::exists(f.converted("Board (converted).webp")));
    QVERIFY(bufferHas("single screenshot convert sheet format=WebP (Efficient)"));
    QVERIFY(bufferHas("single convert success"));

    // The record leaves the history while the sheet is open: nothing is written.
    sheet = openConvertSheet<RecentCaptureScreenshotConvertSheet>(
        GuideWindowID::captureConvertScreenshot, GuideWindowPayload::Case::captureConvertScreenshot, event);
    QVERIFY(sheet);
    f.log->clearAll();
    QVERIFY(!sheet->canConvert());
    sheet->convert();
    QCOMPARE(sheet->errorLabel()->text(),
             "This file is no longer tracked as a Quillora screenshot in capture history.");
    QVERIFY(!sheet->isWorking());
    QTest::qWait(200);
    QCOMPARE(QDir(f.saveLocation + "/Quillora Converted").entryList(QDir::Files), QStringList{"Board (converted).webp"});
    QVERIFY(QFile::exists(shot));
  }
};

QUILLORA_TEST_MAIN(RecentCaptureConvertSheetsSessionTest)
#include "test_recent_capture_convert_sheets_session.moc"
