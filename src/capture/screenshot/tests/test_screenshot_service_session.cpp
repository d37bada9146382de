// The selection screenshot end to end: the service starts the real quillora-screencapture through
// the vetted launcher, and xdotool plays the user.
#include "platform/testing/test_registry.h"
#include "diagnostics/subsystem_diagnostics_buffer.h"
#include "platform/testing/log_capture.h"
#include "support/screenshot_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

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

}  // namespace

class ScreenshotServiceSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<NoiseWindow> m_window;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY2(QFileInfo::exists(builtTool()), "build the quillora-screencapture target first");
    m_window = std::make_unique<NoiseWindow>();
    m_window->setGeometry(100, 100, 600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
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

  void anEmptyResultIsRetriedOnceThenReported() {
    ScreenshotFixture f;
    // A tool that always writes 10 bytes and notes when it ran.
    const QString runs = f.home.filePath("runs.txt");
    const QString script = f.home.filePath("fake-tool.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\ndate +%s.%N >> '%1'\nfor last; do :; done\nprintf 0123456789 > \"$last\"\n")
                   .arg(runs)
                   .toUtf8());
    file.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    installTool(script);
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Not Saved|Screenshot was not saved (file missing).");
    QVERIFY(log.contains("🔁 Screenshot produced invalid/empty output (status=0). Retrying once..."));
    QVERIFY(log.contains("❌ Screenshot failed or empty output (status=0)"));
    QFile runLog(runs);
    QVERIFY(runLog.open(QIODevice::ReadOnly));
    const QList<QByteArray> times = runLog.readAll().trimmed().split('\n');
    QCOMPARE(times.size(), 2);
    QVERIFY(times[1].toDouble() - times[0].toDouble() >= 0.2);
    QVERIFY(f.history.events().isEmpty());
  }

  void aFailedBridgeRunLeavesNoTemporaryFile() {
    ScreenshotFixture f;
    f.format = "WEBP";
    const QString script = f.home.filePath("fake-tool.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nfor last; do :; done\nprintf 0123456789 > \"$last\"\nexit 1\n");
    file.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    installTool(script);
    f.service->takeScreenshotWithInstructions("selection");
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Screenshot Not Saved|Screenshot was not saved (file missing).");
    QVERIFY(f.files().isEmpty());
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
