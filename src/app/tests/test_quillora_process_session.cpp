#include "platform/testing/test_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral("com.orbitalquarry.Quillora.SingleInstance.lock");

// One `quillora` process with its log lines as they arrive.
class Quillora {
 public:
  explicit Quillora(const QStringList& arguments = {},
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(testBuildPath(QUILLORA_EXECUTABLE), arguments);
  }
  ~Quillora() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
  qint64 pid() const { return m_process.processId(); }

  bool waitForLine(const QString& fragment, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!contains(fragment)) {
      if (timer.elapsed() > timeoutMs) return false;
      if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning) {
        read();
        return contains(fragment);
      }
      read();
    }
    return true;
  }
  bool contains(const QString& fragment) const {
    for (const QString& line : m_lines)
      if (line.contains(fragment)) return true;
    return false;
  }
  int count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : m_lines)
      if (line.contains(fragment)) ++n;
    return n;
  }
  // Reads what has arrived for `ms` milliseconds.
  void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      m_process.waitForReadyRead(50);
      read();
    }
  }
  bool containsInOrder(const QStringList& fragments) const {
    qsizetype at = 0;
    for (const QString& fragment : fragments) {
      while (at < m_lines.size() && !m_lines.at(at).contains(fragment)) ++at;
      if (at == m_lines.size()) return false;
      ++at;
    }
    return true;
  }
  QString log() const {
    return m_lines.join(QLatin1Char('\n')) + QStringLiteral("\n[exit status %1, code %2]").arg(int(m_process.exitStatus())).arg(m_process.exitCode());
  }

  bool waitForExit(int timeoutMs) {
    const bool done = m_process.waitForFinished(timeoutMs);
    read();
    return done;
  }
  int exitCode() const { return m_process.exitCode(); }
  void terminate() { ::kill(pid_t(m_process.processId()), SIGTERM); }

 private:
  void read() {
    m_buffer += m_process.readAll();
    qsizetype newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
      m_lines.append(QString::fromUtf8(m_buffer.left(newline)));
      m_buffer.remove(0, newline + 1);
    }
  }

  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
};

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Top-level windows of that name on the X server.
int topLevelWindowsNamed(const QString& name) {
  const QString tree = runTool(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  return int(tree.count(QLatin1Char('"') + name + QLatin1Char('"')));
}

QString lockPath() { return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(kLockName); }

QString settingsPath() {
  return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("quillora/com.orbitalquarry.Quillora.json"));
}

// What a later copy must leave exactly as it was.
struct FileState {
  bool exists = false;
  QDateTime modified;
  QByteArray bytes;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const QString& path) {
  const QFileInfo info(path);
  return {info.exists(), info.exists() ? info.lastModified() : QDateTime(), readFile(path)};
}

}  // namespace

class QuilloraProcessSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void startsOnceAndHandsLaterCopiesToTheFirst() {
    TestEnvironment::IsolatedHome home;
    {
      // A user who has settings already, and whose last update check was just now: the first
      // copy's own scheduled check (due 5 s after a start without one) never writes the settings
      // while the second copy runs, however long a busy machine makes that.
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"), QFileInfo(settingsPath()).absolutePath());
      seed.set(QStringLiteral("ShowInformationNotes"), false);
      seed.set(QStringLiteral("AppUpdateLastScheduledCheck"), double(QDateTime::currentSecsSinceEpoch()));
      QVERIFY(seed.synchronize());
    }
    Quillora first;
    QVERIFY2(first.waitForLine(QStringLiteral("✅ Dock visibility applied on startup")), qPrintable(first.log()));
    QVERIFY2(first.containsInOrder({
                 QStringLiteral("✅ Single instance lock acquired successfully"),
                 QStringLiteral("🚀 QuilloraApp init() called"),
                 QStringLiteral("⚙️ initializeApp() called"),
                 QStringLiteral("✅ Memory pressure monitoring started"),
                 QStringLiteral("✅ Notification categories configured"),
                 QStringLiteral("🔧 Starting immediate hotkey initialization"),
                 QStringLiteral("✅ Hotkeys initialized immediately"),
                 QStringLiteral("✅ Quillora initialization complete"),
                 QStringLiteral("✅ App initialization complete in QuilloraApp init()"),
                 QStringLiteral("🚀 AppDelegate.applicationDidFinishLaunching called"),
                 QStringLiteral("✅ Single instance check passed"),
                 QStringLiteral("✅ AppDelegate initialization complete"),
             }),
             qPrintable(first.log()));
    QVERIFY(first.contains(QStringLiteral("✅ Hotkey verification complete")));
    QCOMPARE(readFile(lockPath()), QByteArray::number(first.pid()));

    // A second copy, started with a sign-in URL, hands it over and is gone, without touching the
    // settings, grabbing a key or starting anything. It leaves once the first copy has taken the
    // hand-over (the log says so below), not after its hand-over timeout; how fast a copy starts
    // and leaves is bench/startup's business: a busy machine can take seconds just to load it.
    // The first copy's own start-up writes are behind it: the settings rest for a second.
    FileState settingsBefore = stateOf(settingsPath());
    QElapsedTimer resting, waiting;
    resting.start();
    waiting.start();
    while (resting.elapsed() < 1000 && waiting.elapsed() < 20000) {
      first.pump(100);
      const FileState now = stateOf(settingsPath());
      if (!(now == settingsBefore)) {
        settingsBefore = now;
        resting.restart();
      }
    }
    QVERIFY(settingsBefore.exists);
    Quillora second({QStringLiteral("quillora://signin?code=abc")});
    QVERIFY(second.waitForExit(30000));
    QVERIFY2(second.containsInOrder({QStringLiteral("🚫 Another instance is already running (PID: ") +
                                         QString::number(first.pid()) + QStringLiteral(")"),
                                     QStringLiteral("🚫 Second instance detected, terminating"),
                                     QStringLiteral("✅ Successfully brought existing instance to front")}),
             qPrintable(second.log()));
    QVERIFY(!second.contains(QStringLiteral("Single instance lock released")));
    for (const QString& line : {QStringLiteral("QuilloraApp init() called"), QStringLiteral("hotkey"),
                                QStringLiteral("Hotkey"), QStringLiteral("Memory pressure monitoring")})
      QVERIFY2(!second.contains(line), qPrintable(second.log()));
    QVERIFY(stateOf(settingsPath()) == settingsBefore);
    QVERIFY2(first.waitForLine(QStringLiteral("📨 SingleInstanceManager: A second copy handed over 1 item(s) (quillora)")),
             qPrintable(first.log()));
    QCOMPARE(readFile(lockPath()), QByteArray::number(first.pid()));

    first.terminate();
    QVERIFY(first.waitForExit(5000));
    QVERIFY(first.containsInOrder({QStringLiteral("✅ Memory pressure monitoring stopped"),
                                   QStringLiteral("🧹 App: Cleaning up all resources"),
                                   QStringLiteral("🔓 Single instance lock released")}));
    QVERIFY(!QFile::exists(lockPath()));
  }

  // The magnifier controls hot key opens the guide window; pressed again it brings the same one
  // forward.
  // An idle tray copy keeps no thread waiting for work it may never get: the keyring is read when
  // the support account is first used, the capture folder's watch is read on the main loop.
  void anIdleCopyHoldsNoKeyringOrFolderWatchThread() {
    TestEnvironment::IsolatedHome home;
    Quillora app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Dock visibility applied on startup")), qPrintable(app.log()));
    app.pump(1500);
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(app.pid()));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
      if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    QVERIFY2(!names.isEmpty(), qPrintable(app.log()));
    QVERIFY2(!names.contains(QStringLiteral("Keychain")), qPrintable(names.join(u',')));
    // Thread names are cut to 15 bytes: "com.quillora.captureHistory.outputWatch".
    QVERIFY2(!names.contains(QStringLiteral("com.quillora.ca")), qPrintable(names.join(u',')));
    app.terminate();
    QVERIFY(app.waitForExit(5000));
  }

  void theMagnifierControlsHotKeyOpensOneWindow() {
    TestEnvironment::IsolatedHome home;
    Quillora app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QString opened = QStringLiteral("🔎 HOTKEY: Open Magnifier Controls");
    for (int press = 1; press <= 2; ++press) {
      runTool(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+p")});
      QElapsedTimer timer;
      timer.start();
      while (app.count(opened) < press && timer.elapsed() < 5000) app.pump(100);
      QVERIFY2(app.count(opened) == press, qPrintable(app.log()));
    }
    app.pump(500);
    QCOMPARE(topLevelWindowsNamed(QStringLiteral("Magnifier Controls")), 1);
    app.terminate();
    QVERIFY(app.waitForExit(5000));
  }

  // Super+Shift+Comma opens the settings window, named, at its default size, on the Screenshots
  // tab: opening stores no tab of its own.
  void theSettingsHotKeyOpensTheSettingsWindow() {
    TestEnvironment::IsolatedHome home;
    Quillora app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    runTool(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+comma")});
    QString found;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 8000) {
      app.pump(200);
      const QStringList ids = runTool(QStringLiteral("/usr/bin/xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.pid())})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      for (const QString& id : ids) {
        const QString info = runTool(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-id"), id.trimmed()});
        if (info.contains(QStringLiteral("Width: 899")) && info.contains(QStringLiteral("Height: 751"))) found = id.trimmed();
      }
      if (!found.isEmpty()) break;
    }
    QVERIFY2(!found.isEmpty(), qPrintable(app.log()));
    // Named for the window manager in both its properties: a task bar or switcher shows no blank.
    const QString names = runTool(QStringLiteral("/usr/bin/xprop"),
                                  {QStringLiteral("-id"), found, QStringLiteral("WM_NAME"), QStringLiteral("_NET_WM_NAME")});
    QCOMPARE(names.count(QStringLiteral("= \"Quillora Settings\"")), 2);
    app.pump(300);
    app.terminate();
    QVERIFY(app.waitForExit(5000));
    const QByteArray settings = readFile(settingsPath());
    QVERIFY2(!settings.contains("LastSettingsTabRawValue"), settings.constData());
  }

  // No $XDG_RUNTIME_DIR, and our name in the temporary folder belongs to someone else: the copy
  // makes a private folder of its own and starts; it does not take itself for a second copy.
  void startsWithoutARuntimeFolder() {
    TestEnvironment::IsolatedHome home;
    QTemporaryDir tmp;
    const QString taken = QDir(tmp.path()).filePath(QStringLiteral("quillora-%1").arg(::getuid()));
    if (::getuid() == 0) {
      QVERIFY(QDir().mkpath(taken));
      QCOMPARE(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    } else {
      QVERIFY(QFile::link(home.path(), taken));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    Quillora quillora({}, environment);
    QVERIFY2(quillora.waitForLine(QStringLiteral("✅ AppDelegate initialization complete")), qPrintable(quillora.log()));
    QVERIFY(!quillora.contains(QStringLiteral("Second instance detected")));
    const QString lock = home.filePath(QStringLiteral(".cache/quillora/runtime/")) + kLockName;
    QCOMPARE(readFile(lock), QByteArray::number(quillora.pid()));
    quillora.terminate();
    QVERIFY(quillora.waitForExit(5000));
  }

  void leftoverLockFilesDoNotStopTheStart_data() {
    QTest::addColumn<QByteArray>("content");  // empty: a link to a file of the user
    QTest::addColumn<QString>("line");
    QTest::newRow("garbage") << QByteArray("abc") << QStringLiteral("Took over a lock file no running copy held (it said \"abc\")");
    QTest::newRow("dead pid") << QByteArray("2147483646")
                              << QStringLiteral("Took over a lock file no running copy held (it said \"2147483646\")");
    QTest::newRow("symlink") << QByteArray() << QStringLiteral("⚠️ Failed to acquire lock: the lock file is a symbolic link");
  }
  void leftoverLockFilesDoNotStopTheStart() {
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    TestEnvironment::IsolatedHome home;
    const QString userFile = home.filePath(QStringLiteral("Documents/plan.txt"));
    if (content.isEmpty()) {
      QFile f(userFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("my plan");
      f.close();
      QVERIFY(QFile::link(userFile, lockPath()));
    } else {
      QFile f(lockPath());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    Quillora quillora;
    QVERIFY2(quillora.waitForLine(QStringLiteral("✅ AppDelegate initialization complete")), qPrintable(quillora.log()));
    QVERIFY2(quillora.contains(line), qPrintable(quillora.log()));
    QCOMPARE(readFile(lockPath()), QByteArray::number(quillora.pid()));
    if (content.isEmpty()) QCOMPARE(readFile(userFile), QByteArray("my plan"));
    quillora.terminate();
    QVERIFY(quillora.waitForExit(5000));
  }
};

QUILLORA_TEST_MAIN(QuilloraProcessSessionTest)
#include "test_quillora_process_session.moc"
