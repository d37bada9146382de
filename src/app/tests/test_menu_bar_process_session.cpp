// The tray item of the real application on a real tray host (trayer), driven as a user would.
#include "platform/testing/test_registry.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// One `quillora` process and its log lines as they arrive.
class TrayApp {
 public:
  TrayApp() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(testBuildPath(QUILLORA_EXECUTABLE), {});
  }
  ~TrayApp() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
  bool waitForLine(const QString& fragment, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (count(fragment) == 0) {
      if (timer.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning) return false;
      pump(100);
    }
    return true;
  }
  void pump(int ms) {
    m_process.waitForReadyRead(ms);
    m_buffer += m_process.readAll();
    qsizetype newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
      m_lines.append(QString::fromUtf8(m_buffer.left(newline)));
      m_buffer.remove(0, newline + 1);
    }
  }
  void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) pump(50);
  }
  int count(const QString& fragment) const {
    int n = 0;
    for (const QString& line : m_lines)
      if (line.contains(fragment)) ++n;
    return n;
  }
  // The latest lines, for failure messages.
  QString log() const { return m_lines.mid(std::max<qsizetype>(0, m_lines.size() - 40)).join(QLatin1Char('\n')); }

 private:
  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
};

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, arguments);
  if (!p.waitForFinished(10000)) return false;
  if (output) *output = QString::fromLocal8Bit(p.readAllStandardOutput());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::optional<QPoint> iconCentre() { return TrayHost::iconCentre(QStringLiteral("Quillora")); }

bool overlayShown() {
  return run(QStringLiteral("/usr/bin/xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              QStringLiteral("quillora-screencapture selection")});
}

int notificationsTitled(const QString& title) {
  int n = 0;
  for (const DBusMockCall& call : dbusMockCalls(kNotifications, kNotificationsPath, QStringLiteral("Notify")))
    if (call.arguments.value(3).toString() == title) ++n;
  return n;
}

QStringList savedScreenshots(const QString& home) {
  QStringList names;
  QDirIterator it(home, {QStringLiteral("Screenshot *.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) names << QFileInfo(it.next()).fileName();
  return names;
}

// Right click on the icon, then the second item ("Screenshot Selection") by keyboard.
void chooseScreenshotSelection(const QPoint& icon) {
  QVERIFY2(TrayHost::openMenu(icon, QStringLiteral("Quillora")), "the tray menu never showed");
  QVERIFY(run(QStringLiteral("/usr/bin/xdotool"),
              {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
}

// Something to capture: a blank screen gives an image the screenshot service rightly refuses.
class BusyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRandomGenerator random(7);
    for (int y = 0; y < height(); y += 8)
      for (int x = 0; x < width(); x += 8)
        painter.fillRect(x, y, 8, 8, QColor::fromRgb(random.generate() | 0xff000000u));
  }
};

}  // namespace

class MenuBarProcessSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
  }

  void theIconDocksAndItsMenuTakesASelection() {
    TestEnvironment::IsolatedHome home;
    BusyWindow busy;
    busy.setGeometry(200, 200, 500, 400);
    busy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&busy));
    TrayHost tray;
    QVERIFY(tray.start());
    dbusMockCalls(kNotifications, kNotificationsPath);
    TrayApp app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Screenshot status item created successfully")), qPrintable(app.log()));
    app.wait(3000);
    QCOMPARE(app.count(QStringLiteral("✅ Menu bar creation verified successfully")), 2);
    QCOMPARE(app.count(QStringLiteral("⚠️ Menu bar creation verification failed")), 0);
    std::optional<QPoint> icon;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = iconCentre()).has_value(), qPrintable(TrayHost::windowTree()), 10000);

    // Escape in another window with no capture running: nothing happens, nothing is said.
    QVERIFY(run(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    app.wait(500);
    QCOMPARE(app.count(QStringLiteral("🚨 ESC PRESSED")), 0);

    chooseScreenshotSelection(*icon);
    QVERIFY2(app.waitForLine(QStringLiteral("🚀 HOTKEY: screencapture started (interactive=yes)")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(run(QStringLiteral("/usr/bin/xdotool"),
                {"mousemove", "300", "300", "mousedown", "1", "mousemove", "350", "350", "mousemove", "500", "450",
                 "mouseup", "1"}));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Screenshot saved: ")), qPrintable(app.log()));
    const QStringList saved = savedScreenshots(home.path());
    QCOMPARE(saved.size(), 1);
    QVERIFY2(QRegularExpression(R"(^Screenshot \d{4}-\d{2}-\d{2} at \d{2}\.\d{2}\.\d{2}\.png$)").match(saved.first()).hasMatch(),
             qPrintable(saved.first()));

    // Escape during a selection ends our helper and says so once.
    chooseScreenshotSelection(*icon);
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
    QVERIFY(run(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(notificationsTitled(QStringLiteral("Screenshots Cancelled")), 1, 10000);
    app.wait(1000);
    QCOMPARE(notificationsTitled(QStringLiteral("Screenshots Cancelled")), 1);
    QCOMPARE(savedScreenshots(home.path()).size(), 1);
  }

  void withoutATrayHostItRecoversAndDocksOnceOneAppears() {
    TestEnvironment::IsolatedHome home;
    TrayApp app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Screenshot status item created successfully")), qPrintable(app.log()));
    app.wait(3500);
    QVERIFY2(app.count(QStringLiteral("⚠️ Menu bar creation verification failed, attempting recovery")) >= 1,
             qPrintable(app.log()));
    QCOMPARE(app.count(QStringLiteral("🧹 Clearing cached NSStatusItem positions (one-time fallback)")), 1);

    TrayHost tray;
    QVERIFY(tray.start());
    QTRY_VERIFY2_WITH_TIMEOUT(iconCentre().has_value(), qPrintable(TrayHost::windowTree()), 10000);
    tray.stop();
    QVERIFY(tray.start());
    QTRY_VERIFY2_WITH_TIMEOUT(iconCentre().has_value(), qPrintable(TrayHost::windowTree()), 10000);
    QCOMPARE(app.count(QStringLiteral("🧹 Clearing cached NSStatusItem positions")), 1);
  }
};

QUILLORA_TEST_MAIN(MenuBarProcessSessionTest)
#include "test_menu_bar_process_session.moc"
