// Screenshots of the real application on KDE's own portal (KWin with xdg-desktop-portal-kde),
// driven through its doors (the launcher's `quillora --action`, the session bus, a selection
// dragged with the pointer): each picture is KWin's own, the copy KDE's screenshot service wrote
// into Pictures for it is gone, and the user's own files there keep their bytes. KDE never asks
// before a still, so the first one is saved at once, with nothing asked of the user.
#include "platform/testing/test_registry.h"

#include "app/tests/desktop_screenshot_checks.h"
#include "app/tests/desktop_still_quits.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {

// The user's own pictures at the names KDE's backend may give its screenshots in the six seconds
// from `now`, with their bytes; empty when one could not be made.
QMap<QString, QByteArray> ownFilesAtKdesNames(const QDir& pictures, const QDateTime& now) {
  QMap<QString, QByteArray> own;
  for (int second = 0; second < 6; ++second) {
    const QString name = now.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"));
    QFile file(pictures.filePath(name));
    if (!DesktopScreenshots::saveOwnPicture(name) || !file.open(QIODevice::ReadOnly)) return {};
    own.insert(name, file.readAll());
  }
  return own;
}

// The user's files the application has moved out of KDE's way.
QStringList keptAside(const QDir& pictures) {
  return pictures.entryList({QStringLiteral(".Screenshot_*.kept")}, QDir::Files | QDir::Hidden);
}

// A still of `mode` (the launcher's full screen by default, else asked on the bus), at the moment
// it moves the first of the user's files out of KDE's way (false when it moved none in a while).
bool aStillMovesTheFirstAside(const QDir& pictures, const QString& mode = {}) {
  if (mode.isEmpty()
          ? !QProcess::startDetached(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")})
          : !callAppAction(QStringLiteral("TakeScreenshot"), {mode}))
    return false;
  QElapsedTimer waited;
  waited.start();
  while (keptAside(pictures).isEmpty() && waited.elapsed() < 30000) QThread::usleep(200);
  return !keptAside(pictures).isEmpty();
}

// Pictures as it was before a test seeded it (`before`), when the guard goes; no screenshot saved.
auto restoredAtTheEnd(const QDir& pictures) {
  return qScopeGuard([pictures, before = pictures.entryList(QDir::Files | QDir::Hidden)] {
    for (const QString& name : pictures.entryList(QDir::Files | QDir::Hidden))
      if (!before.contains(name)) QFile::remove(pictures.filePath(name));
    DesktopScreenshots::removeSavedScreenshots();
  });
}

}  // namespace

class WaylandScreenshotsKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_KDE_SESSION();
    // Named as GNOME names its screenshots, and as KDE names them, from long ago.
    QVERIFY(DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot.png")));
    QVERIFY(DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot_20250101_120000.png")));
  }

  // The session's first still: full screen from the launcher, then a selection over the frozen
  // still.
  void fullScreenAndSelectionAreKWinsPixels() { DesktopScreenshots::verifyFullScreenAndSelection(); }

  void allDisplaysAreKWinsPixels() { DesktopScreenshots::verifyAllDisplays(); }

  // A logout (SIGTERM) or a closed terminal (SIGHUP) at the first instant of the request, as the
  // first of seventy files of the user's at the names KDE may pick is moved out of its way: the
  // quit closes the request, which KDE does not heed, and writes its screenshot all the same. Once
  // the application has left, and two seconds on, and after its next start, each file is at its
  // name with its own bytes, nothing hidden of ours is left, and the full screen is said as not
  // saved. The same for the still a selection is drawn over, asked by the selection's own process,
  // which the quit ends.
  void aQuitAtTheRequestsFirstInstantLeavesTheUserFilesWhole_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("mode");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QString();
    QTest::newRow("SIGHUP") << int(SIGHUP) << QString();
    QTest::newRow("SIGTERM, selection") << int(SIGTERM) << QStringLiteral("selection");
  }
  void aQuitAtTheRequestsFirstInstantLeavesTheUserFilesWhole() {
    QFETCH(int, signalNumber);
    QFETCH(QString, mode);
    QVERIFY(DesktopScreenshots::seedSettings());
    const QDir pictures = DesktopStillQuits::pictures();
    const auto restore = restoredAtTheEnd(pictures);
    QVERIFY(DesktopStillQuits::saveOwnPicturesNamedForSeconds(QDateTime::currentDateTime(), 70, 256));
    const QMap<QString, QByteArray> users = WaylandSession::picturesFolderNow();
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
    QVERIFY2(aStillMovesTheFirstAside(pictures, mode), qPrintable(app.log().right(3000)));
    QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    for (const char* when : {"at the exit", "2 s after the exit"}) {
      const QStringList differing = DesktopStillQuits::differencesFrom(users);
      QVERIFY2(differing.isEmpty(), qPrintable(QString::fromLatin1(when) + QStringLiteral(": ") + differing.join(u' ') +
                                               u'\n' + app.log().right(3000)));
      QTest::qWait(2000);
    }
    QVERIFY2(!app.contains(QStringLiteral("✅ Quit: screenshots saved")), qPrintable(app.log().right(3000)));
    QVERIFY2(DesktopScreenshots::savedScreenshots().isEmpty(), qPrintable(app.log().right(3000)));
    QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Captured")), QStringList());
    if (mode.isEmpty()) QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")).size(), 1);
    // Nothing is left for a next start: the record of the request is gone with its file.
    QCOMPARE(QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillora/ScreenshotRequests"))
                 .entryList({QStringLiteral("*.record")}, QDir::Files),
             QStringList());

    QuilloraAppProcess next;
    QVERIFY2(next.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(next.log()));
    next.pump(2000);
    QVERIFY2(DesktopStillQuits::differencesFrom(users).isEmpty(), qPrintable(next.log().right(3000)));
  }

  // Killed while the user's files at the names KDE may pick are out of its way: the next start
  // takes away the screenshot KDE wrote for the killed run's request, known by that request's
  // record, and puts each file back at its name, with no still asked for: a next start at once,
  // while KDE may still be writing, and one once its file is long written.
  void filesAsideWhenKilledAreBackAtTheNextStart_data() {
    QTest::addColumn<int>("restartAfterMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("8 s on") << 8000;
  }
  void filesAsideWhenKilledAreBackAtTheNextStart() {
    QFETCH(int, restartAfterMs);
    QVERIFY(DesktopScreenshots::seedSettings());
    const QDir pictures(QDir::home().filePath(QStringLiteral("Pictures")));
    const QDateTime now = QDateTime::currentDateTime();
    const auto restore = restoredAtTheEnd(pictures);
    QVERIFY(!ownFilesAtKdesNames(pictures, now).isEmpty());
    const QMap<QString, QByteArray> users = WaylandSession::picturesFolderNow();
    {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
      QVERIFY2(aStillMovesTheFirstAside(pictures), qPrintable(app.log().right(3000)));
      QVERIFY(::kill(pid_t(app.processId()), SIGKILL) == 0);
      QVERIFY(app.waitForExit(10000));
    }
    QTest::qWait(restartAfterMs);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
    QTRY_VERIFY2_WITH_TIMEOUT(DesktopStillQuits::differencesFrom(users).isEmpty(),
                              qPrintable(DesktopStillQuits::differencesFrom(users).join(u' ') + u'\n' + app.log().right(3000)), 15000);
  }

  // KDE's backend stopped for 70 s in the middle of a still: past the still's own bound the user
  // hears it was not saved; KDE, going on, names its file for the second it woke, well past that
  // bound, and writes over whatever has that name. Every file of the user's keeps its bytes.
  void aLateAnswerPastTheBoundWritesOverNothingOfTheUsers() {
    QVERIFY(DesktopScreenshots::seedSettings());
    const QDir pictures = DesktopStillQuits::pictures();
    const auto restore = restoredAtTheEnd(pictures);
    QVERIFY(DesktopStillQuits::saveOwnPicturesNamedForSeconds(QDateTime::currentDateTime(), 120));
    const QMap<QString, QByteArray> users = WaylandSession::picturesFolderNow();
    NotificationWatch notices;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
    const pid_t backend = pid_t(KdeDesktop::portalBackendPid());
    QVERIFY(backend > 0);
    QElapsedTimer waited;
    waited.start();
    QVERIFY2(aStillMovesTheFirstAside(pictures), qPrintable(app.log().right(3000)));
    QCOMPARE(::kill(backend, SIGSTOP), 0);
    auto resume = qScopeGuard([backend] { ::kill(backend, SIGCONT); });
    QTRY_VERIFY_WITH_TIMEOUT(!notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")).isEmpty(), 90000);
    QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")),
             QStringList{QStringLiteral("Screenshot was not saved: the desktop did not answer in time.")});
    while (waited.elapsed() < 70000) app.pump(100);
    resume.dismiss();
    QCOMPARE(::kill(backend, SIGCONT), 0);
    // KDE writes within moments of waking, and answers.
    app.pump(5000);
    const QStringList differing = DesktopStillQuits::differencesFrom(users);
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u' ') + u'\n' + app.log().right(4000)));
    QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Captured")), QStringList());
    app.stop();
    QVERIFY(DesktopStillQuits::differencesFrom(users).isEmpty());
  }

  // Pictures on a full volume: KDE makes its file at the name of the request's second, cannot
  // write into it, and says the request failed.
  void aFullPicturesFolderIsSaidAndTakesNothing() {
    DesktopScreenshots::verifyAFullPicturesFolderIsSaid([] {
      return DesktopStillQuits::saveOwnPicturesNamedForSeconds(QDateTime::currentDateTime(), 10);
    });
  }
};

QUILLORA_TEST_MAIN(WaylandScreenshotsKdeSessionTest)
#include "test_wayland_screenshots_kde_session.moc"
