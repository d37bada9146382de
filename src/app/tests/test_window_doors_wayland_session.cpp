// Our tool windows as a door brings them forward on a Wayland desktop, where they run through
// mutter's XWayland as the application's do: a window left open behind another program's window
// comes forward and takes the keyboard when a door (the session bus, the tray) asks for it again.
// Mutter refuses an activation that carries a time older than the user's last doing, so a door
// that asked with the toolkit's last event time left the window behind, only demanding attention.
#include "platform/testing/test_registry.h"

#include "app/startup_hooks.h"
#include "app/tests/app_bus_actions.h"
#include "app/tests/tool_window_doors.h"
#include "app/tests/wayland_doors_support.h"
#include "app/startup_wiring.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

namespace {

// The window the window manager has active, as any client may read it.
QString activeWindow() { return SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(); }

// The first window whose title is `title` exactly, as any client finds it; empty when none is.
QString windowTitled(const QString& title) {
  return SessionTools::output(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
      .trimmed()
      .section(QLatin1Char('\n'), 0, 0);
}

// Another program's window, made active over ours as the user clicking it would.
struct AnotherProgram {
  QProcess process;
  QString window;
  AnotherProgram() {
    process.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("another program"),
                                               QStringLiteral("-geometry"), QStringLiteral("1200x900+0+0"),
                                               QStringLiteral("another program")});
    const QDeadlineTimer deadline(15000);
    while (process.waitForStarted(5000) && (window = windowTitled(QStringLiteral("another program"))).isEmpty() &&
           !deadline.hasExpired())
      QTest::qWait(100);
  }
  ~AnotherProgram() {
    process.kill();
    process.waitForFinished(5000);
  }
  void takeTheKeyboard() const { SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window}); }
};

}  // namespace

class WindowDoorsWaylandSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_WAYLAND_SESSION();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("our windows run through XWayland here");
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    StartupHooks hooks = makeStartupHooks();
    QVERIFY(hooks.installServices);
    hooks.installServices();
  }
  void cleanupTestCase() {
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  // Open, then another program's window is made active over it (as the user clicking it would):
  // the door brings ours back on top with the keyboard, each time.
  void aWindowBehindAnotherProgramsWindowComesForward_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"Quillora Tools", "Text to Speech", "guide"}) QTest::newRow(name) << QString::fromLatin1(name);
  }
  void aWindowBehindAnotherProgramsWindowComesForward() {
    QFETCH(QString, window);
    QWidget* shown = ToolWindowDoors::bringForward(window);
    QVERIFY(shown);
    const auto closeWindow = ToolWindowDoors::closedAtTheEnd(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), 15000);
    const AnotherProgram other;
    QVERIFY(!other.window.isEmpty());
    for (int round = 0; round < 3; ++round) {
      other.takeTheKeyboard();
      QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), other.window, 15000);
      QTRY_VERIFY_WITH_TIMEOUT(!shown->isActiveWindow(), 15000);
      QCOMPARE(ToolWindowDoors::bringForward(window), shown);
      QTRY_VERIFY2_WITH_TIMEOUT(activeWindow() == QString::number(shown->winId()),
                                qPrintable(QStringLiteral("round %1: the window manager has %2 active, not ours (%3)")
                                               .arg(round)
                                               .arg(activeWindow(), QString::number(shown->winId()))),
                                15000);
      QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), 15000);
    }
  }

  // The running application's own doors here, each time with another program's window active over
  // the launcher: the session bus, and the desktop's global shortcut (through its portal: a key
  // sent into XWayland never reaches the desktop's shortcuts).
  void theApplicationsDoorsBringItsWindowForward() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("standard")));
    std::unique_ptr<QuilloraAppProcess> quillora = WaylandDoors::startSeededQuillora();
    QVERIFY2(quillora->waitForLine(QStringLiteral("⌨️ Global shortcuts: the desktop bound"), 60000),
             qPrintable(quillora->log().right(3000)));
    const QStringList door{QStringLiteral("show_quillora_tools_launcher")};
    QVERIFY(callAppAction(QStringLiteral("RunHotkeyAction"), door));
    QString launcher;
    QTRY_VERIFY_WITH_TIMEOUT(!(launcher = windowTitled(QStringLiteral("Quillora Tools"))).isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), launcher, 15000);
    const AnotherProgram other;
    QVERIFY(!other.window.isEmpty());
    for (int round = 0; round < 4; ++round) {
      other.takeTheKeyboard();
      QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), other.window, 15000);
      const bool hotKey = round % 2;
      if (hotKey)
        QVERIFY(TestPortalBackend::activateShortcut(door.first()));
      else
        QVERIFY(callAppAction(QStringLiteral("RunHotkeyAction"), door));
      // The application's output is read meanwhile: a full pipe would hold its interface thread.
      const QDeadlineTimer deadline(15000);
      while (activeWindow() != launcher && !deadline.hasExpired()) quillora->pump(100);
      QVERIFY2(activeWindow() == launcher,
               qPrintable(QStringLiteral("round %1: asked again by %2, %3 is active, not %4: %5; its log ends: %6")
                              .arg(round)
                              .arg(hotKey ? QStringLiteral("the hot key") : QStringLiteral("the bus"), activeWindow(), launcher,
                                   SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), launcher,
                                                                                  QStringLiteral("_NET_WM_STATE")}),
                                   quillora->log().right(1500))));
    }
    quillora->stop();
  }
};

QUILLORA_TEST_MAIN(WindowDoorsWaylandSessionTest)
#include "test_window_doors_wayland_session.moc"
