// An all-displays capture lists its files only once every display's is written. A quit that lets
// go of the set while one display is still encoding (a slow format on a busy processor) says the
// screenshot was not saved: the file of a display already written is removed then, and nothing of
// the set is listed or told later. In a process of its own: letting go is for good.
#include "platform/testing/test_registry.h"

#include "capture/screenshot/all_displays_capture.h"
#include "capture/screenshot/display_capture_engine.h"
#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"
#include "fixtures/screenshot_fixture.h"

#include <QDir>
#include <QSemaphore>
#include <QTest>

namespace {

DisplayInfo letGoDisplay(quint32 id, QRectF bounds, bool isMain, const QString& name) {
  DisplayInfo d;
  d.displayID = id;
  d.bounds = bounds;
  d.isMain = isMain;
  d.intelligentName = name;
  return d;
}

}  // namespace

class DisplaySetTheQuitLetGoTest : public QObject {
  Q_OBJECT
 private slots:
  void aDisplayWrittenBeforeTheQuitLetGoOfItsSetIsNotLeftUnlisted() {
    ScreenshotFixture f;
    const QList<DisplayInfo> displays{letGoDisplay(11, {0, 0, 1920, 1080}, true, "Main Display"),
                                      letGoDisplay(22, {1920, 0, 1920, 1080}, false, "Right Display")};
    // The second display's encoding goes on until the quit has let go.
    auto slowOne = std::make_shared<QSemaphore>();
    DisplayCaptureEngine engine{[&](quint32) { return DisplayStill{noisyImage(64, 48), {}}; },
                                [slowOne](const QImage& image, const QString& path, ImageFormat format, int webP,
                                          double quality, QString* error, int*) {
                                  if (path.contains(QLatin1String("Display2"))) slowOne->acquire();
                                  const ImageSaveResult result = ImageIOEncoding::saveImage(image, path, format, webP, quality);
                                  if (result.ok()) return result.path;
                                  if (error) *error = result.error->description();
                                  return QString();
                                },
                                [&] { return displays; }, [&] { return f.folder; }, Scheduler::main(), 3000};
    AllDisplaysCapture flow{*f.service, engine,
                            {[] {}, [&] { return DisplayCaptureEngine::sortedInCaptureOrder(displays); }, [] { return true; },
                             [] { return ImageFormat(ImageFormat::png); }}};
    const auto entries = [&] {
      return QDir(f.folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    flow.captureAllDisplaysFromHotkey();
    // The first display's file in place under its name (its hidden staging file may come first).
    QTRY_VERIFY2(entries().size() == 1 && entries().first().startsWith(QLatin1String("Screenshot Display1 ")),
                 qPrintable(entries().join(QLatin1Char(' '))));
    QCOMPARE(f.service->stillsInProgress(), 1);

    PendingSaves::leaveUnfinished();  // the quit, as it says "Screenshot Not Saved"
    QCOMPARE(entries(), QStringList());
    slowOne->release();
    QTRY_COMPARE(f.service->stillsInProgress(), 0);
    QTest::qWait(200);
    QCOMPARE(entries(), QStringList());
    QCOMPARE(f.history.events().size(), 0);
    QCOMPARE(f.notifications, QStringList());
  }
};

QUILLORA_TEST_MAIN(DisplaySetTheQuitLetGoTest)
#include "test_display_set_the_quit_let_go.moc"
