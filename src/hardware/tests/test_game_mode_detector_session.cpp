// The shared game detector on the test session's desktop: running applications from the window
// list, names and categories from the desktop entries.
#include "platform/testing/test_registry.h"
#include "hardware/game_mode_detector.h"
#include "platform/capture/x11_window_locator.h"
#include "platform/testing/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRasterWindow>
#include <QTest>

#include <algorithm>

class GameModeDetectorSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void runningApplicationsAreKnownByTheirDesktopEntries() {
    TestEnvironment::IsolatedHome home;
    QRasterWindow window;
    window.setGeometry(200, 200, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);
    const std::optional<LocatedWindow> located = X11WindowLocator::window(quint32(window.winId()));
    QVERIFY(located);
    const QString windowClass = located->wmClass;
    QVERIFY(!windowClass.isEmpty());
    QVERIFY(!GameModeDetector::shared().isGame(windowClass));  // no desktop entry yet
    QCOMPARE(GameModeDetector::shared().displayName(windowClass), windowClass);

    const QString folder = home.filePath(".local/share/applications");
    QDir().mkpath(folder);
    QFile entry(QDir(folder).filePath(windowClass + ".desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test Racer\nCategories=Game;RacingGame;\n");
    entry.close();
    QVERIFY(GameModeDetector::shared().isGame(windowClass));
    QCOMPARE(GameModeDetector::shared().displayName(windowClass), QStringLiteral("Test Racer"));
    const auto running = GameModeDetector::standardRunningApplications();
    const auto ours = std::find_if(running.begin(), running.end(), [&](const auto& app) {
      return app.bundleIdentifier == windowClass;
    });
    QVERIFY(ours != running.end());
    QCOMPARE(ours->processID, qint64(QCoreApplication::applicationPid()));
  }
};

QUILLORA_TEST_MAIN(GameModeDetectorSessionTest)
#include "test_game_mode_detector_session.moc"
