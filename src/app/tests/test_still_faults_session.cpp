// Screenshots that meet the edges, driven through the running application's hot keys: a logout
// that terminates it a moment after the key, a kill while an outside encoder writes, a burst of
// saves within one second, a desktop without a file manager. What the user asked for is kept, and
// nothing of the screen is left where it does not belong.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/private_display.h"
#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/desktop_handler_log.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString kStillNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kStillNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QString stillVideos() { return QDir::home().filePath(QStringLiteral("Videos")); }

// Hidden ones too: a staging file left behind is named ".Screenshot ….UUID.png".
QStringList stillFiles(const QString& pattern = QStringLiteral("Screenshot*")) {
  QStringList files;
  for (const QFileInfo& info : QDir(stillVideos()).entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name))
    files << info.absoluteFilePath();
  return files;
}

int stillHistoryCount(const QString& fileName) {
  QFile file(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  int n = 0;
  for (const QJsonValue& record : QJsonDocument::fromJson(file.readAll()).array())
    if (record.toObject().value(QStringLiteral("fileName")).toString() == fileName) ++n;
  return n;
}

QStringList stillNoticeTitles() {
  QStringList titles;
  for (const DBusMockCall& call : dbusMockCalls(kStillNotifications, kStillNotificationsPath, QStringLiteral("Notify")))
    titles << call.arguments.value(3).toString();
  return titles;
}

// The notices sent during the test, as "title\nbody".
QStringList stillNotices() {
  QStringList notices;
  for (const DBusMockCall& call : dbusMockCalls(kStillNotifications, kStillNotificationsPath, QStringLiteral("Notify")))
    notices << call.arguments.value(3).toString() + QLatin1Char('\n') + call.arguments.value(4).toString();
  return notices;
}

void stillSeed(const QString& format) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("ScreenshotFormat"), format);
  QVERIFY(seed.synchronize());
}

void stillHotKey(const QStringList& keys) {
  SessionTools::output(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Lets `ms` pass from `since` (the moment a fault is injected, not a wait for anything).
void stillWaitUntil(const QElapsedTimer& since, qint64 ms) {
  while (since.elapsed() < ms) QThread::usleep(500);
}

// How many times each row runs: QUILLORA_STILL_FAULT_RUNS, else a few (timings differ per run).
int stillRuns(int fallback) {
  bool ok = false;
  const int runs = qEnvironmentVariableIntValue("QUILLORA_STILL_FAULT_RUNS", &ok);
  return ok && runs > 0 ? runs : fallback;
}

// Our outside encoders that still run: avifenc or cwebp processes whose command line names a
// file of `home` (their output beside the capture). Other programs' processes are only read.
QStringList runningEncodersOf(const QString& home) {
  QStringList found;
  QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString folder = it.next();
    bool numeric = false;
    QFileInfo(folder).fileName().toLongLong(&numeric);
    if (!numeric) continue;
    QFile comm(folder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    if (name != QLatin1String("avifenc") && name != QLatin1String("cwebp")) continue;
    QFile cmdline(folder + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly) && QString::fromUtf8(cmdline.readAll()).contains(home))
      found << name + QLatin1Char(' ') + QFileInfo(folder).fileName();
  }
  return found;
}

// Regular files under `root` that hold a picture: they decode as an image (PNG, AVIF, WebP, ...).
QStringList picturesUnder(const QString& root) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!QFileInfo(path).isFile()) continue;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() || path.contains(QLatin1String("bridge"))) found << path;
  }
  return found;
}

// What the application could leave in /tmp itself: its fallback runtime folder (used only without
// XDG_RUNTIME_DIR) and encoder inputs by the names earlier releases gave them. Other programs'
// files there (other tests' sessions among them) are not looked into.
QStringList ourPicturesInTmp() {
  QStringList found = picturesUnder(QStringLiteral("/tmp/quillora-%1").arg(::getuid()));
  for (const QFileInfo& info :
       QDir(QStringLiteral("/tmp")).entryInfoList({QStringLiteral("quillora-*-bridge-*")}, QDir::Files | QDir::Hidden))
    found << info.absoluteFilePath();
  return found;
}

// Random pixels over the first display: the outside encoders take their time over such a picture
// (a plain desktop is encoded before a kill could land in it).
class BusyScreen : public QWidget {
 public:
  BusyScreen() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_noise(1920, 1080, QImage::Format_RGB32) {
    QRandomGenerator random(7);
    for (int y = 0; y < m_noise.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(m_noise.scanLine(y));
      for (int x = 0; x < m_noise.width(); ++x) line[x] = random.generate() | 0xff000000u;
    }
    setGeometry(0, 0, 1920, 1080);
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_noise); }

 private:
  QImage m_noise;
};

// A session bus of our own with nothing on it (and nothing it could start): no file manager.
class EmptyBus {
 public:
  EmptyBus() {
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (m_daemon.waitForReadyRead(5000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  }
  ~EmptyBus() {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) m_daemon.kill();
    m_daemon.waitForFinished(1000);
  }
  QString address() const { return m_address; }

 private:
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QString m_address;
};

}  // namespace

class StillFaultsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // Logout terminates the application 10, 40 or 100 ms after a screenshot hot key (SIGTERM), or
  // the terminal that started it is closed (SIGHUP) or interrupted (SIGINT): the screenshot is
  // saved all the same, each file decodes and is listed once, its notice is sent, and the
  // application is gone within 3 s.
  void terminationFinishesTheStillsUnderWay_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("signalNumber");
    const struct {
      const char* name;
      int number;
      QList<int> delays;
    } endings[] = {{"SIGTERM", SIGTERM, {10, 40, 100}}, {"SIGHUP", SIGHUP, {10, 40, 100}}, {"SIGINT", SIGINT, {40}}};
    for (const auto& ending : endings)
      for (const int delay : ending.delays) {
        QTest::addRow("%s all displays +%d ms", ending.name, delay)
            << QStringLiteral("super+shift+7") << 2 << QStringLiteral("Multi-Display Capture Complete") << delay
            << ending.number;
        QTest::addRow("%s full screen +%d ms", ending.name, delay)
            << QStringLiteral("super+shift+3") << 1 << QStringLiteral("Screenshot Captured") << delay << ending.number;
      }
  }
  void terminationFinishesTheStillsUnderWay() {
    QFETCH(QString, keys);
    QFETCH(int, files);
    QFETCH(QString, notice);
    QFETCH(int, delayMs);
    QFETCH(int, signalNumber);
    for (int run = 1; run <= stillRuns(2); ++run) {
      TestEnvironment::IsolatedHome home;
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
      const int noticesBefore = int(stillNoticeTitles().size());
      stillHotKey({keys});
      QElapsedTimer sinceKey;
      sinceKey.start();
      stillWaitUntil(sinceKey, delayMs);
      QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
      QElapsedTimer sinceSignal;
      sinceSignal.start();
      QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
      const qint64 exitMs = sinceSignal.elapsed();
      // What the quit and the capture said (the whole log is too long for a failure message).
      QStringList said;
      for (const QString& line : app.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Quit")) || line.contains(QLatin1String("HOTKEY")) ||
            line.contains(QLatin1String("Notification")) || line.contains(QLatin1String("Saved")) ||
            line.contains(QLatin1String("termination")))
          said << line;
      const QString context = QStringLiteral("run %1: left %2 ms after signal %3\n").arg(run).arg(exitMs).arg(signalNumber) +
                              said.join(QLatin1Char('\n'));
      qInfo("run %d: left %lld ms after signal %d", run, exitMs, signalNumber);
      QVERIFY2(exitMs < 3000, qPrintable(context));

      const QStringList saved = stillFiles();
      QVERIFY2(saved.size() == files, qPrintable(saved.join(QLatin1Char('\n')) + QLatin1Char('\n') + context));
      for (const QString& path : saved) {
        QImageReader reader(path);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull() && image.width() > 0, qPrintable(path + QLatin1Char(' ') + reader.errorString()));
        QVERIFY2(stillHistoryCount(QFileInfo(path).fileName()) == 1, qPrintable(path + QLatin1Char('\n') + context));
      }
      QVERIFY2(stillNoticeTitles().mid(noticesBefore).contains(notice), qPrintable(context));
      QVERIFY2(stillFiles(QStringLiteral(".*")).isEmpty(), qPrintable(stillFiles(QStringLiteral(".*")).join(QLatin1Char('\n'))));
    }
  }

  // The display goes away (the X server ends with the session) while a full-screen still taken
  // from it is being saved: the still is saved, decodes and is listed once with its notice, and
  // the application leaves with no hidden file of ours behind.
  void aLostDisplayFinishesTheStillUnderWay() {
    for (int run = 1; run <= stillRuns(2); ++run) {
      TestEnvironment::IsolatedHome home;
      PrivateDisplay display;
      QVERIFY(!display.name().isEmpty());
      const QByteArray sessionDisplay = qgetenv("DISPLAY");
      qputenv("DISPLAY", display.name().toUtf8());
      QuilloraAppProcess app;
      qputenv("DISPLAY", sessionDisplay);
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
      const int noticesBefore = int(stillNoticeTitles().size());
      display.key(QStringLiteral("super+shift+3"));
      // Taken from the display at once; the display ends while it is encoded and written.
      QVERIFY2(app.waitForLine(QStringLiteral("🎯 HOTKEY: "), 10000), qPrintable(app.log()));
      app.pump(100);
      display.end();
      QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
      QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));

      const QStringList saved = stillFiles();
      QVERIFY2(saved.size() == 1, qPrintable(saved.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log()));
      QImageReader reader(saved.first());
      QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
      QCOMPARE(stillHistoryCount(QFileInfo(saved.first()).fileName()), 1);
      QVERIFY2(stillNoticeTitles().mid(noticesBefore).contains(QStringLiteral("Screenshot Captured")),
               qPrintable(stillNoticeTitles().mid(noticesBefore).join(QLatin1Char('\n'))));
      QTest::qWait(1000);
      QVERIFY2(stillFiles(QStringLiteral(".*")).isEmpty(), qPrintable(stillFiles(QStringLiteral(".*")).join(QLatin1Char('\n'))));
    }
  }

  // The output folder's disk has free inodes but no free byte: the screenshot's notice says the
  // disk is full (never "file missing"), and nothing half-written is left under a user's name.
  void aFullDiskIsSaidAsSuch_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("format");
    QTest::newRow("full screen PNG") << QStringLiteral("super+shift+3") << QStringLiteral("PNG");
    QTest::newRow("full screen TIFF") << QStringLiteral("super+shift+3") << QStringLiteral("TIFF");
    QTest::newRow("all displays PNG") << QStringLiteral("super+shift+7") << QStringLiteral("PNG");
    QTest::newRow("full screen WebP") << QStringLiteral("super+shift+3") << QStringLiteral("WEBP");
    QTest::newRow("full screen AVIF") << QStringLiteral("super+shift+3") << QStringLiteral("AVIF");
    QTest::newRow("full screen HEIC") << QStringLiteral("super+shift+3") << QStringLiteral("HEIC");
  }
  void aFullDiskIsSaidAsSuch() {
    QFETCH(QString, keys);
    QFETCH(QString, format);
    TestEnvironment::IsolatedHome home;
    TmpfsMount disk(stillVideos(), 8LL * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    stillSeed(format);
    QVERIFY(disk.fill());
    const int noticesBefore = int(stillNoticeTitles().size());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    stillHotKey({keys});
    QTRY_VERIFY2_WITH_TIMEOUT(!stillNotices().mid(noticesBefore).filter(QStringLiteral("Screenshot Not Saved\n")).isEmpty(),
                              qPrintable(stillNotices().mid(noticesBefore).join(QStringLiteral("\n--\n")) + QLatin1Char('\n') + app.log()),
                              20000);
    const QStringList failures = stillNotices().mid(noticesBefore).filter(QStringLiteral("Screenshot Not Saved\n"));
    qInfo("%s", qPrintable(failures.join(QStringLiteral(" | "))));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("the disk is full")), qPrintable(failures.first()));
    QVERIFY(!failures.first().contains(QStringLiteral("file missing")));
    QCOMPARE(stillFiles(), QStringList());
  }

  // A kill 300 or 800 ms into an AVIF or WebP save: the outside encoder does not outlive us by a
  // second, and once the application has started again no copy of the screen is left in the
  // runtime folder, the cache or /tmp (nor a hidden staging file beside the captures).
  void aKilledEncoderLeavesNoScreenCopy_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("delayMs");
    for (const QString& format : {QStringLiteral("AVIF"), QStringLiteral("WEBP")})
      for (const int delay : {300, 800}) QTest::addRow("%s +%d ms", qPrintable(format), delay) << format << delay;
  }
  void aKilledEncoderLeavesNoScreenCopy() {
    QFETCH(QString, format);
    QFETCH(int, delayMs);
    BusyScreen busy;
    QVERIFY(QTest::qWaitForWindowExposed(&busy));
    for (int run = 1; run <= stillRuns(2); ++run) {
      TestEnvironment::IsolatedHome home;
      stillSeed(format);
      {
        QuilloraAppProcess app;
        QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
        stillHotKey({QStringLiteral("super+shift+3")});
        QElapsedTimer sinceKey;
        sinceKey.start();
        stillWaitUntil(sinceKey, delayMs);
        const QStringList encoding = runningEncodersOf(home.path());
        QVERIFY(::kill(pid_t(app.processId()), SIGKILL) == 0);
        QVERIFY(app.waitForExit(5000));
        qInfo("run %d: encoders running at the kill: %s", run, qPrintable(encoding.join(QStringLiteral(", "))));
        QTRY_VERIFY2_WITH_TIMEOUT(runningEncodersOf(home.path()).isEmpty(),
                                  qPrintable(runningEncodersOf(home.path()).join(QStringLiteral(", "))), 1000);
      }
      QuilloraAppProcess again;
      QVERIFY2(again.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(again.log()));
      auto leftovers = [&] {
        return picturesUnder(qEnvironmentVariable("XDG_RUNTIME_DIR")) + picturesUnder(qEnvironmentVariable("XDG_CACHE_HOME")) +
               ourPicturesInTmp() + stillFiles(QStringLiteral(".*"));
      };
      QTRY_VERIFY2_WITH_TIMEOUT(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char('\n'))), 5000);
      again.stop();
    }
  }

  // Thirty full-screen screenshots within about a second: every one is saved, and a name takes at
  // most one counter ("Screenshot … at 10.20.30 4.png", never "… 6 7.png").
  void aBurstOfScreenshotsNamesEachOnce() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QStringList keys{QStringLiteral("--delay"), QStringLiteral("5")};
    for (int i = 0; i < 30; ++i) keys << QStringLiteral("super+shift+3");
    QElapsedTimer pressing;
    pressing.start();
    stillHotKey(keys);
    qInfo("30 presses took %lld ms", pressing.elapsed());
    QTRY_COMPARE_WITH_TIMEOUT(stillFiles().size(), 30, 60000);
    static const QRegularExpression name(QStringLiteral("^Screenshot .* at \\d\\d\\.\\d\\d\\.\\d\\d( \\d+)?\\.png$"));
    for (const QString& path : stillFiles()) {
      const QString fileName = QFileInfo(path).fileName();
      QVERIFY2(name.match(fileName).hasMatch(), qPrintable(fileName));
      QTRY_COMPARE_WITH_TIMEOUT(stillHistoryCount(fileName), 1, 10000);
    }
  }

  // With no file manager on the session bus, a saved screenshot is not revealed by opening its
  // folder with whatever claims it: no browser (xdg-open's last resort), no folder window.
  void aStillWithoutAFileManagerOpensNothing() {
    TestEnvironment::IsolatedHome home;
    EmptyBus bus;
    QVERIFY(!bus.address().isEmpty());
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    DesktopHandlerLog handlers;
    QuilloraAppProcess app;
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    stillHotKey({QStringLiteral("super+shift+3")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(app.log()));
    // The reveal gives up (or, wrongly, starts something): a handler started now has logged its
    // call a moment later.
    app.waitForLine(QStringLiteral("ℹ️ No file manager answered; the saved file is not revealed"), 5000);
    app.pump(1000);
    QStringList opened;
    for (const DesktopHandlerCall& call : handlers.calls()) opened << call.role + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' '));
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char('\n'))));
    QCOMPARE(stillFiles().size(), 1);
  }
};

QUILLORA_TEST_MAIN(StillFaultsSessionTest)
#include "test_still_faults_session.moc"
