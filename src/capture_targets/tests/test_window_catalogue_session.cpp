// The window catalogue and the game-client rules against the test session's window server, with
// windows of quillora-test-windows and desktop entries of a temporary data folder.
#include "platform/testing/test_registry.h"
#include "capture_targets/capturable_window_catalog.h"
#include "capture_targets/capture_targets_startup.h"
#include "capture_targets/game_client_recognition.h"
#include "platform/capture/x11_window_list.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace {

using Context = WindowSelectionEligibility::Context;

CapturableWindowCatalogResult loadCatalogue() {
  X11WindowList::invalidateRecent();
  std::optional<CapturableWindowCatalogResult> result;
  CapturableWindowCatalog::load(Context::windowCapture, true, false, {},
                                [&](CapturableWindowCatalogResult r) { result = std::move(r); });
  if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) return {};
  return result.value_or(CapturableWindowCatalogResult{});
}

QList<CapturableWindowItem> itemsOf(const CapturableWindowCatalogResult& result, const QList<TestWindows::Window>& windows) {
  QList<CapturableWindowItem> mine;
  for (const CapturableWindowItem& item : result.items)
    for (const TestWindows::Window& w : windows)
      if (item.id == w.id) mine << item;
  return mine;
}

void writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

}  // namespace

class WindowCatalogueSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    CaptureTargetsStartup::installGameClientRules();
  }

  void listsHelperWindowsNumberedAndLeavesOutSmallAndOwnWindows() {
    TestEnvironment::IsolatedHome home;
    QWidget own;
    own.setWindowTitle(QStringLiteral("Quillora Settings"));
    own.resize(300, 200);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    TestWindows helper;
    QVERIFY(helper.start({"Same:Helper:300x200:3060c0", "Same:Helper:300x200:3060c0", "Small:Helper:40x40:3060c0"}));

    const CapturableWindowCatalogResult result = loadCatalogue();
    const QList<CapturableWindowItem> mine = itemsOf(result, helper.windows);
    QCOMPARE(mine.size(), 2);
    const quint32 lower = qMin(helper.windows[0].id, helper.windows[1].id);
    QCOMPARE(mine[0].listTitle, QStringLiteral("Helper, Same (1)"));
    QCOMPARE(mine[0].id, lower);
    QCOMPARE(mine[1].listTitle, QStringLiteral("Helper, Same (2)"));
    QCOMPARE(mine[0].bundleID, std::optional<QString>(QStringLiteral("Helper")));
    QVERIFY(mine[0].sckMatched);
    QCOMPARE(mine[0].quartzBounds.size(), QSizeF(300, 200));
    for (const CapturableWindowItem& item : result.items) {
      QVERIFY(item.ownerPID != qint32(QCoreApplication::applicationPid()));
      QVERIFY(item.id != quint32(own.winId()));
      QVERIFY(!item.appIcon.isNull());
    }
  }

  void desktopEntryNamesTheOwnerAndLaunchersReachTheirGrandchildren() {
    TestEnvironment::IsolatedHome home;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 160));
    const QString iconPath = home.filePath("icons/helper.png");
    QDir().mkpath(home.filePath("icons"));
    QVERIFY(icon.save(iconPath));
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/org.example.Helper.desktop",
              "[Desktop Entry]\nType=Application\nName=Helper Tool\nExec=true\nStartupWMClass=Helper\nIcon=" +
                  iconPath.toUtf8() + "\n");

    TestWindows helper;
    QVERIFY(helper.start({"Work:Helper:300x200:3060c0"}));
    const QList<CapturableWindowItem> mine = itemsOf(loadCatalogue(), helper.windows);
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine[0].bundleID, std::optional<QString>(QStringLiteral("org.example.Helper")));
    QCOMPARE(mine[0].listTitle, QStringLiteral("Helper Tool, Work"));
    QCOMPARE(mine[0].appIcon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(200, 40, 160));

    // A launcher registered for that application: the window of its grandchild is a game's,
    // the window nine generations down is not.
    GameClientSystem system = GameClientSystem::standard();
    system.entries = [] {
      return QList<UserRecognizedGameClientEntry>{{QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
                                                   QStringLiteral("org.example.Helper"), QString(), std::nullopt, true,
                                                   UserRecognizedGameClientRole::launcher}};
    };
    GameClientRecognition::setSystem(system);
    TestWindows near, far;
    QVERIFY(near.start({"Play:HelperGame:300x200:c03030"}, 2, QStringLiteral("Helper:Launcher")));
    QVERIFY(far.start({"Far:HelperGame:300x200:c03030"}, 9, QStringLiteral("Helper:Launcher far")));
    X11WindowList::invalidateRecent();
    QCOMPARE(near.pids.size(), 3);
    QVERIFY(GameClientRecognition::runningProcessIDs(QStringLiteral("org.example.Helper")).contains(near.pids[0]));
    const TestWindows::Window nearGame = near.windows.last();
    const TestWindows::Window farGame = far.windows.last();
    QCOMPARE(nearGame.pid, near.pids.last());
    QVERIFY(GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, qint32(nearGame.pid), "HelperGame"));
    QVERIFY(!GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, qint32(farGame.pid), "HelperGame"));
    GameClientRecognition::setSystem(GameClientSystem::standard());

    const auto identity = GameClientWindowIdentity::resolve(nearGame.id);
    QVERIFY(identity);
    QCOMPARE(identity->bundleID, std::optional<QString>(QStringLiteral("HelperGame")));
    QCOMPARE(identity->label, std::optional<QString>(QStringLiteral("Play")));
    QVERIFY(!GameClientWindowIdentity::resolve(0x7ffffff0u));
  }
};

QUILLORA_TEST_MAIN(WindowCatalogueSessionTest)
#include "test_window_catalogue_session.moc"
