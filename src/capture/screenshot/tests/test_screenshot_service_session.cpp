// The selection screenshot end to end: the service starts the real quillora-screencapture through
// the vetted launcher, and xdotool plays the user.
#include "platform/testing/test_registry.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/standard_folders.h"
#include "platform/desktop/portal_request.h"
#include "platform/testing/log_capture.h"
#include "fixtures/screenshot_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <memory>

namespace {

QString toolPath() { return QCoreApplication::applicationDirPath() + "/quillora-screencapture"; }
QString builtTool() { return QCoreApplication::applicationDirPath() + "/../../quillora-screencapture"; }

void installTool(const QString& target) {
  QFile::remove(toolPath());
  QVERIFY(QFile::link(target, toolPath()));
}

void xdotool(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

bool waitForOverlay() {
  for (int i = 0; i < 200; ++i) {
    QProcess p;
    p.start("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "quillora-screencapture selection"});
    p.waitForFinished(5000);
    if (!p.readAllStandardOutput().trimmed().isEmpty()) return true;
    QTest::qWait(50);
  }
  return false;
}

class NoiseWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, noisyImage(width(), height())); }
};

class PlainWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

QString writeToolScript(const QString& path, const QByteArray& body) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("#!/bin/sh\n" + body);
  file.close();
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Our own children running quillora-screencapture (the kernel keeps 15 characters of a name),
// by PID; an ended one waiting to be reaped no longer counts.
QList<qint64> runningTools() {
  QList<qint64> pids;
  const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric) continue;
    QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');  // state, parent, ...
    if (line.mid(open + 1, close - open - 1) != "quillora-screen" || fields.value(1) != self ||
        fields.value(0) == "Z")
      continue;
    pids << pid;
  }
  return pids;
}

// The tool stops answering altogether: a SIGTERM stays pending, only a kill ends it.
bool freeze(qint64 pid) {
  if (::kill(pid_t(pid), SIGSTOP) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  for (int i = 0; i < 100; ++i, QThread::msleep(10)) {
    stat.close();
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    if (line.mid(line.lastIndexOf(')') + 2, 1) == "T") return true;
  }
  return false;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ScreenshotServiceSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<NoiseWindow> m_window;
  std::unique_ptr<PlainWindow> m_plain;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY2(QFileInfo::exists(builtTool()), "build the quillora-screencapture target first");
    m_window = std::make_unique<NoiseWindow>();
    m_window->setGeometry(100, 100, 600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_plain = std::make_unique<PlainWindow>();
    m_plain->setGeometry(800, 100, 600, 400);
    m_plain->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_plain.get()));
    QTest::qWait(300);
  }
  void init() { installTool(builtTool()); }
  void cleanupTestCase() { QFile::remove(toolPath()); }

  void selectionByDragIsSavedRecordedAndAnnounced() {
    ScreenshotFixture f;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "260", "260", "mousemove", "450", "400",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Captured|Saved to Shots");
    const QStringList files = f.files();
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(R"(^Screenshot \d{4}-\d{2}-\d{2} at \d{2}\.\d{2}\.\d{2}\.png$)").match(files.first()).hasMatch(),
             qPrintable(files.first()));
    const QFileInfo saved(f.folder + "/" + files.first());
    QVERIFY(saved.size() > 1024);
    QCOMPARE(QImage(saved.filePath()).size(), QSize(250, 200));
    QCOMPARE(f.history.events().size(), 1);
    QCOMPARE(f.history.events().first().filePath(), saved.filePath());
  }

  void jpegGoesThroughATemporaryPng() {
    ScreenshotFixture f;
    f.format = "JPEG";
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"mousemove", "150", "150", "mousedown", "1", "mousemove", "200", "200", "mousemove", "400", "350",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    const QStringList files = f.files();
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().endsWith(".jpg"));
    QVERIFY(f.files("*.interactive.*").isEmpty());
    const QStringList lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QVERIFY(lines.first().contains("interactive screencapture format=JPEG bridge_png=true"));
    QVERIFY(lines.join('\n').contains(QRegularExpression(R"(\.interactive\.[0-9A-F]{8}\.png)")));
    QVERIFY(lines.last().contains("interactive success"));
  }

  void escapeCancelsQuietly() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("🛑 Screenshot canceled by user (interactive, status=0)"), 15000);
    QVERIFY(f.files().isEmpty());
    QVERIFY(f.notifications.isEmpty());
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("user cancelled"));
  }

  void cancellingStopsTheRunningSelection() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    QVERIFY(f.service->isInteractiveCaptureRunning());
    f.service->cancelAllScreenshotOperations();
    QVERIFY(!f.service->isInteractiveCaptureRunning());
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("🛑 Screenshot canceled by user"), 10000);
    QVERIFY(f.files().isEmpty());
    QVERIFY(f.notifications.isEmpty());
  }

  // A tool that no longer answers is stopped from the event loop: the cancel returns at once,
  // with the tool still there, the interface thread runs its timers until the kill that follows
  // ends it, and the selection ends as cancelled.
  void aToolThatDoesNotAnswerIsStoppedWithoutHoldingTheInterface() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    const QList<qint64> tools = runningTools();
    QCOMPARE(tools.size(), 1);
    QVERIFY(freeze(tools.first()));
    bool stopAsked = false;
    int ticksWhileTheToolRan = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
      if (stopAsked && !runningTools().isEmpty()) ++ticksWhileTheToolRan;
    });
    ticker.start(10);

    stopAsked = true;
    f.service->cancelAllScreenshotOperations();
    QVERIFY2(runningTools() == tools, "the cancel waited on the interface thread for the tool to end");
    QVERIFY(!f.service->isInteractiveCaptureRunning());
    QTRY_VERIFY_WITH_TIMEOUT(runningTools().isEmpty(), 5000);
    QVERIFY(ticksWhileTheToolRan > 0);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("🛑 Screenshot canceled by user (interactive"), 5000);
    QVERIFY(f.notifications.isEmpty());
    QVERIFY(f.files().isEmpty());
  }

  // A new selection while the tool before it does not answer: the old one is stopped without
  // waiting for it, the new one starts only once it has ended (never two at once), and the old
  // one's end is not taken for the new one's answer.
  void aNewSelectionStartsOnceTheStoppedToolHasEnded() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    const QList<qint64> old = runningTools();
    QCOMPARE(old.size(), 1);
    QVERIFY(freeze(old.first()));
    int most = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { most = std::max(most, int(runningTools().size())); });
    ticker.start(5);

    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY2(runningTools() == old, "the new selection waited on the interface thread for the old tool to end");
    QVERIFY(f.service->isInteractiveCaptureRunning());
    // One look at the processes each time (a look taken twice in a row can catch a process that
    // has just ended or not yet taken its name): the new tool once the old one has gone.
    QList<qint64> now;
    QVERIFY2(QTest::qWaitFor([&] { return (now = runningTools()).size() == 1 && now != old; }, 90000),
             qPrintable(QStringLiteral("%1 tools running").arg(now.size())));
    QVERIFY(waitForOverlay());
    ticker.stop();
    QCOMPARE(most, 1);
    QVERIFY(log.contains("🛑 Screenshot canceled by user (interactive"));
    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "260", "260", "mousemove", "450", "400",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QTest::qWait(300);
    QCOMPARE(f.notifications, QStringList{"Screenshot Captured|Saved to Shots"});
    QCOMPARE(f.files().size(), 1);
    QCOMPARE(QImage(f.folder + "/" + f.files().first()).size(), QSize(250, 200));
  }

  // Where the desktop may first ask whether screenshots are allowed, the app asks and the tool
  // starts only once that is answered (a tool ended meanwhile would take the answer with it). A
  // cancel, or a newer selection, ends the wait at once, while the desktop still asks, and says
  // nothing; the newer selection's tool starts once the answer comes.
  void theToolStartsOnlyOnceTheDesktopsQuestionIsAnswered() {
    ScreenshotFixture f;
    ScreenshotEnvironment env = f.service->environment();
    auto asked = std::make_shared<std::atomic<int>>(0);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The desktop's dialog: up until answered; the wait for it ends when withdrawn.
    env.askDesktopBeforeTool = [asked, answered](const std::shared_ptr<const PortalRequest::Withdrawal>& wait) {
      ++*asked;
      while (!*answered)
        if (PortalRequest::isWithdrawn(wait)) return false;
        else QThread::msleep(20);
      return true;
    };
    const auto answer = qScopeGuard([answered] { *answered = true; });
    ScreenshotManager service(env);
    LogCapture log;
    const QString dropped = QStringLiteral("🛑 Screenshot selection dropped while the desktop asked the user");

    service.takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 1, 5000);
    QTest::qWait(800);
    QVERIFY(!service.isInteractiveCaptureRunning());
    *answered = true;
    QVERIFY(waitForOverlay());
    QVERIFY(service.isInteractiveCaptureRunning());
    xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("🛑 Screenshot canceled by user (interactive"), 15000);

    *answered = false;
    service.takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 2, 5000);
    service.cancelAllScreenshotOperations();
    QTRY_COMPARE_WITH_TIMEOUT(log.count(dropped), 1, 2000);

    service.takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 3, 5000);
    service.takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(asked->load(), 4, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(dropped), 2, 2000);
    QVERIFY(!service.isInteractiveCaptureRunning());
    *answered = true;
    QVERIFY(waitForOverlay());
    xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(!service.isInteractiveCaptureRunning(), 15000);
    QCOMPARE(log.count(QStringLiteral("🚀 HOTKEY: screencapture started")), 2);
    QCOMPARE(log.count(dropped), 2);
    QVERIFY(f.files().isEmpty());
    QVERIFY(f.notifications.isEmpty());
  }

  void aPlainAreaIsAValidScreenshot() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"mousemove", "850", "150", "mousedown", "1", "mousemove", "900", "200", "mousemove", "1250", "450",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QTest::qWait(300);  // nothing else follows
    QCOMPARE(f.notifications, QStringList{"Screenshot Captured|Saved to Shots"});
    QVERIFY(!log.contains("🔁"));
    const QStringList files = f.files();
    QCOMPARE(files.size(), 1);
    const QString saved = f.folder + "/" + files.first();
    // A plain area compresses to almost nothing: about a kilobyte out of 360 KB of pixels.
    QVERIFY(QFileInfo(saved).size() < 2048);
    const QImage image(saved);
    QCOMPARE(image.size(), QSize(400, 300));
    QCOMPARE(image.pixelColor(200, 150), QColor(Qt::black));
    // The tool wrote in our private stills folder, which is left clean.
    const QStringList lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QVERIFY(lines.join('\n').contains(StandardFolders::stillsStaging() + "/Screenshot "));
    QVERIFY(StandardFolders::stillsStaging() != StandardFolders::runtime());
    QVERIFY(QDir(StandardFolders::stillsStaging()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  void aFileTakingTheChosenNameMeanwhileIsUntouched() {
    ScreenshotFixture f;
    const QDateTime asked = QDateTime::currentDateTime();
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    // Someone saves files under every name the request may have chosen while the user selects.
    QStringList theirs;
    for (int s = -2; s <= 2; ++s) {
      const QString name = "Screenshot " + asked.addSecs(s).toString("yyyy-MM-dd 'at' HH.mm.ss") + ".png";
      QFile file(f.folder + "/" + name);
      QVERIFY(file.open(QIODevice::NewOnly));
      file.write("someone else's file " + name.toUtf8());
      theirs << name;
    }
    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "260", "260", "mousemove", "300", "280",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Captured|Saved to Shots");
    for (const QString& name : theirs) QCOMPARE(readAll(f.folder + "/" + name), "someone else's file " + name.toUtf8());
    QStringList ours = f.files();
    for (const QString& name : theirs) ours.removeAll(name);
    QCOMPARE(ours.size(), 1);
    QVERIFY2(ours.first().endsWith(" 2.png"), qPrintable(ours.first()));
    QCOMPARE(QImage(f.folder + "/" + ours.first()).size(), QSize(100, 80));
    QCOMPARE(f.history.events().first().filePath(), f.folder + "/" + ours.first());
  }

  void aFailedWriteIsAnnounced() {
    ScreenshotFixture f;
    QFile blocker(f.home.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.folder = blocker.fileName() + "/Shots";  // cannot exist: a plain file is in the way
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "260", "260", "mousemove", "300", "280",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Not Saved|Screenshot was not saved: its folder is not there.");
    QVERIFY(log.contains("❌ Could not write screenshot "));
    QVERIFY(f.history.events().isEmpty());
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("failed"));
  }

  void anUnreadableResultIsRetriedOnceThenReported() {
    ScreenshotFixture f;
    // A tool that always writes ten bytes that are no image, and notes when it ran.
    const QString runs = f.home.filePath("runs.txt");
    installTool(writeToolScript(f.home.filePath("fake-tool.sh"),
                            QStringLiteral("date +%s.%N >> '%1'\nfor last; do :; done\nprintf 0123456789 > \"$last\"\n")
                                .arg(runs)
                                .toUtf8()));
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Not Saved|Screenshot was not saved (file missing).");
    QVERIFY(log.contains("🔁 Screenshot produced invalid/empty output (status=0). Retrying once..."));
    QVERIFY(log.contains("❌ Screenshot failed or empty output (status=0)"));
    const QList<QByteArray> times = readAll(runs).trimmed().split('\n');
    QCOMPARE(times.size(), 2);
    QVERIFY(times[1].toDouble() - times[0].toDouble() >= 0.2);
    QVERIFY(f.history.events().isEmpty());
    QVERIFY(f.files().isEmpty());
  }

  void aToolThatCannotWriteIsAFailureNotACancel() {
    ScreenshotFixture f;
    f.format = "WEBP";
    installTool(writeToolScript(f.home.filePath("fake-tool.sh"), "echo 'cannot write' >&2\nexit 1\n"));
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Not Saved|Screenshot was not saved (file missing).");
    QVERIFY(log.contains("❌ Screenshot failed or empty output (status=1)"));
    QVERIFY(!log.contains("🛑"));
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().join('\n').contains("exists=false"));
    QVERIFY(f.files().isEmpty());
  }

  // A selection tool that cannot be started (missing from the installation, or not executable):
  // the user is told, not only the log, and the next selection, with the tool back, is taken.
  void aToolThatCannotStartIsToldAndTheNextSelectionWorks_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
  }

  void aToolThatCannotStartIsToldAndTheNextSelectionWorks() {
    QFETCH(bool, present);
    ScreenshotFixture f;
    QVERIFY(QFile::remove(toolPath()));
    if (present) {
      QFile tool(toolPath());
      QVERIFY(tool.open(QIODevice::WriteOnly));
      tool.write("#!/bin/sh\nexit 0\n");
      tool.close();
      QVERIFY(tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    f.service->takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 10000);
    QCOMPARE(f.notifications.first(),
             "Screenshot Not Saved|Screenshot was not saved: the selection tool quillora-screencapture could not be started.");
    QVERIFY(!f.service->isInteractiveCaptureRunning());
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("launch failed"));
    QVERIFY(f.files().isEmpty());

    installTool(builtTool());
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(waitForOverlay());
    xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "260", "260", "mousemove", "450", "400",
             "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 2, 15000);
    QCOMPARE(f.notifications.last(), "Screenshot Captured|Saved to Shots");
    QCOMPARE(f.files().size(), 1);
  }

  void aRefusedToolPathRunsNothing() {
    ScreenshotFixture f;
    ScreenshotEnvironment env = f.service->environment();
    env.toolPath = "/usr/sbin/screencapture";
    ScreenshotManager service(env);
    LogCapture log;
    service.takeScreenshotWithInstructions("selection");
    QVERIFY(log.hasLine("🚨 SECURITY: Invalid process path: /usr/sbin/screencapture"));
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("process create failed"));
    QVERIFY(f.notifications.isEmpty());
  }
};

QUILLORA_TEST_MAIN(ScreenshotServiceSessionTest)
#include "test_screenshot_service_session.moc"
