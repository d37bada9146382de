#include "platform/testing/test_registry.h"
#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/display_capture_engine.h"
#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "fixtures/screenshot_fixture.h"

#include <QSignalSpy>
#include <QThread>
#include <QTest>

namespace {

DisplayInfo display(quint32 id, QRectF bounds, bool isMain, const QString& name) {
  DisplayInfo d;
  d.displayID = id;
  d.bounds = bounds;
  d.isMain = isMain;
  d.intelligentName = name;
  return d;
}

const DisplayInfo kLeft = display(11, {0, 0, 1920, 1080}, true, "Main Display");
const DisplayInfo kRight = display(22, {1920, 0, 1920, 1080}, false, "Right Display");
const DisplayInfo kAbove = display(33, {0, -1080, 1920, 1080}, false, "Top Display");

QString saveWithEncoder(const QImage& image, const QString& path, ImageFormat format, int webP, double quality,
                        QString* error, int*) {
  const ImageSaveResult result = ImageIOEncoding::saveImage(image, path, format, webP, quality);
  if (result.ok()) return result.path;
  if (error) *error = result.error->description();
  return {};
}

// The engine and the all-displays flow over the fixture's service, with displays that answer
// (or fail, or never answer) as each test says.
struct AllDisplaysFixture : ScreenshotFixture {
  QList<DisplayInfo> displays{kLeft, kRight};
  QSet<quint32> failing;
  QSet<quint32> hanging;
  bool showNotes = true;
  DisplayCaptureEngine engine{[this](quint32 id) {
                                if (hanging.contains(id)) QThread::msleep(600);
                                if (failing.contains(id)) return DisplayStill{{}, QStringLiteral("display %1 failed").arg(id)};
                                return DisplayStill{noisyImage(64, 48), {}};
                              },
                              &saveWithEncoder, [this] { return displays; }, [this] { return folder; },
                              Scheduler::main(), 300};
  AllDisplaysCapture flow{*service, engine,
                          {[] {}, [this] { return DisplayCaptureEngine::sortedInCaptureOrder(displays); },
                           [this] { return showNotes; }, [] { return ImageFormat(ImageFormat::png); }}};
};

}  // namespace

class DisplayCaptureEngineTest : public QObject {
  Q_OBJECT
 private slots:
  void numbersFollowCaptureOrder() {
    const QList<DisplayInfo> available{kRight, kAbove, kLeft};
    QCOMPARE(DisplayCaptureEngine::displayNumber(kLeft, available), 1);
    QCOMPARE(DisplayCaptureEngine::displayNumber(kAbove, available), 2);
    QCOMPARE(DisplayCaptureEngine::displayNumber(kRight, available), 3);
    // Not in the list: the main display is 1, any other 2.
    QCOMPARE(DisplayCaptureEngine::displayNumber(display(99, {}, true, ""), {}), 1);
    QCOMPARE(DisplayCaptureEngine::displayNumber(display(98, {}, false, ""), {}), 2);
    const QString name = DisplayCaptureEngine::displayScreenshotFileName(kRight, "2026-12-15T13:03:27Z", "jpeg", available);
    QVERIFY(name.startsWith("Screenshot Display3 2026-12-1"));
    QVERIFY(name.endsWith(".jpeg"));
  }

  void refusalsAreImmediate() {
    AllDisplaysFixture f;
    std::optional<DisplayCaptureResult> got;
    f.engine.captureDisplays({}, [&](const DisplayCaptureResult& r) { got = r; });
    QCOMPARE(got->error->kind(), DisplayCaptureError::Kind::noDisplaysSelected);
    f.engine.captureDisplays({kLeft}, [](const DisplayCaptureResult&) {});
    QVERIFY(f.engine.isCapturing());
    got.reset();
    f.engine.captureDisplays({kLeft}, [&](const DisplayCaptureResult& r) { got = r; });
    QCOMPARE(got->error->kind(), DisplayCaptureError::Kind::alreadyCapturing);
    QTRY_VERIFY(!f.engine.isCapturing());
  }

  void progressAndPartialFailure() {
    AllDisplaysFixture f;
    f.failing = {22};
    QList<double> progress;
    connect(&f.engine, &DisplayCaptureEngine::stateChanged, this, [&] { progress << f.engine.captureProgress(); });
    std::optional<DisplayCaptureResult> got;
    f.engine.captureDisplays({kLeft, kRight, kAbove}, [&](const DisplayCaptureResult& r) { got = r; });
    QTRY_VERIFY(got.has_value());
    QCOMPARE(got->error->kind(), DisplayCaptureError::Kind::multipleCaptureFailed);
    QCOMPARE(got->error->errorDescriptions(), QStringList{"display 22 failed"});
    QCOMPARE(got->images.size(), 2);  // the displays that worked are kept
    QVERIFY(progress.contains(1.0 / 3) && progress.contains(2.0 / 3) && progress.last() == 1.0);
  }

  // One refusal for every display (the desktop answers once for all) is said once.
  void oneReasonForSeveralDisplaysIsSaidOnce() {
    const DisplayCaptureError error = DisplayCaptureError::multipleCaptureFailed(
        {"the desktop did not allow the screenshot", "the desktop did not allow the screenshot", "display 22 failed"});
    QCOMPARE(error.description(),
             QStringLiteral("Failed to capture multiple displays: the desktop did not allow the screenshot, display 22 failed"));
  }

  void aDisplayThatNeverAnswersDoesNotHoldTheEngine() {
    AllDisplaysFixture f;
    f.hanging = {22};
    std::optional<DisplayCaptureResult> got;
    f.engine.captureDisplays({kLeft, kRight}, [&](const DisplayCaptureResult& r) { got = r; });
    QTRY_VERIFY(got.has_value());
    QVERIFY(!f.engine.isCapturing());
    QCOMPARE(got->images.size(), 1);
    QCOMPARE(got->error->errorDescriptions(), QStringList{"Display capture timed out"});
    QTest::qWait(700);  // the late answer is dropped
    QCOMPARE(got->images.size(), 1);
  }

  // The engine lets go of a capture's completion once it has called it, though its timer for
  // displays that never answer runs on: what the completion holds (a still a quit waits for)
  // ends with it.
  void aCalledCompletionIsLetGo() {
    DisplayCaptureEngine engine([](quint32) { return DisplayStill{QImage(8, 8, QImage::Format_RGB32), {}}; },
                                &saveWithEncoder, [] { return QList<DisplayInfo>{kLeft}; }, [] { return QString(); },
                                Scheduler::main(), 60000);
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool called = false;
    engine.captureDisplays({kLeft}, [&called, held](const DisplayCaptureResult&) { called = true; });
    held.reset();
    QTRY_VERIFY(called);
    QTRY_VERIFY(watch.expired());
  }

  void allDisplaysSavesRecordsAndReports() {
    AllDisplaysFixture f;
    LogCapture log;
    f.flow.captureAllDisplaysFromHotkey();
    QCOMPARE(f.service->stillsInProgress(), 1);  // from the key to the report
    QTRY_COMPARE(f.notifications.size(), 1);
    QTRY_COMPARE(f.service->stillsInProgress(), 0);
    QCOMPARE(f.notifications.first(), "Multi-Display Capture Complete|Saved Display 1 and Display 2 to Shots");
    const QStringList files = f.files();
    QCOMPARE(files.size(), 2);
    QVERIFY(files[0].startsWith("Screenshot Display1 "));
    QVERIFY(files[1].startsWith("Screenshot Display2 "));
    QCOMPARE(files[0].mid(20), files[1].mid(20));
    QCOMPARE(f.history.events().size(), 2);
    QCOMPARE(f.revealed.size(), 2);
    QVERIFY(log.hasLine("✅ HOTKEY: Save successful, saved 2 files"));
    QCOMPARE(log.lines().join('\n').count("📁 HOTKEY: Saved Display"), 2);  // one entry, two lines

    // The same second again: new names, the first files untouched, each record its own file.
    f.notifications.clear();
    f.flow.captureAllDisplaysFromMenu();
    QTRY_COMPARE(f.notifications.size(), 1);
    QCOMPARE(f.files().size(), 4);
    QCOMPARE(f.history.events().size(), 4);
  }

  void oneFailedDisplayKeepsTheOthers() {
    AllDisplaysFixture f;
    f.failing = {22};
    f.flow.captureAllDisplaysFromMenu();
    QTRY_COMPARE(f.notifications.size(), 1);
    QCOMPARE(f.notifications.first(), "Multi-Display Capture Partially Saved|Saved 1 of 2 displays to Shots. Failed displays: 2.");
    QCOMPARE(f.files().size(), 1);
    QCOMPARE(f.history.events().size(), 1);
  }

  void secondRequestWhileBusyIsRefused() {
    AllDisplaysFixture f;
    f.hanging = {11};
    LogCapture log;
    f.flow.captureAllDisplaysFromMenu();
    f.flow.captureAllDisplaysFromHotkey();
    QVERIFY(log.hasLine("❌ HOTKEY: Capture failed: A capture operation is already in progress"));
    QCOMPARE(f.notifications.first(),
             "Multi-Display Capture Failed|Failed to capture displays: A capture operation is already in progress");
    QTRY_COMPARE(f.notifications.size(), 2);
    QTest::qWait(700);
    QCOMPARE(f.history.events().size(), 1);  // the first request's one answering display
  }

  void blockedAndNotesOff() {
    AllDisplaysFixture f;
    f.recording = true;
    LogCapture log;
    f.flow.captureAllDisplaysFromMenu();
    QCOMPARE(f.notifications, QStringList{"Screenshot Blocked|Screenshots are disabled while recording is active"});
    QVERIFY(!log.contains("MENU"));
    f.recording = false;
    f.notifications.clear();
    f.showNotes = false;
    f.flow.captureAllDisplaysFromHotkey();
    QTRY_COMPARE(f.history.events().size(), 2);
    QVERIFY(f.notifications.isEmpty());
  }
};

QUILLORA_TEST_MAIN(DisplayCaptureEngineTest)
#include "test_display_capture_engine.moc"
