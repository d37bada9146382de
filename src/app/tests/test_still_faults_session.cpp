// Screenshots that meet the edges, driven through the running application's hot keys: a logout
// that terminates it a moment after the key, a kill while an outside encoder writes, a burst of
// saves within one second, a desktop without a file manager. What the user asked for is kept, and
// nothing of the screen is left where it does not belong.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/private_display.h"
#include "app/tests/fixtures/still_session_files.h"
#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/desktop_handler_log.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"
#include "platform/testing/tray_host.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

const QString kStillNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kStillNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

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

// xdotool on `display` (the test's own X server, or the session's).
QString onDisplay(const QString& display, const QStringList& arguments) {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  xdotool.setProcessEnvironment(environment);
  xdotool.start(QStringLiteral("xdotool"), arguments);
  xdotool.waitForFinished(10000);
  return QString::fromUtf8(xdotool.readAllStandardOutput());
}

// The shown windows of process `pid` on `display`, with where they are.
QHash<QString, QRect> windowsOf(const QString& display, qint64 pid) {
  QHash<QString, QRect> windows;
  const QStringList ids = onDisplay(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(pid)})
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& id : ids) {
    QHash<QString, int> shell;
    for (const QString& line : onDisplay(display, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (const qsizetype at = line.indexOf(QLatin1Char('=')); at > 0) shell.insert(line.left(at), line.mid(at + 1).toInt());
    if (shell.value(QStringLiteral("WIDTH")) > 100)
      windows.insert(id, QRect(shell.value(QStringLiteral("X")), shell.value(QStringLiteral("Y")),
                               shell.value(QStringLiteral("WIDTH")), shell.value(QStringLiteral("HEIGHT"))));
  }
  return windows;
}

// The window of `pid` that shows up after those `before` (the one just opened); null if none in 10 s.
QRect newWindowOf(const QString& display, qint64 pid, const QHash<QString, QRect>& before) {
  QElapsedTimer waiting;
  waiting.start();
  while (waiting.elapsed() < 10000) {
    const QHash<QString, QRect> now = windowsOf(display, pid);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
      if (!before.contains(it.key())) {
        QTest::qWait(1500);  // laid out and painted
        return windowsOf(display, pid).value(it.key());
      }
    QTest::qWait(200);
  }
  return {};
}

void clickAt(const QString& display, const QRect& window, int x, int y) {
  onDisplay(display, {QStringLiteral("mousemove"), QString::number(window.x() + x), QString::number(window.y() + y),
                      QStringLiteral("click"), QStringLiteral("1")});
  QTest::qWait(400);
}

void dragIn(const QString& display, const QRect& window, QPoint from, QPoint to) {
  const QPoint start = window.topLeft() + from;
  onDisplay(display, {QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 5; ++step) {
    const QPoint at = start + (to - from) * step / 5;
    onDisplay(display, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(30);
  }
  onDisplay(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
  QTest::qWait(300);
}

// How much the grey of the 61x61 pixels around `centre` varies: random pixels vary by about 70,
// a blurred patch of them by a few.
double greyDeviation(const QImage& image, QPoint centre) {
  double sum = 0, squares = 0;
  int n = 0;
  for (int y = centre.y() - 30; y <= centre.y() + 30; ++y)
    for (int x = centre.x() - 30; x <= centre.x() + 30; ++x) {
      const double grey = qGray(image.pixel(x, y));
      sum += grey;
      squares += grey * grey;
      ++n;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// A 5000x3000 PNG of random pixels: slow to blur and to encode, as a large screenshot is.
const QByteArray& largeNoisyPng() {
  static const QByteArray png = [] {
    QImage picture(5000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG", 100);
    return bytes;
  }();
  return png;
}

// Opens the one listed screenshot in the running application's markup editor (Settings →
// Save Location → Recent captures → the row's preview → edit) and draws `boxes` blur boxes on
// it; the preview window's frame, or a null one with `failed` saying what did not open.
QRect editTheListedScreenshot(const QString& display, qint64 pid, int boxes, QString* failed) {
  QHash<QString, QRect> shown = windowsOf(display, pid);
  onDisplay(display, {QStringLiteral("key"), QStringLiteral("alt+super+p")});
  const QRect launcher = newWindowOf(display, pid, shown);
  if (launcher.isNull()) return *failed = QStringLiteral("the launcher did not open"), QRect();
  shown = windowsOf(display, pid);
  clickAt(display, launcher, 133, 328);
  const QRect settings = newWindowOf(display, pid, shown);
  if (settings.isNull()) return *failed = QStringLiteral("the settings window did not open"), QRect();
  onDisplay(display, {QStringLiteral("mousemove"), QString::number(settings.x() + 450), QString::number(settings.y() + 436)});
  for (int i = 0; i < 15; ++i) onDisplay(display, {QStringLiteral("click"), QStringLiteral("5")});
  QTest::qWait(800);
  shown = windowsOf(display, pid);
  clickAt(display, settings, 670, 503);
  const QRect preview = newWindowOf(display, pid, shown);
  if (preview.isNull()) return *failed = QStringLiteral("the preview did not open"), QRect();
  clickAt(display, preview, 580, 18);  // the title bar's edit control
  QTest::qWait(1500);
  clickAt(display, preview, 297, 83);  // the redaction tool
  clickAt(display, preview, 485, 115);  // its Blur style
  for (int i = 0; i < boxes; ++i) dragIn(display, preview, QPoint(120 + 150 * i, 250), QPoint(220 + 150 * i, 420));
  return preview;
}

void pressTheEditorsSave(const QString& display, const QRect& preview) {
  onDisplay(display, {QStringLiteral("mousemove"), QString::number(preview.x() + 312), QString::number(preview.y() + 153),
                      QStringLiteral("click"), QStringLiteral("1")});
}

// The CPU time process `pid` has used so far, in ms (none once it is gone).
std::optional<qint64> cpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = stat.readAll();
  // After the command's closing parenthesis: state is field 3, utime and stime fields 14 and 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return std::nullopt;
  return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// Where the tray shows our icon (looked for before the moment the quit must come quickly).
QPoint trayIcon() {
  std::optional<QPoint> icon;
  QElapsedTimer waiting;
  waiting.start();
  while (!(icon = TrayHost::iconCentre(QStringLiteral("Quillora"))) && waiting.elapsed() < 10000) QTest::qWait(200);
  return icon.value_or(QPoint());
}

// The tray menu's last item, "Quit Quillora", chosen by keyboard.
void quitFromTheTrayMenu(QPoint icon) {
  QVERIFY2(TrayHost::openMenu(icon, QStringLiteral("Quillora")), "the tray menu never showed");
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
}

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

  // A Save pressed in the markup editor of the running application (a 5000x3000 screenshot with
  // three blur boxes, which takes seconds to render and encode) just before the application is
  // ended — Quit from the tray, SIGTERM, SIGINT, SIGHUP, or its display going away — is written
  // all the same: the picture decodes with its blur, is listed once, and nothing hidden is left.
  void aPressedMarkupSaveIsWrittenWhateverEndsTheApp_data() {
    QTest::addColumn<QString>("ending");
    for (const char* ending : {"Quit", "SIGTERM", "SIGINT", "SIGHUP", "display lost"}) QTest::newRow(ending) << QString::fromLatin1(ending);
  }
  void aPressedMarkupSaveIsWrittenWhateverEndsTheApp() {
    QFETCH(QString, ending);
    const bool lost = ending == QLatin1String("display lost");
    TestEnvironment::IsolatedHome home;
    std::optional<PrivateDisplay> own;
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    if (lost) {
      own.emplace();
      QVERIFY(!own->name().isEmpty());
      qputenv("DISPLAY", own->name().toUtf8());
    }
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    std::optional<TrayHost> tray;
    if (ending == QLatin1String("Quit")) {
      if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
      QVERIFY(tray.emplace().start());
    }
    // Each step of the Save works 1.5 s first: the ending (a tray menu takes a while) finds it under way.
    qputenv("QUILLORA_TEST_SLOW_SAVES", "1500");
    QuilloraAppProcess app;
    qunsetenv("QUILLORA_TEST_SLOW_SAVES");
    qputenv("DISPLAY", sessionDisplay);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const int noticesBefore = int(stillNotices().size());

    // A screenshot of ours, listed; then made large and noisy in place (the history keeps it).
    onDisplay(display, {QStringLiteral("key"), QStringLiteral("super+shift+3")});
    QTRY_COMPARE_WITH_TIMEOUT(stillFiles().size(), 1, 10000);
    const QString shot = stillFiles().first();
    QTRY_COMPARE_WITH_TIMEOUT(stillHistoryCount(QFileInfo(shot).fileName()), 1, 10000);
    {
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(file.write(largeNoisyPng()), largeNoisyPng().size());
    }
    const QByteArray before = largeNoisyPng();

    QString failed;
    const QRect preview = editTheListedScreenshot(display, app.processId(), 3, &failed);
    QVERIFY2(!preview.isNull(), qPrintable(failed + QLatin1Char('\n') + app.log().right(2000)));
    const QPoint icon = ending == QLatin1String("Quit") ? trayIcon() : QPoint();
    if (ending == QLatin1String("Quit")) QVERIFY2(!icon.isNull(), qPrintable(TrayHost::windowTree()));
    const std::optional<qint64> idle = cpuMs(app.processId());
    pressTheEditorsSave(display, preview);
    // The press reached the editor and the Save is under way: its first step's work (1.5 s of it)
    // shows as the application's CPU time, however long a loaded machine takes to get there.
    QVERIFY(idle.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(cpuMs(app.processId()).value_or(0) >= *idle + 300, 30000);

    // Ended while the picture renders.
    if (ending == QLatin1String("Quit")) quitFromTheTrayMenu(icon);
    else if (lost) own->end();
    else QVERIFY(::kill(pid_t(app.processId()), ending == QLatin1String("SIGTERM") ? SIGTERM
                                                : ending == QLatin1String("SIGINT") ? SIGINT : SIGHUP) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    QTest::qWait(1000);
    QStringList said;
    for (const QString& line : app.log().split(QLatin1Char('\n')))
      if (line.contains(QLatin1String("Quit:")) || line.contains(QLatin1String("termination")) || line.contains(QLatin1String("display connection")))
        said << line;
    qInfo("%s", qPrintable(said.join(QStringLiteral(" | "))));
    // The ending came while the Save was under way, and was held for it.
    QVERIFY2(app.contains(QStringLiteral("⏳ Quit: waiting for 1 screenshot(s) to be saved")), qPrintable(said.join(QLatin1Char('\n'))));

    QImageReader reader(shot);
    const QImage saved = reader.read();
    QVERIFY2(!saved.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(saved.size(), QSize(5000, 3000));
    {
      QFile file(shot);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(file.readAll() != before, "the edit was not written");
    }
    for (const QPoint centre : {QPoint(780, 1200), QPoint(2000, 1200), QPoint(3220, 1200)})
      QVERIFY2(greyDeviation(saved, centre) < 12, qPrintable(QStringLiteral("not blurred at %1,%2: %3")
                                                               .arg(centre.x()).arg(centre.y()).arg(greyDeviation(saved, centre))));
    QVERIFY(greyDeviation(saved, QPoint(4500, 2500)) > 40);  // the rest is as it was
    QCOMPARE(stillFiles().size(), 1);
    QCOMPARE(stillHistoryCount(QFileInfo(shot).fileName()), 1);
    const QStringList notices = stillNotices().mid(noticesBefore);
    QCOMPARE(notices.filter(QStringLiteral("Screenshot Captured\n")).size(), 1);
    QVERIFY2(notices.filter(QRegularExpression(QStringLiteral("not saved|could not|Failed"), QRegularExpression::CaseInsensitiveOption)).isEmpty(),
             qPrintable(notices.join(QLatin1Char('\n'))));
    QStringList hidden;
    QDirIterator left(home.path(), {QStringLiteral(".quillora-*"), QStringLiteral(".Screenshot*")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (left.hasNext()) hidden << left.next();
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char('\n'))));
  }

  // A Save whose worker never comes back (its disk hung: held here by the test session's switch
  // for it) is given up by a SIGTERM's quit after its bound, and said to be not saved; the
  // process then leaves at once rather than wait for that worker for ever, and the user's file
  // is as it was.
  void aStuckSaveDoesNotKeepTheAppFromLeaving() {
    TestEnvironment::IsolatedHome home;
    qputenv("QUILLORA_TEST_STALLED_SAVES", "1");
    std::optional<QuilloraAppProcess> app(std::in_place);
    qunsetenv("QUILLORA_TEST_STALLED_SAVES");
    QVERIFY2(app->waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app->log()));
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    onDisplay(display, {QStringLiteral("key"), QStringLiteral("super+shift+3")});
    QTRY_COMPARE_WITH_TIMEOUT(stillFiles().size(), 1, 20000);
    const QString shot = stillFiles().first();
    QTRY_COMPARE_WITH_TIMEOUT(stillHistoryCount(QFileInfo(shot).fileName()), 1, 20000);
    const QByteArray before = largeNoisyPng();
    {
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(file.write(before), before.size());
    }

    QString failed;
    const QRect preview = editTheListedScreenshot(display, app->processId(), 1, &failed);
    QVERIFY2(!preview.isNull(), qPrintable(failed + QLatin1Char('\n') + app->log().right(2000)));
    pressTheEditorsSave(display, preview);
    QTest::qWait(300);
    const int noticesBefore = int(stillNoticeTitles().size());
    QVERIFY(::kill(pid_t(app->processId()), SIGTERM) == 0);
    QVERIFY2(app->waitForLine(QStringLiteral("⏳ Quit: waiting for 1 screenshot(s) to be saved"), 10000),
             qPrintable(app->log().right(3000)));
    QVERIFY2(app->waitForLine(QStringLiteral("⚠️ Quit: a screenshot was still being saved after the wait, quitting anyway"), 30000),
             qPrintable(app->log().right(3000)));
    QElapsedTimer sinceGivenUp;
    sinceGivenUp.start();
    const bool left = app->waitForExit(10000);
    qInfo("left: %s, %lld ms after the quit gave the save up", left ? "yes" : "no", sinceGivenUp.elapsed());
    QVERIFY2(left && sinceGivenUp.elapsed() < 3000, qPrintable(app->log().right(3000)));
    QVERIFY2(app->contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app->log().right(3000)));
    // The quit said it let the Save go: no word would leave the user thinking it was written.
    const QStringList told = stillNoticeTitles().mid(noticesBefore);
    QVERIFY2(told == QStringList{QStringLiteral("Screenshot Not Saved")}, qPrintable(told.join(QLatin1Char('\n'))));
    QFile file(shot);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll() == before, "the user's file was changed");
    QCOMPARE(stillFiles(), QStringList{shot});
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
