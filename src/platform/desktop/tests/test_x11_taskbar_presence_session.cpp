#include "platform/testing/test_registry.h"
#include "platform/desktop/x11_taskbar_presence.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDialog>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

// The window the window manager has given the keyboard, as it tells the desktop.
quint32 activeWindowId() {
  const QString line = SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
  return line.section(QLatin1Char('#'), 1).trimmed().toUInt(nullptr, 16);
}

}  // namespace

// The skip-taskbar hint as the window manager keeps it: on windows already on screen when the
// choice changes, and on windows shown afterwards.
class X11TaskbarPresenceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void windowsFollowTheChoice() {
    X11TaskbarPresence& presence = X11TaskbarPresence::shared();
    QWidget shown;
    shown.setWindowTitle(QStringLiteral("Quillora taskbar test"));
    shown.resize(200, 120);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QVERIFY(!X11TaskbarPresence::windowSkipsTaskbar(shown.windowHandle()));

    presence.setShownInTaskbar(false);
    QTRY_VERIFY(X11TaskbarPresence::windowSkipsTaskbar(shown.windowHandle()));

    QWidget later;
    later.resize(200, 120);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QTRY_VERIFY(X11TaskbarPresence::windowSkipsTaskbar(later.windowHandle()));

    presence.setShownInTaskbar(true);
    QTRY_VERIFY(!X11TaskbarPresence::windowSkipsTaskbar(shown.windowHandle()));
    QTRY_VERIFY(!X11TaskbarPresence::windowSkipsTaskbar(later.windowHandle()));
  }

  // Out of the taskbar, a window is passed over by window managers that give the keyboard only to
  // taskbar windows (openbox): when a sheet or a dialog opened over it closes, the keyboard still
  // comes back to it.
  void theKeyboardComesBackWhenAWindowOverItCloses_data() {
    QTest::addColumn<bool>("dialogOfIt");
    QTest::newRow("a window of its own") << false;
    QTest::newRow("a dialog of the window") << true;
  }
  void theKeyboardComesBackWhenAWindowOverItCloses() {
    QFETCH(bool, dialogOfIt);
    X11TaskbarPresence& presence = X11TaskbarPresence::shared();
    presence.setShownInTaskbar(false);
    auto shownAgain = qScopeGuard([&presence] { presence.setShownInTaskbar(true); });
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillora taskbar test"));
    window.setGeometry(200, 200, 400, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(X11TaskbarPresence::windowSkipsTaskbar(window.windowHandle()));

    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<QWidget> over;
      if (dialogOfIt) over = std::make_unique<QDialog>(&window);
      else over = std::make_unique<QWidget>();
      over->setGeometry(260, 260, 240, 160);
      if (dialogOfIt) static_cast<QDialog*>(over.get())->open();  // window-modal, as our open panels are
      else over->show();
      over->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(over.get()));
      if (dialogOfIt) static_cast<QDialog*>(over.get())->reject();
      else over->close();
      // What the window manager says, not only what Qt believes: Qt makes a closed dialog's parent
      // its active window whether or not the keyboard comes to it.
      QTRY_VERIFY2_WITH_TIMEOUT(activeWindowId() == quint32(window.winId()) && window.isActiveWindow(),
                                qPrintable(QStringLiteral("round %1: 0x%2 is active, not 0x%3 (Qt: %4)")
                                               .arg(round + 1)
                                               .arg(activeWindowId(), 0, 16)
                                               .arg(quint32(window.winId()), 0, 16).arg(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : QStringLiteral("none"))),
                                3000);
    }
  }
};

QUILLORA_TEST_MAIN(X11TaskbarPresenceTest)
#include "test_x11_taskbar_presence_session.moc"
