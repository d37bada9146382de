#include "platform/testing/test_registry.h"
#include "platform/desktop/x11_taskbar_presence.h"
#include "platform/testing/test_environment.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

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
};

QUILLORA_TEST_MAIN(X11TaskbarPresenceTest)
#include "test_x11_taskbar_presence_session.moc"
