#include "platform/testing/test_registry.h"
#include "capture/screenshot/window_selection_eligibility.h"

#include <QHash>
#include <QTest>

using Reason = WindowSelectionEligibility::RejectReason;
using Context = WindowSelectionEligibility::Context;
using Policy = WindowEligibilityEnvironment::ActivationPolicy;

Q_DECLARE_METATYPE(WindowListEntry)
Q_DECLARE_METATYPE(ShareableWindow)

namespace {

constexpr qint32 kOwnPID = 100;
constexpr qint32 kEditorPID = 200;     // a regular application
constexpr qint32 kMenuUtilityPID = 300;  // accessory
constexpr qint32 kDaemonPID = 400;     // background-only
constexpr qint32 kGamePID = 500;       // background-only, a recognised game client
constexpr qint32 kFinderPID = 600;
constexpr qint32 kHelperPID = 700;     // an excluded application's helper process

WindowListEntry entry(qint32 pid, const QString& owner, std::optional<QString> bundle = std::nullopt) {
  WindowListEntry e;
  e.ownerPID = pid;
  e.ownerName = owner;
  e.windowNumber = quint32(pid * 10);
  e.layer = 0;
  e.bounds = WindowListEntry::Bounds{100, 100, 800, 600};
  e.name = QStringLiteral("Document");
  e.ownerBundleIdentifier = std::move(bundle);
  return e;
}

WindowListEntry editor() { return entry(kEditorPID, QStringLiteral("Editor"), QStringLiteral("org.example.Editor")); }

// A small desktop: screens, running processes, the settings' exclusion lists, one game client.
struct Desktop {
  QHash<QString, QStringList> exclusions;
  WindowEligibilityEnvironment make() const {
    WindowEligibilityEnvironment e;
    e.runningApplication = [](qint32 pid) -> std::optional<WindowEligibilityEnvironment::RunningApplication> {
      switch (pid) {
        case kOwnPID:
        case kEditorPID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("org.example.Editor"), Policy::regular};
        case kMenuUtilityPID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("org.example.Clock"), Policy::accessory};
        case kDaemonPID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("org.example.daemon"), Policy::prohibited};
        case kGamePID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("com.example.Game"), Policy::prohibited};
        case kFinderPID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("com.apple.finder"), Policy::regular};
        case kHelperPID: return WindowEligibilityEnvironment::RunningApplication{QStringLiteral("org.example.Chat.helper"), Policy::regular};
        default: return std::nullopt;
      }
    };
    e.screenFrames = [] { return QList<QRectF>{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)}; };
    e.onScreenWindowList = [] {
      WindowListEntry game = entry(kGamePID, QStringLiteral("Game"), QStringLiteral("com.example.Game"));
      game.layer = 8;
      return QList<WindowListEntry>{editor(), game};
    };
    e.windowOwnerInfo = [](quint32 number) -> std::optional<WindowEligibilityEnvironment::WindowOwner> {
      if (number == 4242) return WindowEligibilityEnvironment::WindowOwner{QStringLiteral("org.example.Chat"), QStringLiteral("Chat")};
      return std::nullopt;
    };
    e.isUserRecognizedGameClient = [](const std::optional<QString>& bundle, qint32 pid, const QString&) {
      return pid == kGamePID || (bundle && *bundle == QLatin1String("com.example.Game"));
    };
    e.isKnownGameClient = [](const QString&) { return false; };
    const QHash<QString, QStringList> lists = exclusions;
    e.exclusionList = [lists](const QString& key) { return lists.value(key); };
    return e;
  }
};

}  // namespace

class TestWindowSelectionEligibility : public QObject {
  Q_OBJECT

  void install(const QHash<QString, QStringList>& exclusions = {}) {
    Desktop desktop;
    desktop.exclusions = exclusions;
    WindowSelectionEligibility::setEnvironment(desktop.make());
  }

 private slots:
  void init() { install(); }

  // One row per rule of the full window-list rules: the first failing step decides.
  void windowListRules_data() {
    QTest::addColumn<WindowListEntry>("info");
    QTest::addColumn<bool>("gameClients");
    QTest::addColumn<int>("expected");  // -1: accepted
    auto with = [](WindowListEntry e, auto change) {
      change(e);
      return e;
    };
    QTest::newRow("regular app") << editor() << false << -1;
    QTest::newRow("own process first") << with(editor(), [](auto& e) { e.ownerPID = kOwnPID; e.alpha = 0; })
                                       << false << int(Reason::excludedPID);
    QTest::newRow("alpha 0.005") << with(editor(), [](auto& e) { e.alpha = 0.005; }) << false << int(Reason::lowAlpha);
    QTest::newRow("no alpha key is fine") << with(editor(), [](auto& e) { e.alpha.reset(); }) << false << -1;
    QTest::newRow("layer 3 passes") << with(editor(), [](auto& e) { e.layer = 3; }) << false << -1;
    QTest::newRow("layer -1") << with(editor(), [](auto& e) { e.layer = -1; }) << true << int(Reason::nonZeroLayer);
    QTest::newRow("layer 8, not a game") << with(editor(), [](auto& e) { e.layer = 8; }) << true << int(Reason::nonZeroLayer);
    const WindowListEntry game = with(entry(kGamePID, QStringLiteral("Game"), QStringLiteral("com.example.Game")),
                                      [](auto& e) { e.layer = 8; });
    QTest::newRow("layer 8 game client, flag set") << game << true << -1;
    QTest::newRow("layer 8 game client, flag off") << game << false << int(Reason::nonZeroLayer);
    QTest::newRow("49 wide") << with(editor(), [](auto& e) { e.bounds->width = 49; e.bounds->height = 300; }) << false
                             << int(Reason::tooSmall);
    QTest::newRow("50 x 50") << with(editor(), [](auto& e) { e.bounds->width = 50; e.bounds->height = 50; }) << false << -1;
    QTest::newRow("no bounds") << with(editor(), [](auto& e) { e.bounds.reset(); }) << false << int(Reason::tooSmall);
    QTest::newRow("finder desktop layer stops at the layer step")
        << with(entry(kFinderPID, QStringLiteral("Finder")), [](auto& e) { e.layer = -2147483623; }) << false
        << int(Reason::nonZeroLayer);
    QTest::newRow("finder desktop frame")
        << with(entry(kFinderPID, QStringLiteral("Finder")), [](auto& e) {
             e.name = QString();
             e.bounds = WindowListEntry::Bounds{1930, 20, 1900, 1070};
           })
        << false << int(Reason::finderDesktop);
    QTest::newRow("untitled finder window")
        << with(entry(kFinderPID, QStringLiteral("Finder")), [](auto& e) { e.name = QStringLiteral("  \n"); }) << false
        << int(Reason::finderUntitled);
    QTest::newRow("titled finder window") << entry(kFinderPID, QStringLiteral("Finder")) << false << -1;
    QTest::newRow("no identifier") << entry(9999, QStringLiteral("Unknown")) << false << int(Reason::noBundleID);
    QTest::newRow("accessory app") << entry(kMenuUtilityPID, QStringLiteral("Clock")) << false << -1;
    QTest::newRow("background-only") << entry(kDaemonPID, QStringLiteral("daemon")) << true << int(Reason::nonRegularApp);
    QTest::newRow("background game client with flag") << entry(kGamePID, QStringLiteral("Game")) << true << -1;
    QTest::newRow("background game client without flag") << entry(kGamePID, QStringLiteral("Game")) << false
                                                          << int(Reason::nonRegularApp);
    QTest::newRow("Spotlight identifier")
        << entry(kEditorPID, QStringLiteral("Search"), QStringLiteral("com.apple.Spotlight")) << false
        << int(Reason::builtInExcluded);
    QTest::newRow("Control Center owner") << entry(kEditorPID, QStringLiteral("Control Center")) << false
                                          << int(Reason::builtInExcluded);
  }
  void windowListRules() {
    QFETCH(WindowListEntry, info);
    QFETCH(bool, gameClients);
    QFETCH(int, expected);
    const bool accepted = WindowSelectionEligibility::filterWindowInfos(info, Context::windowCapture, kOwnPID, gameClients);
    QCOMPARE(accepted, expected < 0);
    if (expected >= 0) QCOMPARE(int(*WindowSelectionEligibility::lastRejection()), expected);
  }

  void userExclusionsFollowTheContext_data() {
    QTest::addColumn<WindowListEntry>("info");
    QTest::addColumn<QStringList>("windowCaptureList");
    QTest::addColumn<bool>("refusedForScreenshots");
    QTest::addColumn<bool>("refusedForRecording");
    QTest::newRow("by identifier, screenshots only")
        << editor() << QStringList{"org.example.Editor"} << true << false;
    QTest::newRow("by owner name") << editor() << QStringList{"Editor"} << true << false;
    QTest::newRow("helper of an excluded app")
        << entry(kHelperPID, QStringLiteral("Chat Helper")) << QStringList{"org.example.Chat"} << true << false;
    WindowListEntry borrowed = editor();
    borrowed.windowNumber = 4242;  // the window server says Chat owns it now
    QTest::newRow("current owner by window number") << borrowed << QStringList{"org.example.Chat"} << true << false;
    QTest::newRow("unrelated list") << editor() << QStringList{"org.example.Other"} << false << false;
  }
  void userExclusionsFollowTheContext() {
    QFETCH(WindowListEntry, info);
    QFETCH(QStringList, windowCaptureList);
    QFETCH(bool, refusedForScreenshots);
    QFETCH(bool, refusedForRecording);
    install({{QStringLiteral("ExcludedAppsFromWindowCapture"), windowCaptureList}});
    for (bool lenient : {false, true}) {
      auto check = [&](Context context) {
        return lenient ? WindowSelectionEligibility::filterShareableWindows(info, context, kOwnPID)
                       : WindowSelectionEligibility::filterWindowInfos(info, context, kOwnPID, false);
      };
      QCOMPARE(!check(Context::windowCapture), refusedForScreenshots);
      if (refusedForScreenshots) QCOMPARE(*WindowSelectionEligibility::lastRejection(), Reason::userExcluded);
      QCOMPARE(!check(Context::mobilityCoreRecording), refusedForRecording);
    }
  }

  // The lenient variant: layers up to 25 and background processes pass; no identifier needed.
  void lenientRules() {
    WindowListEntry floating = entry(kDaemonPID, QStringLiteral("daemon"));
    floating.layer = 20;
    QVERIFY(WindowSelectionEligibility::filterShareableWindows(floating, Context::windowCapture, kOwnPID));
    floating.layer = 26;
    QVERIFY(!WindowSelectionEligibility::filterShareableWindows(floating, Context::windowCapture, kOwnPID));
    QCOMPARE(*WindowSelectionEligibility::lastRejection(), Reason::tooSmall);
    QVERIFY(WindowSelectionEligibility::filterShareableWindows(entry(9999, QStringLiteral("Unknown")), Context::windowCapture, kOwnPID));
    WindowListEntry untitledFinder = entry(kFinderPID, QStringLiteral("Finder"));
    untitledFinder.name = QString();
    QVERIFY(WindowSelectionEligibility::filterShareableWindows(untitledFinder, Context::windowCapture, kOwnPID));
    QVERIFY(!WindowSelectionEligibility::filterShareableWindows(
        entry(kEditorPID, QStringLiteral("x"), QStringLiteral("com.apple.Spotlight")), Context::windowCapture, kOwnPID));
    QVERIFY(!WindowSelectionEligibility::filterShareableWindows(editor(), Context::windowCapture, kEditorPID));
    QCOMPARE(*WindowSelectionEligibility::lastRejection(), Reason::excludedPID);
  }

  void capturableWindowRules_data() {
    QTest::addColumn<ShareableWindow>("window");
    QTest::addColumn<bool>("gameClients");
    QTest::addColumn<int>("expected");
    auto window = [](qint32 pid, QString app, std::optional<QString> bundle, bool onScreen, QRectF frame,
                     std::optional<QString> title = QStringLiteral("Doc")) {
      ShareableWindow w;
      w.windowID = quint32(pid * 10);
      w.frame = frame;
      w.title = title;
      w.isOnScreen = onScreen;
      w.owningApplication = ShareableWindow::Owner{pid, app, bundle};
      return w;
    };
    const QRectF normal(100, 100, 800, 600);
    QTest::newRow("on screen") << window(kEditorPID, "Editor", QStringLiteral("org.example.Editor"), true, normal) << false << -1;
    QTest::newRow("own") << window(kOwnPID, "Quillora", QStringLiteral("org.example.Editor"), true, normal) << false
                         << int(Reason::excludedPID);
    QTest::newRow("off screen") << window(kEditorPID, "Editor", QStringLiteral("org.example.Editor"), false, normal) << false
                                << int(Reason::offScreen);
    QTest::newRow("off-screen finder is not offScreen")
        << window(kFinderPID, "Finder", std::nullopt, false, normal) << false << -1;
    QTest::newRow("finder covering a screen, untitled")
        << window(kFinderPID, "Finder", std::nullopt, true, QRectF(0, 0, 1920, 1080), QString()) << false
        << int(Reason::finderDesktop);
    QTest::newRow("small") << window(kEditorPID, "Editor", QStringLiteral("org.example.Editor"), true, QRectF(0, 0, 49, 300))
                           << false << int(Reason::tooSmall);
    QTest::newRow("game client off the list but visible")
        << window(kGamePID, "Game", QStringLiteral("com.example.Game"), false, normal) << true << -1;
    QTest::newRow("background-only") << window(kDaemonPID, "daemon", QStringLiteral("org.example.daemon"), true, normal) << false
                                     << int(Reason::nonRegularApp);
  }
  void capturableWindowRules() {
    QFETCH(ShareableWindow, window);
    QFETCH(bool, gameClients);
    QFETCH(int, expected);
    QCOMPARE(WindowSelectionEligibility::isEligibleSCWindow(window, Context::windowCapture, kOwnPID, gameClients),
             expected < 0);
    if (expected >= 0) QCOMPARE(int(*WindowSelectionEligibility::lastRejection()), expected);
  }

  // A background-only process counts as a game client while it shows a normal-sized window (any
  // of its windows, not only the first listed); Finder never does.
  void backgroundOnlyOwnersAndGameClients() {
    Desktop desktop;
    WindowEligibilityEnvironment e = desktop.make();
    QList<WindowListEntry> shown;
    e.onScreenWindowList = [&shown] { return shown; };
    e.windowDescription = [&shown](quint32 number) -> std::optional<WindowListEntry> {
      for (const WindowListEntry& w : shown)
        if (w.windowNumber == number) return w;
      return std::nullopt;
    };
    WindowSelectionEligibility::setEnvironment(e);
    WindowListEntry tiny = entry(kDaemonPID, QStringLiteral("daemon"), QStringLiteral("org.example.daemon"));
    tiny.bounds = WindowListEntry::Bounds{0, 0, 40, 40};
    tiny.windowNumber = 41;
    WindowListEntry floating = tiny;
    floating.bounds = WindowListEntry::Bounds{0, 0, 60, 60};
    floating.layer = 20;
    floating.windowNumber = 42;
    const auto daemonBundle = std::optional<QString>(QStringLiteral("org.example.daemon"));

    shown = {tiny};
    QVERIFY(!WindowInfoRules::isRecognizedGameClientWindow(daemonBundle, kDaemonPID, QStringLiteral("daemon")));
    QVERIFY(!WindowInfoRules::hasVisibleNormalWindow(kDaemonPID, true));
    shown = {tiny, floating};
    QVERIFY(WindowInfoRules::isRecognizedGameClientWindow(daemonBundle, kDaemonPID, QStringLiteral("daemon")));
    QVERIFY(!WindowInfoRules::hasVisibleNormalWindow(kDaemonPID, false));  // layer 20 needs raised layers
    QVERIFY(!WindowInfoRules::isRecognizedGameClientWindow(std::nullopt, kFinderPID, QStringLiteral("Finder")));

    QVERIFY(WindowInfoRules::isBackgroundOnlyAppWindowID(42));
    QVERIFY(!WindowInfoRules::isBackgroundOnlyAppWindowID(4711));  // gone
    shown << editor();
    QVERIFY(!WindowInfoRules::isBackgroundOnlyAppWindowID(editor().windowNumber.value()));
    QVERIFY(!WindowInfoRules::isBackgroundOnlyAppWindow(std::nullopt, QStringLiteral("Finder"), kFinderPID));
    QVERIFY(!WindowInfoRules::isBackgroundOnlyAppWindow(QString(), QStringLiteral("daemon"), kDaemonPID));

    QVERIFY(WindowInfoRules::isScreenSizedFrame(1920 + 48, -48, 1920 - 48, 1080 + 48));
    QVERIFY(!WindowInfoRules::isScreenSizedFrame(1920 + 49, 0, 1920, 1080));
  }

  void throttleKeepsTheLastAllowedTime() {
    QVERIFY(WindowSelectionEligibility::throttleAllows(QStringLiteral("batchConverter"), 0.1, 1.0));
    QVERIFY(!WindowSelectionEligibility::throttleAllows(QStringLiteral("batchConverter"), 0.1, 1.05));
    QVERIFY(WindowSelectionEligibility::throttleAllows(QStringLiteral("other"), 0.1, 1.05));
    QVERIFY(!WindowSelectionEligibility::throttleAllows(QStringLiteral("batchConverter"), 0.1, 1.09));
    QVERIFY(WindowSelectionEligibility::throttleAllows(QStringLiteral("batchConverter"), 0.1, 1.1));
  }
};

QUILLORA_TEST_MAIN(TestWindowSelectionEligibility)
#include "test_window_selection_eligibility.moc"
