// The session kind and the toolkit platform our windows get, from the environment alone.
#include "platform/testing/test_registry.h"
#include "platform/desktop/desktop_session.h"

#include <QProcessEnvironment>
#include <QTest>

using DesktopSession::Kind;

class TestDesktopSession : public QObject {
  Q_OBJECT

 private slots:
  void choosesTheSessionAndOurPlatform_data() {
    QTest::addColumn<QStringList>("variables");  // NAME=value
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QString>("platform");        // what QT_QPA_PLATFORM becomes; empty: left alone
    QTest::addColumn<bool>("limited");            // the log says which windows are limited

    QTest::newRow("X11") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << false << "" << false;
    QTest::newRow("nothing set") << QStringList{} << false << "" << false;
    QTest::newRow("Wayland with XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:1"} << true << "xcb" << false;
    QTest::newRow("session type alone") << QStringList{"XDG_SESSION_TYPE=Wayland", "DISPLAY=:1"} << true << "xcb"
                                        << false;
    QTest::newRow("Wayland without XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << true << "wayland" << true;
    QTest::newRow("the user's own choice stays")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:1", "QT_QPA_PLATFORM=wayland"} << true << "" << false;
    QTest::newRow("an empty WAYLAND_DISPLAY is no Wayland")
        << QStringList{"WAYLAND_DISPLAY=", "DISPLAY=:0"} << false << "" << false;
  }

  void choosesTheSessionAndOurPlatform() {
    QFETCH(QStringList, variables);
    QFETCH(bool, wayland);
    QFETCH(QString, platform);
    QFETCH(bool, limited);
    QProcessEnvironment environment;
    for (const QString& variable : variables) {
      const qsizetype equals = variable.indexOf(QLatin1Char('='));
      environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    const DesktopSession::ToolkitPlatform choice = DesktopSession::toolkitPlatformFor(environment);
    QCOMPARE(choice.kind == Kind::wayland, wayland);
    QCOMPARE(QString::fromLatin1(choice.platform.value_or(QByteArray())), platform);
    QCOMPARE(!choice.notice.isEmpty(), limited);
    if (limited) QVERIFY(choice.notice.contains(QStringLiteral("selection overlay")));
  }
};

QUILLORA_TEST_MAIN(TestDesktopSession)
#include "test_desktop_session.moc"
