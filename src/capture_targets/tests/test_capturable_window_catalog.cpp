// The window catalogue's merge and order, list titles, catalogue diffs and the game-client rules,
// over a described desktop (the session tests drive the real window server).
#include "platform/testing/test_registry.h"
#include "capture_targets/capturable_window_catalog.h"
#include "capture_targets/game_client_recognition.h"
#include "platform/desktop/running_applications.h"

#include <QCoreApplication>
#include <QThread>
#include <QTest>

Q_DECLARE_METATYPE(QList<CapturableWindowItem>)

namespace {

using Context = WindowSelectionEligibility::Context;
using Role = UserRecognizedGameClientRole;

CapturableWindowItem item(quint32 id, const QString& owner, const QString& title,
                          std::optional<QString> bundle = std::nullopt, int layer = 0) {
  CapturableWindowItem i;
  i.id = id;
  i.ownerName = owner;
  i.title = title;
  i.bundleID = std::move(bundle);
  i.windowLayer = layer;
  i.quartzBounds = QRectF(10, 10, 300, 200);
  return i;
}

WindowListEntry listed(quint32 id, qint32 pid, const QString& owner, const QString& title, const QString& bundle,
                       QRectF frame = QRectF(0, 0, 300, 200), int layer = 0) {
  WindowListEntry e;
  e.windowNumber = id;
  e.ownerPID = pid;
  e.ownerName = owner;
  e.name = title;
  e.ownerBundleIdentifier = bundle;
  e.layer = layer;
  e.alpha = 1.0;
  e.bounds = WindowListEntry::Bounds{frame.x(), frame.y(), frame.width(), frame.height()};
  return e;
}

ShareableWindow shareable(quint32 id, qint32 pid, const QString& owner, const QString& title, const QString& bundle,
                          bool onScreen = true) {
  ShareableWindow w;
  w.windowID = id;
  w.frame = QRectF(0, 0, 300, 200);
  w.title = title;
  w.isOnScreen = onScreen;
  w.owningApplication = ShareableWindow::Owner{pid, owner, bundle};
  return w;
}

RunningApplication app(qint32 pid, const QString& bundle) {
  RunningApplication a;
  a.processIdentifier = pid;
  a.bundleIdentifier = bundle;
  a.localizedName = bundle;
  return a;
}

UserRecognizedGameClientEntry launcher(const QString& bundle, bool children = true) {
  return {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), bundle, QString(), std::nullopt, children, Role::launcher};
}

QStringList titlesOf(const QList<CapturableWindowItem>& items) {
  QStringList titles;
  for (const auto& i : items) titles << i.listTitle;
  return titles;
}

// Eligibility over the described processes: every listed pid a regular application.
void installDesktop(QList<RunningApplication> apps, QList<UserRecognizedGameClientEntry> entries = {},
                    QHash<qint32, qint32> parents = {}) {
  WindowEligibilityEnvironment e;
  e.runningApplication = [apps](qint32 pid) -> std::optional<WindowEligibilityEnvironment::RunningApplication> {
    for (const auto& a : apps)
      if (a.processIdentifier == pid) return WindowEligibilityEnvironment::RunningApplication{a.bundleIdentifier, {}};
    return std::nullopt;
  };
  e.screenFrames = [] { return QList<QRectF>{QRectF(0, 0, 1920, 1080)}; };
  e.onScreenWindowList = [] { return QList<WindowListEntry>{}; };
  e.exclusionList = [](const QString&) { return QStringList{}; };
  e.isUserRecognizedGameClient = &GameClientRecognition::matchesUserRecognizedGameClient;
  e.isKnownGameClient = &GameClientRecognition::isKnownGameClientBundleID;
  WindowSelectionEligibility::setEnvironment(e);
  GameClientSystem system;
  system.entries = [entries] { return entries; };
  system.runningApplications = [apps] { return apps; };
  system.parentProcessID = [parents](qint32 pid) { return parents.value(pid, 0); };
  GameClientRecognition::setSystem(system);
}

}  // namespace

class CapturableWindowCatalogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { installDesktop({}); }

  void listTitles_data() {
    QTest::addColumn<QList<CapturableWindowItem>>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same title numbered by window id")
        << QList<CapturableWindowItem>{item(9, "Helper", "Same"), item(4, "Helper", "Same")}
        << QStringList{"Helper, Same (2)", "Helper, Same (1)"};  // the order stays; the lower id gets 1
    QTest::newRow("different titles stay")
        << QList<CapturableWindowItem>{item(1, "Editor", "b.txt"), item(2, "Editor", "a.txt")}
        << QStringList{"Editor, a.txt", "Editor, b.txt"};
    QTest::newRow("untitled one among equals")
        << QList<CapturableWindowItem>{item(3, "App", ""), item(1, "App", "Doc"), item(2, "App", "Doc")}
        << QStringList{"App,  (1)", "App, Doc (2)", "App, Doc (3)"};
    QTest::newRow("one window is never numbered") << QList<CapturableWindowItem>{item(1, "App", "")} << QStringList{"App"};
    QTest::newRow("other applications are other groups")
        << QList<CapturableWindowItem>{item(1, "A", "T"), item(2, "B", "T"), item(3, "C", "T", "org.c"),
                                       item(4, "C", "T", "org.d")}
        << QStringList{"A, T", "B, T", "C, T", "C, T"};
    QTest::newRow("owner names differing in case sort as equal")
        << QList<CapturableWindowItem>{item(1, "beta", "Zed"), item(2, "Alpha", "x"), item(3, "Beta", "Arc")}
        << QStringList{"Alpha, x", "Beta, Arc", "beta, Zed"};
    QTest::newRow("game roles")
        << QList<CapturableWindowItem>{item(1, "EA", "", "com.ea.PatchTool", 0), item(2, "EA", "Play", "com.ea.Play", 3),
                                       item(3, "Toy", "", "org.toy", 2), item(4, "Zz", "", "com.ea.Game", 0)}
        << QStringList{"EA, EA (Launcher)", "EA, Play (Game)", "Toy, Toy (Game)", "Zz, Zz (Game)"};
  }
  void listTitles() {
    QFETCH(QList<CapturableWindowItem>, input);
    QFETCH(QStringList, expected);
    const auto titled = CapturableWindowItem::withListTitles(input);
    QCOMPARE(titlesOf(titled), expected);
    QCOMPARE(titled.first().accessibilityLabel(), expected.first());
  }

  void diffSeparatesMovesFromChanges() {
    const QList<CapturableWindowItem> old{item(1, "A", "one"), item(2, "B", "two"), item(3, "C", "three")};
    QList<CapturableWindowItem> fresh = old;
    fresh[0].quartzBounds.translate(1, 0);     // within the tolerance: an update
    fresh[1].quartzBounds.translate(0, 1.5);   // a move
    fresh[2].title = QStringLiteral("3");
    fresh << item(4, "D", "four");
    const auto d = CapturableWindowCatalog::diff(old, fresh);
    QVERIFY(d.removedIDs.isEmpty());
    QCOMPARE(d.added.size(), 1);
    QCOMPARE(d.added.first().id, 4u);
    QCOMPARE(d.frameChangedIDs, QSet<quint32>{2});
    QCOMPARE(d.titleChangedIDs, QSet<quint32>{3});
    QSet<quint32> updated;
    for (const auto& i : d.updated) updated << i.id;
    QCOMPARE(updated, (QSet<quint32>{1, 3}));

    const auto same = CapturableWindowCatalog::diff(old, old);
    QVERIFY(same.added.isEmpty() && same.updated.isEmpty() && same.removedIDs.isEmpty() && same.frameChangedIDs.isEmpty());
    const auto gone = CapturableWindowCatalog::diff(old, {});
    QCOMPARE(gone.removedIDs, (QSet<quint32>{1, 2, 3}));
    QCOMPARE(CapturableWindowCatalog::diff({}, old).added.size(), 3);
  }

  // Shareable windows first; the window list adds what they miss; the better-item rules decide
  // replacements; excluded ids never show; our own process is never listed.
  void loadMergesTheTwoSourcesAndExcludes() {
    const qint32 own = qint32(QCoreApplication::applicationPid());
    installDesktop({app(10, "org.editor"), app(20, "org.term"), app(own, "quillora")});
    CapturableWindowCatalog::Sources sources;
    sources.read = [own] {
      CatalogInputs in;
      in.shareableWindows = QList<ShareableWindow>{shareable(1, 10, "Editor", "", "org.editor"),
                                                   shareable(2, 20, "Term", "shell", "org.term"),
                                                   shareable(3, own, "Quillora", "Settings", "quillora"),
                                                   shareable(4, 10, "Editor", "hidden", "org.editor", false)};
      in.windowList = {listed(1, 10, "Editor", "named later", "org.editor", QRectF(5, 5, 400, 300)),
                       listed(5, 20, "Term", "second", "org.term"),
                       listed(6, 20, "Term", "tiny", "org.term", QRectF(0, 0, 40, 40)),
                       listed(7, own, "Quillora", "Toolkit", "quillora")};
      return in;
    };
    CapturableWindowCatalog::setSources(sources);
    auto result = CapturableWindowCatalog::loadNow(Context::windowCapture, false, true, {2});
    QCOMPARE(titlesOf(result.items), (QStringList{"Editor, named later", "Term, second"}));
    QCOMPARE(result.scWindowsByID.keys(), QList<quint32>{1});
    // The untitled shareable window gave way to the titled list entry of the expanded supplement.
    QCOMPARE(result.items[0].quartzBounds, QRectF(5, 5, 400, 300));
    QVERIFY(result.items[0].sckMatched);
    QVERIFY(!result.items[1].sckMatched);

    // Without the shareable list: the on-screen windows alone.
    sources.read = [read = sources.read] {
      CatalogInputs in = read();
      in.shareableWindows.reset();
      return in;
    };
    CapturableWindowCatalog::setSources(sources);
    result = CapturableWindowCatalog::loadNow(Context::windowCapture, false, false, {});
    QCOMPARE(titlesOf(result.items), (QStringList{"Editor, named later", "Term, second"}));
    QVERIFY(result.scWindowsByID.isEmpty());

    result = CapturableWindowCatalog::loadRegistrationPickNow(Context::windowCapture, {5});
    QCOMPARE(titlesOf(result.items), QStringList{"Editor, named later"});

    // The asynchronous load completes once, on the scheduler, with an icon on every item.
    int calls = 0;
    CapturableWindowCatalogResult delivered;
    CapturableWindowCatalog::load(Context::windowCapture, false, false, {}, [&](CapturableWindowCatalogResult r) {
      QCOMPARE(QThread::currentThread(), qApp->thread());
      ++calls;
      delivered = r;
    });
    QTRY_COMPARE(calls, 1);
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    QCOMPARE(delivered.items.size(), 2);
    for (const auto& i : delivered.items) QVERIFY(!i.appIcon.isNull());
    CapturableWindowCatalog::setSources(CapturableWindowCatalog::Sources::standard());
  }

  void knownGameClients() {
    installDesktop({}, {launcher(QStringLiteral("org.user.Launcher"))});
    for (const char* id : {"com.ea.EALaunch", "com.ea.anything", "com.tlopo.client", "com.toontownrewritten.x",
                           "com.piratesonline.y", "org.user.Launcher"})
      QVERIFY2(GameClientRecognition::isKnownGameClientBundleID(QString::fromLatin1(id)), id);
    for (const char* id : {"COM.EA.anything", "com.eax", "org.user.launcher", ""})
      QVERIFY2(!GameClientRecognition::isKnownGameClientBundleID(QString::fromLatin1(id)), id);
  }

  // A launcher's children count within eight generations; by name ignoring case; by identifier.
  void windowsMatchRegisteredClients() {
    QHash<qint32, qint32> parents;
    for (qint32 pid = 101; pid <= 110; ++pid) parents.insert(pid, pid - 1);  // 100 ← 101 ← … ← 110
    parents.insert(100, 1);
    installDesktop({app(100, "org.example.Helper"), app(300, "org.example.Helper"), app(500, "org.other")},
                   {launcher(QStringLiteral("org.example.Helper"))}, parents);
    QCOMPARE(GameClientRecognition::runningProcessIDs(QStringLiteral("org.example.Helper")), (QList<qint32>{100, 300}));
    QVERIFY(GameClientRecognition::runningProcessIDs(QStringLiteral("org.example.helper")).isEmpty());
    QVERIFY(GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, 102, "Game"));  // grandchild
    QVERIFY(GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, 108, "Game"));  // 8 generations
    QVERIFY(!GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, 109, "Game"));  // 9 generations
    QVERIFY(GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, 300, "x"));  // the launcher itself (by id)
    QVERIFY(!GameClientRecognition::matchesUserRecognizedGameClient(QStringLiteral("org.other"), 500, "Other"));

    installDesktop({app(100, "org.example.Helper")}, {launcher(QStringLiteral("org.example.Helper"), false)}, parents);
    QVERIFY(!GameClientRecognition::matchesUserRecognizedGameClient(std::nullopt, 102, "Game"));

    UserRecognizedGameClientEntry byName{QStringLiteral("7F9619FF-8B86-D011-B42D-00C04FC964FF"), std::nullopt,
                                         QStringLiteral("Big Game"), std::nullopt, false, Role::gameWindow};
    installDesktop({}, {byName});
    QVERIFY(GameClientRecognition::matchesUserRecognizedGameClient(QStringLiteral("org.any"), 7, "  big GAME "));
    QVERIFY(!GameClientRecognition::matchesUserRecognizedGameClient(QStringLiteral("org.any"), 7, "Big"));
  }

  // Games as Linux tells them: Steam's variables in the process environment (not "0"), a Steam
  // window class, an installed application of the Game category. Plain windows stay plain.
  void linuxGamesAreLabelledGames() {
    installDesktop({});
    GameClientSystem system = GameClientRecognition::system();
    system.environmentValue = [](qint32 pid, const QString& name) -> std::optional<QString> {
      if (pid == 570 && name == QLatin1String("SteamAppId")) return QStringLiteral("570");
      if (pid == 571 && name == QLatin1String("SteamGameId")) return QStringLiteral("12345678");
      if (pid == 572) return QStringLiteral("0");  // Steam's own helpers carry a zero
      return std::nullopt;
    };
    system.desktopCategories = [](const QString& id) {
      return id == QLatin1String("org.gnome.Chess") ? QStringList{"GNOME", "GTK", "Game", "BoardGame"}
                                                    : QStringList{"Utility"};
    };
    GameClientRecognition::setSystem(system);
    auto owned = [](quint32 id, qint32 pid, const QString& owner, const QString& bundle) {
      CapturableWindowItem i = item(id, owner, owner + QStringLiteral(" window"), bundle);
      i.ownerPID = pid;
      return i;
    };
    const QList<CapturableWindowItem> items{owned(1, 570, "Dota", "dota2"), owned(2, 571, "Shortcut", "org.shortcut"),
                                            owned(3, 572, "Helper", "org.helper"), owned(4, 0, "Counter", "steam_app_730"),
                                            owned(5, 40, "Chess", "org.gnome.Chess"), owned(6, 41, "Editor", "org.editor")};
    QCOMPARE(titlesOf(CapturableWindowItem::withListTitles(items)),
             (QStringList{"Chess, Chess window (Game)", "Counter, Counter window (Game)", "Dota, Dota window (Game)",
                          "Editor, Editor window", "Helper, Helper window", "Shortcut, Shortcut window (Game)"}));
  }

  // A window that names no process (and whose X client is not local) is still offered, without
  // an owner; as a dock or the desktop it is not.
  void windowsWithoutAKnownProcessAreOffered() {
    installDesktop({app(10, "org.editor")});
    CapturableWindowCatalog::Sources sources;
    sources.read = [] {
      CatalogInputs in;
      ShareableWindow ownerless = shareable(1, 0, "", "a message", "");
      ownerless.owningApplication.reset();
      in.shareableWindows = QList<ShareableWindow>{ownerless, shareable(2, 0, "Xmessage", "hello", "Xmessage"),
                                                   shareable(3, 10, "Editor", "doc", "org.editor")};
      in.windowList = {listed(1, 0, "", "a message", ""), listed(2, 0, "Xmessage", "hello", "Xmessage"),
                       listed(3, 10, "Editor", "doc", "org.editor"), listed(4, 0, "Panel", "panel", "", QRectF(0, 0, 1920, 60), 20)};
      return in;
    };
    CapturableWindowCatalog::setSources(sources);
    const auto result = CapturableWindowCatalog::loadNow(Context::windowCapture, false, false, {});
    QCOMPARE(titlesOf(result.items), (QStringList{"Editor, doc", "Unknown, a message", "Xmessage, hello"}));
    CapturableWindowCatalog::setSources(CapturableWindowCatalog::Sources::standard());
  }

  void cleanupTestCase() {
    WindowSelectionEligibility::setEnvironment(WindowEligibilityEnvironment::standard());
    GameClientRecognition::setSystem(GameClientSystem::standard());
  }
};

QUILLORA_TEST_MAIN(CapturableWindowCatalogTest)
#include "test_capturable_window_catalog.moc"
