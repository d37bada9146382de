#include "platform/testing/test_registry.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include "platform/testing/log_capture.h"

#include <QtTest>

namespace {

ShareableApplication app(qint32 pid, const QString& id) { return ShareableApplication{pid, id, id, id}; }

ShareableWindow windowOf(const ShareableApplication& owner, ShareableWindow::Kind kind, const QRectF& frame) {
  ShareableWindow window;
  window.windowID = quint32(owner.processID * 10);
  window.frame = frame;
  window.isOnScreen = true;
  window.kind = kind;
  window.owningApplication = ShareableWindow::Owner{owner.processID, owner.applicationName, owner.bundleIdentifier};
  return window;
}

// Two displays side by side; a bottom dock, a top panel, the desktop window, a notification and
// two ordinary applications with a helper.
ShareableContent desktop() {
  ShareableContent content;
  content.displays = {{1, QStringLiteral("M-1"), QRect(0, 0, 1920, 1080), true},
                      {2, QStringLiteral("M-2"), QRect(1920, 0, 1920, 1080), false}};
  const auto dock = app(10, QStringLiteral("org.example.Dock"));
  const auto panel = app(11, QStringLiteral("org.example.Panel"));
  const auto wallpaper = app(12, QStringLiteral("org.example.Desktop"));
  const auto notifier = app(13, QStringLiteral("org.example.Notifier"));
  const auto browser = app(14, QStringLiteral("com.example.Browser"));
  const auto browserHelper = app(15, QStringLiteral("com.example.Browser.helper"));
  content.applications = {dock, panel, wallpaper, notifier, browser, browserHelper};
  content.windows = {windowOf(dock, ShareableWindow::Kind::dock, QRectF(600, 1020, 700, 60)),
                     windowOf(panel, ShareableWindow::Kind::dock, QRectF(1920, 0, 1920, 28)),
                     windowOf(wallpaper, ShareableWindow::Kind::desktop, QRectF(0, 0, 3840, 1080)),
                     windowOf(notifier, ShareableWindow::Kind::notification, QRectF(1500, 40, 400, 90)),
                     windowOf(browser, ShareableWindow::Kind::normal, QRectF(100, 100, 800, 600)),
                     windowOf(browserHelper, ShareableWindow::Kind::normal, QRectF(0, 0, 10, 10))};
  return content;
}

QStringList identifiers(const QList<ShareableApplication>& applications) {
  QStringList ids;
  for (const auto& a : applications) ids << a.bundleIdentifier;
  return ids;
}

MobilityCoreWindowExclusionHelper helperWith(MobilityCoreWindowExclusionHelper::Settings settings) {
  return MobilityCoreWindowExclusionHelper([settings] { return settings; }, [] { return desktop().displays; });
}

}  // namespace

class MobilityCoreWindowExclusionsTest : public QObject {
  Q_OBJECT

 private slots:
  void helperMatches_data() {
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("helper") << "com.example.Browser.helper" << "com.example.Browser" << true;
    QTest::newRow("helper of a helper's part") << "com.example.Browser.helper.GPU" << "com.example.Browser" << false;
    QTest::newRow("dash Helper") << "com.example.Tool-Helper" << "com.example.Tool" << true;
    QTest::newRow("dot Helper") << "com.example.Tool.Helper" << "com.example.Tool" << true;
    QTest::newRow("the application itself") << "com.example.Tool" << "com.example.Tool" << false;
    // Only a trailing ".app" is ignored: inside an identifier it is part of the name.
    QTest::newRow(".app inside") << "com.app.x.helper" << "com.x" << false;
    QTest::newRow(".app at the end") << "com.example.Viewer.helper" << "com.example.Viewer.app" << true;
    QTest::newRow("another application") << "com.example.Other.helper" << "com.example.Browser" << false;
  }
  void helperMatches() {
    QFETCH(QString, application);
    QFETCH(QString, listed);
    QFETCH(bool, matches);
    QCOMPARE(MobilityCoreWindowExclusionHelper::isHelperMatch(application, listed), matches);
    // The listed identifier itself is a direct match, not a helper one.
    QCOMPARE(MobilityCoreWindowExclusionHelper::matchesExcludedBundleID(application, {QStringLiteral("x.y"), listed}),
             matches || application == listed);
  }

  void nothingToExcludeWritesOneLine() {
    LogCapture log;
    const auto excluded = helperWith({}).buildExclusions(desktop(), {}, QStringLiteral("MobilityCore"));
    QVERIFY(excluded.isEmpty());
    QCOMPARE(log.lines(), QStringList{QStringLiteral("🔍 [MobilityCore] Exclusion: No apps to exclude")});
  }

  void fixedGroupsFollowTheirSettings() {
    LogCapture log;
    const auto dockOnly = helperWith({true, false, false}).buildExclusions(desktop(), {});
    QCOMPARE(identifiers(dockOnly), QStringList{QStringLiteral("org.example.Dock")});
    QVERIFY(log.hasLine(QStringLiteral("✅ Exclusion: Dock exclusion enabled - excluding org.example.Dock")));
    QVERIFY(log.hasLine(QStringLiteral("🔍 Exclusion: Checking 6 apps against 0 excluded bundle IDs")));
    QVERIFY(log.hasLine(QStringLiteral("🔍 Exclusion: Found 1 apps to exclude: [\"org.example.Dock\"]")));

    const auto all = helperWith({true, true, true}).buildExclusions(desktop(), {});
    QCOMPARE(identifiers(all), (QStringList{QStringLiteral("org.example.Dock"), QStringLiteral("org.example.Desktop"),
                                            QStringLiteral("org.example.Panel"), QStringLiteral("org.example.Notifier")}));

    ShareableContent bare = desktop();
    bare.windows.clear();
    log.clear();
    QVERIFY(helperWith({true, true, true}).buildExclusions(bare, {}).isEmpty());
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Exclusion: Dock exclusion enabled but dock app not found")));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Exclusion: Menu bar exclusion enabled but top panel not found in shareable content")));
  }

  void userListExcludesApplicationsAndHelpersButNeverTheDock() {
    LogCapture log;
    const QStringList listed = {QStringLiteral("com.example.Browser"), QStringLiteral("org.example.Dock"),
                                QStringLiteral("org.example.Panel")};
    const auto excluded = helperWith({false, false, true}).buildExclusions(desktop(), listed, QStringLiteral("AppCore"));
    // The top panel comes once from the menu-bar setting and once from the list.
    QCOMPARE(identifiers(excluded),
             (QStringList{QStringLiteral("org.example.Panel"), QStringLiteral("org.example.Notifier"),
                          QStringLiteral("org.example.Panel"), QStringLiteral("com.example.Browser"),
                          QStringLiteral("com.example.Browser.helper")}));
    QVERIFY(log.hasLine(QStringLiteral(
        "✅ [AppCore] Exclusion: Helper match - excluding com.example.Browser.helper (helper of com.example.Browser)")));
    QVERIFY(log.hasLine(QStringLiteral("✅ [AppCore] Exclusion: Direct match - excluding com.example.Browser")));
  }

  void windowBoundsInFramePixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("display");
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("main display at twice its size") << 3840 << 2160 << 1u << QRectF(100, 50, 200, 100)
                                                    << QRectF(200, 100, 400, 200);
    QTest::newRow("second display") << 1920 << 1080 << 2u << QRectF(2020, 60, 300, 200) << QRectF(100, 60, 300, 200);
    QTest::newRow("partly left keeps its width") << 1920 << 1080 << 2u << QRectF(1820, 10, 300, 200)
                                                 << QRectF(0, 10, 300, 200);
    QTest::newRow("beyond the right edge") << 1920 << 1080 << 1u << QRectF(2000, 10, 300, 200)
                                           << QRectF(1920, 10, 0, 200);
    QTest::newRow("unknown display") << 1920 << 1080 << 9u << QRectF(5, 6, 7, 8) << QRectF(5, 6, 7, 8);
  }
  void windowBoundsInFramePixels() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(quint32, display);
    QFETCH(QRectF, window);
    QFETCH(QRectF, expected);
    QCOMPARE(helperWith({}).captureFrameRect(width, height, display, window), expected);
  }

  void monitorResetsOnStartAndStop() {
    MobilityCoreExclusionMonitor monitor(QStringLiteral("MobilityCore"));
    QVERIFY(!monitor.isMonitoring);
    monitor.maskingEnabled = false;
    monitor.metrics.excludedWindowCount = 3;
    monitor.recentMaskingTimes = {0.1};
    monitor.startMonitoring();
    QVERIFY(monitor.isMonitoring);
    QVERIFY(monitor.maskingEnabled);
    QCOMPARE(monitor.metrics.excludedWindowCount, 0);
    QCOMPARE(monitor.metrics.minMaskingTime, std::numeric_limits<double>::max());
    QVERIFY(monitor.recentMaskingTimes.isEmpty());
    monitor.metrics.totalMaskingOperations = 5;
    monitor.stopMonitoring();
    QVERIFY(!monitor.isMonitoring);
    QCOMPARE(monitor.metrics.totalMaskingOperations, 0);
  }
};

QUILLORA_TEST_MAIN(MobilityCoreWindowExclusionsTest)
#include "test_mobility_core_window_exclusions.moc"
