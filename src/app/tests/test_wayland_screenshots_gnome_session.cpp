// Screenshots of the real application on GNOME's own desktop, driven through its doors (the
// launcher's `quillora --action`, the session bus, a selection dragged with the pointer): each
// picture is the shell's own, and the copy GNOME's screenshot service wrote into Pictures for it is
// gone, while the user's own Screenshot.png there keeps its bytes.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/desktop_screenshot_checks.h"
#include "app/tests/quillora_app_process.h"
#include "capture/screenshot/desktop_capture_notice.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {

using DesktopScreenshots::savedScreenshots;
using DesktopScreenshots::seedSettings;
using WaylandSession::picturesFolderNow;

const QString kReady = DesktopScreenshots::kReady;
const QString kOwnQuestion = QStringLiteral("📷 Screenshot permission: waiting for the user's answer");
const QString kHeldBack = QStringLiteral("the desktop already shows a screenshot question");

}  // namespace

class WaylandScreenshotsGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_GNOME_SESSION();
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(true));
  }

  // Full screen from the launcher, then a selection over the frozen still: the shell's pixels each
  // time, and Pictures as the user left it.
  void fullScreenAndSelectionAreTheShellsPixels() {
    QVERIFY(DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot.png")));
    DesktopScreenshots::verifyFullScreenAndSelection();
  }

  // All displays, one picture each, the shell's own; Pictures as the user left it.
  void allDisplaysAreTheShellsPixels() { DesktopScreenshots::verifyAllDisplays(); }

  // Pictures on a full volume: GNOME makes its next Screenshot-<N>.png and writes what fits.
  void aFullPicturesFolderIsSaidAndTakesNothing() {
    DesktopScreenshots::verifyAFullPicturesFolderIsSaid([] { return DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot.png")); });
  }

  // GNOME's portal backend, started by the request itself (as after a crash or a restart of it),
  // writes its screenshot and never answers: once we stop waiting, that file goes, the user's own
  // Screenshot.png keeps its bytes, and the notice blames the desktop's silence. By both doors: the
  // full screen, read in the application, and the selection's still, read in the screenshot tool.
  void aScreenshotGnomeNeverAnswersLeavesNoFile_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("full screen") << QStringLiteral("fullscreen");
    QTest::newRow("selection") << QStringLiteral("selection");
  }

  void aScreenshotGnomeNeverAnswersLeavesNoFile() {
    QFETCH(QString, mode);
    const QString own = QDir::home().filePath(QStringLiteral("Pictures/Screenshot.png"));
    if (!QFileInfo::exists(own)) {
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(QColor(1, 2, 3));
      QVERIFY(picture.save(own));
    }
    const QMap<QString, QByteArray> pictures = picturesFolderNow();
    const QStringList saved = savedScreenshots();
    QVERIFY(seedSettings());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(app.log()));
    // This session's bus started the backend for its portal: ended by its PID, it is started
    // again by the next request, which it then never answers.
    const qint64 backend = GnomeDesktop::portalBackendPid();
    QVERIFY(backend > 0);
    QCOMPARE(::kill(pid_t(backend), SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(GnomeDesktop::portalBackendPid(), qint64(0), 10000);
    NotificationWatch notices;

    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {mode}));
    QTRY_VERIFY_WITH_TIMEOUT(picturesFolderNow() != pictures, 30000);  // written, unanswered
    const QString title = QStringLiteral("Screenshot Not Saved");
    QTRY_VERIFY_WITH_TIMEOUT(!notices.bodiesTitled(title).isEmpty(), 80000);
    QCOMPARE(notices.bodiesTitled(title), QStringList{QStringLiteral("Screenshot was not saved: the desktop did not answer in time.")});
    QCOMPARE(picturesFolderNow(), pictures);
    QCOMPARE(savedScreenshots(), saved);
    QVERIFY(GnomeDesktop::portalBackendPid() > 0);
    app.stop();
  }

  // GNOME's first "Allow Applications to Take Screenshots?", come for a selection, is the
  // application's: the selection tool starts only once it is answered (a tool ended while the
  // dialog was up took the answer with it), and the next still asks nothing.
  void aSelectionsFirstQuestionIsTheApplications() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    QVERIFY(seedSettings());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(app.log()));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QVERIFY2(app.waitForLine(QStringLiteral("📷 Screenshot permission: waiting for the user's answer"), 30000),
             qPrintable(app.log().right(3000)));
    app.pump(3000);  // the dialog up
    const QString started = QStringLiteral("🚀 HOTKEY: screencapture started");
    QVERIFY2(!app.log().contains(started), qPrintable(app.log().right(3000)));
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow
    QVERIFY2(app.waitForLine(started, 30000), qPrintable(app.log().right(3000)));
    QTRY_VERIFY_WITH_TIMEOUT(!SessionTools::visibleWindowsTitled(QStringLiteral("quillora-screencapture selection")).isEmpty(),
                             30000);
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"),
                                QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                QStringLiteral("150"), QStringLiteral("150"), QStringLiteral("mousemove"),
                                QStringLiteral("300"), QStringLiteral("250"), QStringLiteral("mouseup"), QStringLiteral("1")}),
             0);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Screenshot saved: "), 30000), qPrintable(app.log().right(3000)));

    // Kept: the next still is saved without a dialog.
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")}));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(app.log().right(3000)));
    QCOMPARE(app.count(QStringLiteral("📷 Screenshot permission: waiting for the user's answer")), 1);
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    app.stop();
  }

  // A copy ended (SIGTERM, as at a logout) while GNOME's first "Allow Applications to Take
  // Screenshots?" was up says nothing of the screenshot the user stopped. The dialog it leaves up
  // (the shell shows one at a time, and cannot close it for us) holds the next copy's full screen
  // back, untimed and with a word to the user, until it is answered; an answer there reaches
  // nobody, so that copy then asks its own question, and the screenshot is saved.
  void aQuestionLeftUpByAnEndedCopyHoldsTheNextOneBack_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("displayMode");
    QTest::newRow("full screen") << QStringLiteral("fullscreen") << QStringLiteral("single");
    QTest::newRow("all displays") << QStringLiteral("allDisplays") << QStringLiteral("multi");
  }
  void aQuestionLeftUpByAnEndedCopyHoldsTheNextOneBack() {
    QFETCH(QString, mode);
    QFETCH(QString, displayMode);
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    QVERIFY(seedSettings(displayMode));
    const QString ready = QStringLiteral("✅ App Shortcuts parameters refreshed");
    const QString ownQuestion = QStringLiteral("📷 Screenshot permission: waiting for the user's answer");
    const QString notSaved = QStringLiteral("Screenshot Not Saved");
    NotificationWatch notices;
    {
      QuilloraAppProcess first;
      QVERIFY2(first.waitForLine(ready, 60000), qPrintable(first.log()));
      QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {mode}));
      QVERIFY2(first.waitForLine(ownQuestion, 30000), qPrintable(first.log().right(3000)));
      first.pump(1500);  // the dialog up
      QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
      QVERIFY2(first.waitForExit(20000), qPrintable(first.log().right(3000)));
      QVERIFY2(!first.log().contains(QStringLiteral("Full screenshot saved")), qPrintable(first.log().right(3000)));
    }
    QTest::qWait(1000);  // a notice sent on the way out is on the bus by now
    QStringList said = notices.notices();
    said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));

    QVERIFY(seedSettings(QStringLiteral("single")));

    QuilloraAppProcess second;
    QVERIFY2(second.waitForLine(ready, 60000), qPrintable(second.log()));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")}));
    QVERIFY2(second.waitForLine(QStringLiteral("the desktop already shows a screenshot question"), 30000),
             qPrintable(second.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(notices.bodiesTitled(DesktopCaptureNotice::earlierQuestionOpenTitle()),
                              QStringList{DesktopCaptureNotice::earlierQuestionOpen()}, 10000);
    second.pump(3000);
    QVERIFY2(!second.contains(ownQuestion), qPrintable(second.log().right(3000)));
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow, to nobody
    QVERIFY2(second.waitForLine(ownQuestion, 30000), qPrintable(second.log().right(3000)));
    second.pump(1000);  // its own dialog up
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow
    QVERIFY2(second.waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(second.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 1, 10000);
    QVERIFY2(notices.bodiesTitled(notSaved).isEmpty(), qPrintable(notices.notices().join(QLatin1Char('\n'))));
    QCOMPARE(notices.bodiesTitled(DesktopCaptureNotice::earlierQuestionOpenTitle()).size(), 1);
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    second.stop();
  }

  // A lens opened while the shell shows a dialog left up by a gone asker waits for it; closed
  // meanwhile, it stops waiting at once: once that dialog goes, nobody is asked for the closed
  // lens and no picture of the desktop is taken for it, and the word to the user is taken back.
  void aLensClosedWhileHeldBackAsksNothingAndTakesNothing() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    QVERIFY(seedSettings());
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(kReady, 60000), qPrintable(app.log()));
    QVERIFY(GnomeDesktop::leaveAccessDialogOfAGoneAsker());
    PortalRequestWatch requests(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));
    QVERIFY2(app.waitForLine(kHeldBack, 30000), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(notices.bodiesTitled(DesktopCaptureNotice::earlierQuestionOpenTitle()).size(), 1, 10000);
    QVERIFY(callAppAction(QStringLiteral("ToggleMagnifier")));  // closed
    QVERIFY2(app.waitForLine(QStringLiteral("📷 Screenshot permission: stopped waiting"), 5000), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(notices.closed(), 1, 5000);

    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Escape")}));  // the one left up goes
    app.pump(4000);
    QVERIFY2(!app.contains(kOwnQuestion), qPrintable(app.log().right(3000)));
    QCOMPARE(requests.count(), 0);
    QVERIFY(!app.contains(QStringLiteral("❌ Magnifier")));
    QCOMPARE(notices.bodiesTitled(DesktopCaptureNotice::earlierQuestionOpenTitle()).size(), 1);
    app.stop();
  }

  // Every still held back by that dialog tells the user once, however many wait (a full screen,
  // then a selection); one Cancel ends them all and takes the word back, and a later still held
  // back tells again. Its word goes too once our own question is up.
  void aHeldBackStillIsToldOnceUntilTheWaitEnds() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    QVERIFY(seedSettings());
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(kReady, 60000), qPrintable(app.log()));
    QVERIFY(GnomeDesktop::leaveAccessDialogOfAGoneAsker());
    const auto waitingNotices = [&notices] { return notices.bodiesTitled(DesktopCaptureNotice::earlierQuestionOpenTitle()).size(); };
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")}));
    QVERIFY2(app.waitForLine(kHeldBack, 30000), qPrintable(app.log().right(3000)));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
    QTRY_COMPARE_WITH_TIMEOUT((app.pump(50), app.count(kHeldBack)), 2, 10000);
    app.pump(2000);
    QCOMPARE(waitingNotices(), 1);
    QCOMPARE(notices.closed(), 0);

    QProcess command;
    command.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("cancel-selection")});
    QVERIFY(command.waitForFinished(30000) && command.exitCode() == 0);
    QTRY_COMPARE_WITH_TIMEOUT((app.pump(50), app.count(QStringLiteral("📷 Screenshot permission: stopped waiting"))), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(notices.closed(), 1, 5000);

    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")}));
    QTRY_COMPARE_WITH_TIMEOUT((app.pump(50), app.count(kHeldBack)), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(waitingNotices(), 2, 10000);
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Escape")}));  // the one left up goes
    QVERIFY2(app.waitForLine(kOwnQuestion, 30000), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(notices.closed(), 2, 5000);
    app.pump(1000);  // our own dialog up
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 1, 10000);
    QCOMPARE(waitingNotices(), 2);
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    app.stop();
  }

  // A cancel (the Cancel Selection command) while GNOME's first screenshot question is up ends the
  // still at once and says nothing; the dialog stays, and the Allow given in it later is kept,
  // with no screenshot taken for the request that was cancelled.
  void aCancelWhileTheDesktopAsksEndsTheStillQuietly_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("displayMode");
    QTest::newRow("full screen") << QStringLiteral("fullscreen") << QStringLiteral("single");
    QTest::newRow("all displays") << QStringLiteral("allDisplays") << QStringLiteral("multi");
  }
  void aCancelWhileTheDesktopAsksEndsTheStillQuietly() {
    QFETCH(QString, mode);
    QFETCH(QString, displayMode);
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    QVERIFY(seedSettings(displayMode, true));  // what a failure would say, said
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(app.log()));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {mode}));
    QVERIFY2(app.waitForLine(QStringLiteral("📷 Screenshot permission: waiting for the user's answer"), 30000),
             qPrintable(app.log().right(3000)));
    app.pump(1000);  // the dialog up
    QProcess command;
    command.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("cancel-selection")});
    QVERIFY(command.waitForFinished(30000) && command.exitCode() == 0);
    QVERIFY2(app.waitForLine(QStringLiteral("📷 Screenshot permission: stopped waiting"), 5000), qPrintable(app.log().right(3000)));
    app.pump(2000);
    QStringList said = notices.notices();
    said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));

    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow
    QVERIFY2(app.waitForLine(QStringLiteral("📷 Screenshot permission: the user allowed screenshots"), 20000),
             qPrintable(app.log().right(3000)));
    app.pump(2000);
    QVERIFY(savedScreenshots().isEmpty());
    said = notices.notices();
    said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    app.stop();
  }

  // The user answers GNOME's first "Allow Applications to Take Screenshots?" only after every bound
  // of a screenshot has passed: the screenshot of every display waits for that answer, is saved,
  // and the Allow is kept, so that the next one asks nothing.
  void allDisplaysWaitForTheFirstDialogHoweverLong() {
    QVERIFY(GnomeDesktop::setScreenshotsAllowed(false));
    const auto restore = qScopeGuard([] { GnomeDesktop::setScreenshotsAllowed(true); });
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    const QMap<QString, QByteArray> pictures = picturesFolderNow();
    QVERIFY(seedSettings(QStringLiteral("multi")));
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000), qPrintable(app.log()));
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("allDisplays")}));
    app.pump(70000);
    QStringList said = notices.notices();
    said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));  // nothing failed meanwhile
    QVERIFY(GnomeDesktop::pressKeys({QStringLiteral("Tab"), QStringLiteral("Return")}));  // Allow
    QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 2, 30000);
    QVERIFY2(notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")).isEmpty(),
             qPrintable(notices.notices().join(QLatin1Char('\n'))));
    for (const QString& path : savedScreenshots()) QFile::remove(path);
    QCOMPARE(picturesFolderNow(), pictures);

    // Asked nothing now: saved without an answer.
    QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("allDisplays")}));
    QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 2, 30000);
    QCOMPARE(picturesFolderNow(), pictures);
    app.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandScreenshotsGnomeSessionTest)
#include "test_wayland_screenshots_gnome_session.moc"
