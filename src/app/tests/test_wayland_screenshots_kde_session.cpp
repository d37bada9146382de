// Screenshots of the real application on KDE's own portal (KWin with xdg-desktop-portal-kde),
// driven through its doors (the launcher's `quillora --action`, the session bus, a selection
// dragged with the pointer): each picture is KWin's own, the copy KDE's screenshot service wrote
// into Pictures for it is gone, and the user's own files there keep their bytes. KDE never asks
// before a still, so the first one is saved at once, with nothing asked of the user.
#include "platform/testing/test_registry.h"

#include "app/tests/desktop_screenshot_checks.h"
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

  // A logout (SIGTERM) or a closed terminal (SIGHUP) while the user's files at the names KDE may
  // pick are out of its way: the quit closes the request, which KDE does not heed, and writes its
  // screenshot all the same; once the application has left, each file is at its name with its
  // own bytes, and nothing hidden of ours is left.
  void aQuitDuringTheRequestLeavesTheUserFilesWhole_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void aQuitDuringTheRequestLeavesTheUserFilesWhole() {
    QFETCH(int, signalNumber);
    QVERIFY(DesktopScreenshots::seedSettings());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
    // A still first, as in a session some time under way: KDE's backend is up, and answers a
    // request at once (the first one waits for it to start).
    const auto takeScreenshot = [] {
      return QProcess::startDetached(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
    };
    QVERIFY(takeScreenshot());
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved"), 60000), qPrintable(app.log().right(3000)));
    const QDir pictures(QDir::home().filePath(QStringLiteral("Pictures")));
    const QMap<QString, QByteArray> own = ownFilesAtKdesNames(pictures, QDateTime::currentDateTime());
    QVERIFY(!own.isEmpty());
    const auto aside = [&pictures] { return keptAside(pictures); };
    const auto cleanUp = qScopeGuard([&] {
      for (const QString& name : aside()) QFile::remove(pictures.filePath(name));
      for (const QString& name : own.keys()) QFile::remove(pictures.filePath(name));
      DesktopScreenshots::removeSavedScreenshots();
    });
    QVERIFY(takeScreenshot());
    QElapsedTimer waited;
    waited.start();
    while (aside().isEmpty() && waited.elapsed() < 30000) QThread::usleep(1000);
    QVERIFY2(!aside().isEmpty(), qPrintable(app.log().right(3000)));
    // A moment into the request: KDE's backend has begun its screenshot, and goes on with it.
    QTest::qWait(40);
    QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    // Whatever KDE still writes for the closed request, it writes within a moment.
    QTest::qWait(3000);
    QStringList notTheirs;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
      QFile file(pictures.filePath(it.key()));
      if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value()) notTheirs << it.key();
    }
    QVERIFY2(notTheirs.isEmpty(), qPrintable(notTheirs.join(QLatin1Char(' ')) + QLatin1Char('\n') + app.log().right(3000)));
    QVERIFY2(aside().isEmpty(), qPrintable(aside().join(QLatin1Char(' '))));
    // The screenshot KDE took for it is the still asked for, saved before the application left;
    // on a busy machine KDE may not have finished writing it in the moment the quit gives it, and
    // then the still is told as not saved.
    if (app.contains(QStringLiteral("after the request was withdrawn")))
      QVERIFY2(DesktopScreenshots::savedScreenshots().size() == 2 ||
                   app.contains(QStringLiteral("Notification sent: Screenshot Not Saved")),
               qPrintable(app.log().right(3000)));
  }

  // Killed while the user's files at the names KDE may pick are out of its way: the next start
  // puts each back at its name, with no still asked for; only one whose name KDE's file took
  // stays aside (and is said).
  void filesAsideWhenKilledAreBackAtTheNextStart() {
    QVERIFY(DesktopScreenshots::seedSettings());
    const QDir pictures(QDir::home().filePath(QStringLiteral("Pictures")));
    const QDateTime now = QDateTime::currentDateTime();
    const QMap<QString, QByteArray> own = ownFilesAtKdesNames(pictures, now);
    QVERIFY(!own.isEmpty());
    const auto aside = [&pictures] { return keptAside(pictures); };
    const auto cleanUp = qScopeGuard([&] {
      for (const QString& name : aside()) QFile::remove(pictures.filePath(name));
      for (const QString& name : own.keys()) QFile::remove(pictures.filePath(name));
      DesktopScreenshots::removeSavedScreenshots();
    });
    {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
      QProcess launcher;
      launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
      QElapsedTimer waited;
      waited.start();
      while (aside().isEmpty() && waited.elapsed() < 30000) QThread::usleep(1000);
      QVERIFY2(!aside().isEmpty(), qPrintable(app.log().right(3000)));
      QVERIFY(::kill(pid_t(app.processId()), SIGKILL) == 0);
      QVERIFY(app.waitForExit(10000));
      launcher.waitForFinished(30000);
    }
    // KDE's late answer to the killed request names a second gone by then.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > now.addSecs(8), 15000);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(DesktopScreenshots::kReady, 60000), qPrintable(app.log()));
    // The names that do not hold the user's bytes: moved aside still, or taken by KDE's file.
    const auto notBack = [&] {
      QStringList taken;
      for (auto it = own.cbegin(); it != own.cend(); ++it) {
        QFile file(pictures.filePath(it.key()));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value()) taken << it.key();
      }
      return taken;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(aside().size() == notBack().size(), qPrintable(aside().join(QLatin1Char(' '))), 15000);
    QVERIFY2(notBack().size() <= 1, qPrintable(notBack().join(QLatin1Char(' '))));
    for (const QString& name : notBack()) {
      QVERIFY2(aside().value(0).startsWith(QLatin1Char('.') + name), qPrintable(aside().join(QLatin1Char(' '))));
      QVERIFY2(app.waitForLine(QStringLiteral("was moved to the hidden file .") + name), qPrintable(app.log().right(3000)));
    }
  }
};

QUILLORA_TEST_MAIN(WaylandScreenshotsKdeSessionTest)
#include "test_wayland_screenshots_kde_session.moc"
