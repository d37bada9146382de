// A logout a moment after an all-displays screenshot on a processor that has no time to spare:
// the application, its encoder (AVIF, WebP: outside programs; TIFF, HEIC: in the process) and two busy
// loops share one core. The quit waits while the encoder works, so each display's file is
// written, listed once and told by one notice, and the application still leaves within its
// ceiling; no file is left that nothing lists.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/still_session_files.h"
#include "app/tests/quillora_app_process.h"
#include "app/quit_protection/quit_work_finisher.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QString kBusyNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kBusyNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

int busyNoticeCount(const QString& title) {
  int n = 0;
  for (const DBusMockCall& call : dbusMockCalls(kBusyNotifications, kBusyNotificationsPath, QStringLiteral("Notify")))
    n += call.arguments.value(3).toString() == title;
  return n;
}

// The file holds a whole picture: WebP and TIFF decode; an AVIF or HEIC (no reader for them here)
// is a complete file of its brand with its picture data ("mdat") after the header.
bool busyIsWholePicture(const QString& path) {
  const bool heif = path.endsWith(QLatin1String(".avif")) || path.endsWith(QLatin1String(".heic"));
  if (!heif) return !QImageReader(path).read().isNull();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  const QByteArray brand = path.endsWith(QLatin1String(".avif")) ? QByteArray("avif") : QByteArray("heic");
  return bytes.mid(4, 4) == "ftyp" && bytes.left(64).contains(brand) && bytes.contains("mdat");
}

// A loop that never rests, on `core`; ended (by its own PID) with the object.
class BusyLoop {
 public:
  explicit BusyLoop(int core) {
    m_process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(core), QStringLiteral("sh"),
                                                QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    m_process.waitForStarted();
  }
  ~BusyLoop() {
    m_process.kill();
    m_process.waitForFinished(3000);
  }

 private:
  QProcess m_process;
};

}  // namespace

class StillBusyQuitSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aStillOnABusyCoreIsFinishedBeforeTheQuit_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("signalNumber");
    // HEIC is encoded in the process, in the threads of libheif's encoder, which the quit must see work.
    for (const QString& format : {QStringLiteral("AVIF"), QStringLiteral("WEBP"), QStringLiteral("HEIC")}) {
      QTest::addRow("%s, SIGTERM", qPrintable(format)) << format << int(SIGTERM);
      QTest::addRow("%s, SIGHUP", qPrintable(format)) << format << int(SIGHUP);
    }
    // Written in the process: on one processor its conversion must not wait on a thread that waits on it.
    QTest::addRow("TIFF, SIGINT") << QStringLiteral("TIFF") << int(SIGINT);
  }
  void aStillOnABusyCoreIsFinishedBeforeTheQuit() {
    QFETCH(QString, format);
    QFETCH(int, signalNumber);
    BusyScreen noise(5);
    QVERIFY(QTest::qWaitForWindowExposed(&noise));
    const int core = TestEnvironment::lastAllowedCore();  // the application, its encoders and the loops share it
    bool runsOk = false;
    const int runs = qEnvironmentVariableIntValue("QUILLORA_STILL_FAULT_RUNS", &runsOk);
    for (int run = 1; run <= (runsOk && runs > 0 ? runs : 3); ++run) {
      TestEnvironment::IsolatedHome home;
      {
        UserDefaults seed(UserDefaults::defaultDomain(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
        seed.set(QStringLiteral("ScreenshotFormat"), format);
        QVERIFY(seed.synchronize());
      }
      clearDBusMockCalls(kBusyNotifications, kBusyNotificationsPath);
      QuilloraAppProcess app(QStringLiteral("taskset"),
                             {QStringLiteral("-c"), QString::number(core), testBuildPath(QUILLORA_EXECUTABLE)});
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete"), 60000), qPrintable(app.log().right(3000)));
      qint64 exitMs = 0;
      {
        BusyLoop first(core);
        BusyLoop second(core);
        SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+7")});
        QElapsedTimer sinceKey;
        sinceKey.start();
        while (sinceKey.elapsed() < 10) QThread::usleep(500);
        QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        QVERIFY2(app.waitForExit(40000), qPrintable(app.log().right(3000)));
        exitMs = sinceSignal.elapsed();
      }
      QStringList said;
      for (const QString& line : app.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Quit")) || line.contains(QLatin1String("Notification")) ||
            line.contains(QLatin1String("Saved")) || line.contains(QLatin1String("avifenc")) ||
            line.contains(QLatin1String("cwebp")))
          said << line;
      const QString context = QStringLiteral("run %1: left %2 ms after signal %3\n").arg(run).arg(exitMs).arg(signalNumber) +
                              said.join(QLatin1Char('\n'));
      qInfo("run %d: left %lld ms after signal %d", run, exitMs, signalNumber);
      QVERIFY2(exitMs <= 20000, qPrintable(context));
      // Whatever comes late comes within a moment: nothing is written once the process is gone.
      QTest::qWait(2000);
      const QStringList saved = stillFiles(QStringLiteral("Screenshot*"));
      // A processor so busy that the encoder cannot finish before the exit's bound (counted from
      // the signal) leaves the still told as not saved, and nothing of it on disk; never a file
      // with no record, nor the two told at once. Only after the quit held on for the encoder up
      // to its ceiling: one given up at the bound of a still that does not advance is the fault
      // this looks for. AVIF's encoder on such a core finishes a few seconds inside that ceiling,
      // which a machine busy with other work as well can use up, so it may end either way; WebP's,
      // in a fifth of it, must give both files.
      const bool heldToTheCeiling = exitMs >= QuitWorkFinisher::kAdvancingStillsCeilingMs - 1000;
      if (format != QLatin1String("WEBP") && saved.isEmpty() && heldToTheCeiling &&
          busyNoticeCount(QStringLiteral("Screenshot Not Saved")) == 1) {
        qInfo("run %d: told as not saved", run);
        QVERIFY2(busyNoticeCount(QStringLiteral("Multi-Display Capture Complete")) == 0, qPrintable(context));
        QVERIFY2(stillFiles(QStringLiteral(".*")).isEmpty(), qPrintable(stillFiles(QStringLiteral(".*")).join(QLatin1Char('\n'))));
        continue;
      }
      QVERIFY2(saved.size() == 2, qPrintable(saved.join(QLatin1Char('\n')) + QLatin1Char('\n') + context));
      for (const QString& path : saved) {
        QVERIFY2(busyIsWholePicture(path), qPrintable(path));
        QVERIFY2(stillHistoryCount(QFileInfo(path).fileName()) == 1, qPrintable(path + QLatin1Char('\n') + context));
      }
      QVERIFY2(busyNoticeCount(QStringLiteral("Multi-Display Capture Complete")) == 1, qPrintable(context));
      QVERIFY2(stillFiles(QStringLiteral(".*")).isEmpty(), qPrintable(stillFiles(QStringLiteral(".*")).join(QLatin1Char('\n'))));
    }
  }
};

QUILLORA_TEST_MAIN(StillBusyQuitSessionTest)
#include "test_still_busy_quit_session.moc"
