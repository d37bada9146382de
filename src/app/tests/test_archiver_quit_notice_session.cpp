// Quitting the application while an extraction runs in a window that was closed or minimised: the
// extraction stops as any quit stops it (nothing of the archive in the destination, no working
// folder left), and one desktop notice, delivered before the process has gone, says that it was
// stopped and why. Shown at the quit, it ends as before, with no notice.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/archive_window_doors.h"
#include "app/tests/quillora_app_process.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kArchiveWindow = QStringLiteral("Media Studio — Archive");

// The bodies of the notices titled `title` the application sent.
QStringList noticesTitled(const QString& title) {
  QStringList bodies;
  for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
    if (call.arguments.value(3).toString() == title) bodies << call.arguments.value(4).toString();
  return bodies;
}

// Everything in `folder`, hidden entries included.
QStringList everythingIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool archiveWindowShows() { return !SessionTools::visibleWindowsTitled(kArchiveWindow).isEmpty(); }

// The application's lines about the archiver, its notices and its quit, for failure messages.
QString quitLines(const QuilloraAppProcess& app) {
  QStringList lines;
  for (const QString& line : app.log().split(QLatin1Char('\n')))
    if (line.contains(QLatin1String("rchive")) || line.contains(QLatin1String("Quit")) ||
        line.contains(QLatin1String("otification")) || line.contains(QLatin1String("Quillora:")))
      lines << line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

class ArchiverQuitNoticeSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY(m_archives.isValid());
    QVERIFY(makeQuitArchives(m_archives.path(), kBigSize));
  }

  void aQuitStopsAnUnseenExtractionAndSaysSo_data() {
    QTest::addColumn<QString>("window");  // closed, minimised or shown at the quit
    QTest::addColumn<int>("signalNumber");  // 0: the tray menu's Quit
    QTest::newRow("closed, tray Quit") << "closed" << 0;
    QTest::newRow("closed, SIGTERM") << "closed" << int(SIGTERM);
    QTest::newRow("minimised, SIGHUP") << "minimised" << int(SIGHUP);
    QTest::newRow("shown, tray Quit") << "shown" << 0;
  }
  void aQuitStopsAnUnseenExtractionAndSaysSo() {
    QFETCH(QString, window);
    QFETCH(int, signalNumber);
    TestEnvironment::IsolatedHome home;
    clearDBusMockCalls(kNotifications, kNotificationsPath);
    TrayHost tray;
    if (signalNumber == 0) {
      if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
      QVERIFY(tray.start());
    }
    const QString downloads = StandardFolders::downloads();  // the archiver's first destination
    QVERIFY(QDir().mkpath(downloads));
    for (const char* name : {"big.tar.gz", "small.tar.gz"})  // the same file, not a gigabyte's copy
      QVERIFY(::link(QFile::encodeName(m_archives.filePath(name)).constData(), QFile::encodeName(home.filePath(name)).constData()) == 0 ||
              QFile::copy(m_archives.filePath(name), home.filePath(name)));

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete"), 60000), qPrintable(app.log()));
    const QString door = extractFromTheArchiveWindow("\"big.tar.gz\" \"small.tar.gz\"");
    QVERIFY2(door.isEmpty(), qPrintable(door));

    // The window goes once tar writes the big file into its working folder; the quit comes while
    // it still writes.
    QElapsedTimer clock;
    clock.start();
    QString working;
    while (working.isEmpty() && clock.elapsed() < 60000) {
      for (const QString& entry : everythingIn(downloads))
        if (entry.startsWith(QLatin1String(".quillora-")) && QFileInfo(downloads + "/" + entry + "/big.bin").size() > 0)
          working = entry;
      app.pump(10);
    }
    QVERIFY2(!working.isEmpty(), qPrintable(quitLines(app)));
    // Asked again: on a busy machine the window manager may not have it back from the chooser yet.
    QStringList shownAs;
    QTRY_COMPARE_WITH_TIMEOUT((shownAs = SessionTools::visibleWindowsTitled(kArchiveWindow)).size(), 1, 10000);
    if (window == QLatin1String("closed")) SessionTools::output("wmctrl", {"-c", kArchiveWindow});
    if (window == QLatin1String("minimised")) SessionTools::output("xdotool", {"windowminimize", shownAs.first()});
    if (window != QLatin1String("shown")) QTRY_VERIFY_WITH_TIMEOUT(!archiveWindowShows(), 10000);
    if (signalNumber == 0) {
      std::optional<QPoint> icon;
      QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                                qPrintable(TrayHost::windowTree()), 10000);
      QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu never showed");
    }
    QVERIFY2(QFileInfo(downloads + "/" + working + "/big.bin").size() < kBigSize, "the extraction ended before the quit");
    if (signalNumber == 0) SessionTools::output("xdotool", {"key", "Up", "Return"});  // the menu's last item, "Quit Quillora"
    else QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(quitLines(app)));
    QVERIFY2(app.contains(QStringLiteral("👋 Quillora: exited cleanly")), qPrintable(quitLines(app)));

    // Whatever the process sent reached the notification service before it left; a moment
    // later nothing of the archive, nor of its working folder, is in the destination.
    const QStringList stopped = noticesTitled(QStringLiteral("Extraction Stopped"));
    if (window == QLatin1String("shown")) {
      QCOMPARE(stopped, QStringList());
    } else {
      QCOMPARE(stopped, QStringList{QStringLiteral("The extraction of “big.tar.gz” (archive 1 of 2) was stopped because "
                                                   "Quillora quit. Nothing of it was written to %1.")
                                        .arg(downloads)});
    }
    QCOMPARE(noticesTitled(QStringLiteral("Extraction Complete")), QStringList());
    QTest::qWait(1000);
    QVERIFY2(everythingIn(downloads).isEmpty(), qPrintable(everythingIn(downloads).join(QLatin1Char(' ')) + QLatin1Char('\n') +
                                                           quitLines(app)));
  }

 private:
  // Some seconds of writing, however fast the disk: the quit by the tray menu takes its moment.
  static constexpr qint64 kBigSize = 1024LL * 1024 * 1024;
  QTemporaryDir m_archives;
};

QUILLORA_TEST_MAIN(ArchiverQuitNoticeSessionTest)
#include "test_archiver_quit_notice_session.moc"
