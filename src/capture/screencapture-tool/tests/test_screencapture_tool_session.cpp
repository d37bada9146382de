// Runs the built quillora-screencapture against the test session's X server, driving the
// selection with xdotool the way a user would.
#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace {

const QColor kWindowColour(200, 40, 160);

struct ToolRun {
  QProcess process;
  void start(const QStringList& arguments) {
    process.setProgram(testBuildPath(QUILLORA_SCREENCAPTURE_TOOL));
    process.setArguments(arguments);
    process.start();
  }
  int finish() {
    if (!process.waitForFinished(15000)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  }
};

int runTool(const QStringList& arguments) {
  ToolRun run;
  run.start(arguments);
  return run.finish();
}

void xdotool(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/xdotool"), arguments);
  QVERIFY(p.waitForFinished(10000));
}

// Waits until the tool's overlay is on screen, so the pointer events reach it.
bool waitForOverlay() {
  for (int i = 0; i < 100; ++i) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral("quillora-screencapture selection")});
    p.waitForFinished(5000);
    if (!p.readAllStandardOutput().trimmed().isEmpty()) return true;
    QTest::qWait(50);
  }
  return false;
}

class SolidWindow : public QWidget {
 public:
  SolidWindow() { setWindowTitle(QStringLiteral("solid test window")); }
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kWindowColour); }
};

// The process state letter of /proc/<pid>/stat; 0 when the process is gone.
char processState(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// Ended: gone, or a zombie nobody has reaped yet.
bool waitForEnd(qint64 pid, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() <= timeoutMs) {
    const char state = processState(pid);
    if (state == 0 || state == 'Z' || state == 'X') return true;
    QTest::qWait(10);
  }
  return false;
}

// The screenshot tool that `parent` started, if any.
qint64 toolChildOf(qint64 parent) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (line.mid(open + 1, close - open - 1).startsWith("quillora-screen") && fields.size() > 1 &&
        fields.at(1).toLongLong() == parent)
      return pid;
  }
  return 0;
}

}  // namespace

class ScreencaptureToolSessionTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  std::unique_ptr<SolidWindow> m_window;
  QString path(const QString& name) const { return m_dir.filePath(name); }

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_window = std::make_unique<SolidWindow>();
    m_window->setGeometry(600, 300, 400, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::qWait(300);
  }

  void rectangleAndDisplayStills() {
    const QRect client(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    const QRect inside = client.adjusted(20, 20, -20, -20);
    QCOMPARE(runTool({"-x", "-R", QStringLiteral("%1,%2,%3,%4").arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height()),
                      path("r.png")}), 0);
    const QImage r(path("r.png"));
    QCOMPARE(r.size(), inside.size());
    QCOMPARE(QColor(r.pixel(r.width() / 2, r.height() / 2)), kWindowColour);

    QCOMPARE(runTool({"-D", "2", "-t", "tiff", path("d.tiff")}), 0);
    QCOMPARE(QImage(path("d.tiff")).size(), QSize(1920, 1080));
    QCOMPARE(runTool({"-D", "3", path("d3.png")}), 1);
    QVERIFY(!QFile::exists(path("d3.png")));
  }

  // PNG rectangles and the whole desktop are written by the toolkit-free front end, TIFF by the
  // toolkit helper it hands over to: both read the same pixels and clip the same way.
  void directAndToolkitPathsAgree() {
    const QPoint corner = m_window->mapToGlobal(QPoint(0, 0));
    const QString straddling = QStringLiteral("%1,%2,300,200").arg(corner.x() - 150).arg(corner.y() - 100);
    QCOMPARE(runTool({"-R", straddling, path("direct.png")}), 0);
    QCOMPARE(runTool({"-R", straddling, "-t", "tiff", path("toolkit.tiff")}), 0);
    const QImage direct = QImage(path("direct.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(direct.size(), QSize(300, 200));
    QCOMPARE(direct, QImage(path("toolkit.tiff")).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(QColor(direct.pixel(250, 150)), kWindowColour);

    QCOMPARE(runTool({"-R", "-10,-20,30,50", path("clipped.png")}), 0);
    QCOMPARE(QImage(path("clipped.png")).size(), QSize(20, 30));
    QCOMPARE(runTool({path("desktop.png")}), 0);
    QCOMPARE(QImage(path("desktop.png")).size(), QSize(3840, 1080));
    QCOMPARE(runTool({"-R", "5000,0,10,10", path("outside.png")}), 1);
    QVERIFY(!QFile::exists(path("outside.png")));
  }

  void oneWindowById() {
    QCOMPARE(runTool({"-l", QString::number(m_window->winId()), path("l.png")}), 0);
    const QImage l(path("l.png"));
    QVERIFY(l.width() >= 400 && l.height() >= 300);
    QCOMPARE(QColor(l.pixel(l.width() / 2, l.height() / 2)), kWindowColour);
    QCOMPARE(runTool({"-l", "0x7ffffff", path("none.png")}), 1);
  }

  void dragSelectsARegionWithItsExactSize() {
    ToolRun run;
    run.start({"-i", "-x", "-t", "png", path("drag.png")});
    QVERIFY(waitForOverlay());
    // Starts on the first monitor and ends on the second: the selection spans both.
    xdotool({"mousemove", "1800", "400", "mousedown", "1", "mousemove", "1850", "450", "mousemove", "2000", "600",
             "mouseup", "1"});
    QCOMPARE(run.finish(), 0);
    QCOMPARE(QImage(path("drag.png")).size(), QSize(200, 200));
  }

  void clickSelectsTheWindowUnderThePointer() {
    ToolRun run;
    run.start({"-i", "-x", "-t", "png", path("click.png")});
    QVERIFY(waitForOverlay());
    const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    QCOMPARE(run.finish(), 0);
    const QImage image(path("click.png"));
    // The window as the user sees it: the client and the window manager's frame around it.
    QVERIFY2(image.width() >= 400 && image.height() >= 300, qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    QVERIFY(image.width() < 600);
  }

  void escapeCancelsWithoutAFile() {
    ToolRun run;
    run.start({"-i", "-x", "-t", "png", path("esc.png")});
    QVERIFY(waitForOverlay());
    xdotool({"key", "Escape"});
    QCOMPARE(run.finish(), 0);
    QVERIFY(!QFile::exists(path("esc.png")));
  }

  void anExistingFileIsNeverReplaced() {
    QFile existing(path("keep.png"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("user data");
    existing.close();
    QCOMPARE(runTool({"-R", "0,0,50,50", path("keep.png")}), 1);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("user data"));
  }

  // A selection must never outlive whoever started it: killed outright, the parent takes the
  // tool with it within a second.
  void theToolEndsWithTheShellThatStartedIt() {
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("'%1' -i '%2' & echo $!; wait")
                                           .arg(testBuildPath(QUILLORA_SCREENCAPTURE_TOOL), path("orphan.png"))});
    QVERIFY(shell.waitForReadyRead(10000));
    const qint64 tool = shell.readLine().trimmed().toLongLong();
    QVERIFY(tool > 0);
    QVERIFY(waitForOverlay());
    ::kill(pid_t(shell.processId()), SIGKILL);
    QVERIFY(waitForEnd(tool, 1000));
    shell.waitForFinished(3000);
    QVERIFY(!QFile::exists(path("orphan.png")));
  }

  void quilloraKilledDuringASelectionEndsTheTool() {
    TestEnvironment::IsolatedHome home;
    QProcess quillora;
    quillora.setProcessChannelMode(QProcess::MergedChannels);
    quillora.start(testBuildPath(QUILLORA_EXECUTABLE));
    QByteArray log;
    QElapsedTimer started;
    started.start();
    while (!log.contains("Hotkeys initialized") && started.elapsed() < 20000) {
      quillora.waitForReadyRead(200);
      log += quillora.readAll();
    }
    QVERIFY2(log.contains("Hotkeys initialized"), log.constData());
    QTest::qWait(500);
    qint64 tool = 0;
    for (int attempt = 0; attempt < 3 && !tool; ++attempt) {
      xdotool({QStringLiteral("key"), QStringLiteral("super+shift+4")});
      for (int i = 0; i < 100 && !tool; ++i) {
        tool = toolChildOf(quillora.processId());
        if (!tool) QTest::qWait(50);
      }
    }
    log += quillora.readAll();
    QVERIFY2(tool > 0, log.constData());
    QVERIFY(waitForOverlay());
    ::kill(pid_t(quillora.processId()), SIGKILL);
    QVERIFY(waitForEnd(tool, 1000));
    quillora.waitForFinished(3000);
  }
};

QUILLORA_TEST_MAIN(ScreencaptureToolSessionTest)
#include "test_screencapture_tool_session.moc"
