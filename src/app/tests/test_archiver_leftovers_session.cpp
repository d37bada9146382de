// The application's working folders in the user's folders: a quit in the middle of an extraction
// takes its own away before the process ends, and the next start sweeps what a killed run left
// (the killing itself is tested with archiver-cli in the archiver's own tests).
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/archive_window_doors.h"
#include "app/tests/fixtures/private_display.h"
#include "app/tests/quillora_app_process.h"
#include "archiver/engine/archiver_staging_registry.h"
#include "archiver/engine/tests/archiver_runner_fixtures.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <csignal>

namespace {

// Our working folders directly inside `folder`.
QStringList workingFolders(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".quillora-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class ArchiverLeftoversSessionTest : public QObject {
  Q_OBJECT
 private slots:
  // The archives every row extracts, made once: compressing the big one is the slowest step of
  // the test on a busy machine and has nothing to do with what is checked.
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY(m_archives.isValid());
    QVERIFY(makeQuitArchives(m_archives.path(), kBigSize));
  }

  void aKilledRunsWorkingFolderIsGoneAfterTheNextStart() {
    TestEnvironment::IsolatedHome home;
    const QString downloads = StandardFolders::downloads();
    const QString left = downloads + "/.quillora-extract-Killed";
    QVERIFY(QDir().mkpath(left + "/deep"));
    QFile part(left + "/deep/big.bin");
    QVERIFY(part.open(QIODevice::WriteOnly) && part.write(QByteArray(1 << 20, 'x')) > 0);
    part.close();
    // What a killed run leaves besides its folder: its record, which nobody holds any more.
    {
      auto record = ArchiverStagingRegistry::record(left);
      QVERIFY(record);
      const QDir records(ArchiverStagingRegistry::recordsFolder());
      for (const QString& file : records.entryList({"*.record"}, QDir::Files))
        QVERIFY(QFile::copy(records.filePath(file), records.filePath("killed.record")));
    }
    // A user's own folder of a similar name stays.
    QVERIFY(QDir().mkpath(downloads + "/quillora-extract-notes"));

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(left), 10000);
    QVERIFY(QFileInfo::exists(downloads + "/quillora-extract-notes"));
    QVERIFY(QDir(ArchiverStagingRegistry::recordsFolder()).entryList({"*.record"}, QDir::Files).isEmpty());
  }

  // A logout (SIGTERM), the closing of the terminal that started the application (SIGHUP) or
  // the display going away with the session while an extraction writes: its working folder goes
  // with it.
  void aTerminatedExtractionTakesItsWorkingFolderAlong_data() {
    QTest::addColumn<int>("signalNumber");  // 0: the display is lost instead
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("display lost") << 0;
  }
  void aTerminatedExtractionTakesItsWorkingFolderAlong() {
    QFETCH(int, signalNumber);
    TestEnvironment::IsolatedHome home;
    // The display that goes away is one of the test's own, with a window manager for the
    // archive window's focus; the application and every xdotool call go to it.
    std::optional<PrivateDisplay> display;
    QProcess windowManager;
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    const auto restoreDisplay = qScopeGuard([sessionDisplay] { qputenv("DISPLAY", sessionDisplay); });
    if (signalNumber == 0) {
      display.emplace();
      QVERIFY(!display->name().isEmpty());
      qputenv("DISPLAY", display->name().toUtf8());
      windowManager.start(QStringLiteral("openbox"), {});
      QVERIFY(windowManager.waitForStarted());
    }
    const QString downloads = StandardFolders::downloads();  // the archiver's first destination
    QVERIFY(QDir().mkpath(downloads));
    const qint64 size = kBigSize;
    for (const char* name : {"big.tar.gz", "small.tar.gz"})
      QVERIFY(QFile::copy(m_archives.filePath(name), home.filePath(name)));

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    // The archive window by its hot key, then File → Extract Archive… and two archives chosen:
    // several archives are extracted one after the other at once.
    const QString door = extractFromTheArchiveWindow("\"big.tar.gz\" \"small.tar.gz\"");
    QVERIFY2(door.isEmpty(), qPrintable(door));

    // The signal once tar has written 40 % of the big file into its working folder.
    QElapsedTimer clock;
    clock.start();
    QString working;
    while (clock.elapsed() < 60000) {
      const QStringList found = workingFolders(downloads);
      if (!found.isEmpty() && QFileInfo(downloads + "/" + found.first() + "/big.bin").size() >= size * 4 / 10) {
        working = found.first();
        break;
      }
      app.pump(10);
    }
    QVERIFY2(!working.isEmpty(), qPrintable(app.log()));
    if (display) display->end();
    else ::kill(pid_t(app.processId()), signalNumber);
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.contains(display ? QStringLiteral("👋 Quillora: left after the display connection was lost")
                                  : QStringLiteral("👋 Quillora: exited cleanly")),
             qPrintable(app.log()));

    // A second after the exit, with nothing started again to sweep: nothing of ours is left.
    QTest::qWait(1000);
    QCOMPARE(workingFolders(downloads), QStringList());
    QVERIFY(!QFileInfo::exists(downloads + "/big.bin"));
  }

 private:
  static constexpr qint64 kBigSize = 160 * 1024 * 1024;
  QTemporaryDir m_archives;
};

QUILLORA_TEST_MAIN(ArchiverLeftoversSessionTest)
#include "test_archiver_leftovers_session.moc"
