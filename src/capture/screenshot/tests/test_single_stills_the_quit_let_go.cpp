// A single still (a display, a window picked by us, a window the desktop's chooser gave) is in
// place a moment before the main thread records and tells it. A quit that lets go of it in that
// moment says the screenshot was not saved: the file goes then, and it is neither listed nor told
// as captured afterwards. In a process of its own: letting go is for good.
#include "platform/testing/test_registry.h"

#include "capture/screenshot/screenshot_manager.h"
#include "platform/foundation/pending_saves.h"
#include "fixtures/screenshot_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>

class SingleStillsTheQuitLetGoTest : public QObject {
  Q_OBJECT
 private slots:
  void aStillInPlaceButNotYetRecordedIsRemovedWhenTheQuitLetsGo() {
    ScreenshotFixture f(true);
    f.service->captureFocusDisplay(7);
    f.service->captureWindowScreenshot(42, false, std::nullopt, true, nullptr);
    f.service->takeWindowScreenshot(false);  // the desktop's chooser
    // The main thread does not turn meanwhile: each still's record waits in its queue.
    const auto entries = [&] { return QDir(f.folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); };
    const auto inPlace = [&] { return QDir(f.folder).entryList(QDir::Files, QDir::Name); };
    const QDeadlineTimer deadline(60000);
    while (inPlace().size() < 3 && !deadline.hasExpired()) QThread::msleep(20);
    QCOMPARE(inPlace().size(), 3);
    QCOMPARE(f.service->stillsInProgress(), 3);

    PendingSaves::leaveUnfinished();  // the quit, as it says "Screenshot Not Saved"
    QTRY_COMPARE(f.service->stillsInProgress(), 0);
    QTest::qWait(200);
    QCOMPARE(entries(), QStringList());
    QCOMPARE(f.history.events().size(), 0);
    QCOMPARE(f.notifications, QStringList());
  }
};

QUILLORA_TEST_MAIN(SingleStillsTheQuitLetGoTest)
#include "test_single_stills_the_quit_let_go.moc"
