// Screenshots that meet the edges, driven through the running application's hot keys: a kill
// while an outside encoder writes. Nothing of the screen is left where it does not belong.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

QString stillVideos() { return QDir::home().filePath(QStringLiteral("Videos")); }

QStringList stillFiles(const QString& pattern = QStringLiteral("Screenshot*")) {
  QStringList files;
  for (const QFileInfo& info : QDir(stillVideos()).entryInfoList({pattern}, QDir::Files, QDir::Name))
    files << info.absoluteFilePath();
  return files;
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

}  // namespace

class StillFaultsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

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

};

QUILLORA_TEST_MAIN(StillFaultsSessionTest)
#include "test_still_faults_session.moc"
