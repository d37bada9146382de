#include "platform/testing/test_registry.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/menu_bar_fixture.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_paint.h"
#include "support/menu_update_check.h"

#include <QFile>
#include <QMenu>
#include <QtTest>

namespace {

// Lets deleteLater() happen.
void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The colour of the icon's pixel at a point given in device-independent pixels.
QColor pixelAt(const QImage& image, qreal x, qreal y) {
  const qreal scale = image.devicePixelRatio();
  return image.pixelColor(int(x * scale), int(y * scale));
}

// The strongest colour anywhere in the icon's top-right badge area.
bool badgeHasHue(const QImage& image, int hue) {
  const QSizeF size = image.deviceIndependentSize();
  for (qreal y = 0; y < size.height() * 0.2; y += 0.5)
    for (qreal x = size.width() * 0.8; x < size.width(); x += 0.5) {
      const QColor c = pixelAt(image, x, y);
      if (c.alpha() > 200 && c.hsvSaturation() > 150 && std::abs(c.hsvHue() - hue) < 20) return true;
    }
  return false;
}

struct FakeUpdateCheck final : MenuUpdateCheck {
  bool inProgress = false;
  int checks = 0;
  int presented = 0;
  std::function<void(const AppUpdateCheckOutcome&)> pending;
  FakeUpdateCheck() { MenuUpdateCheck::install(this); }
  ~FakeUpdateCheck() override { MenuUpdateCheck::install(nullptr); }
  bool menuCheckInProgress() const override { return inProgress; }
  void setMenuCheckInProgress(bool value) override { inProgress = value; }
  void checkForUpdatesFromMenu(std::function<void(const AppUpdateCheckOutcome&)> completion) override {
    ++checks;
    inProgress = true;
    pending = std::move(completion);
  }
  void presentMenuUpdateOutcome(const AppUpdateCheckOutcome&) override { ++presented; }
  void finish() {
    inProgress = false;
    auto done = std::move(pending);
    done(AppUpdateCheckOutcome{AppUpdateCheckOutcome::Kind::upToDate});
  }
};

// A manager whose item was created through the start-up path.
struct StartedManager {
  MenuBarFixture f;
  std::unique_ptr<MenuBarManager> manager;
  explicit StartedManager(bool tray = true) {
    f.trayAvailable = tray;
    manager = std::make_unique<MenuBarManager>(f.services());
    manager->initializeImmediate();
    f.scheduler.advance(500);
  }
};

}  // namespace

class MenuBarManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void startupCreatesTheItemAndVerifiesItTwice() {
    LogCapture log;
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    manager.initializeImmediate();
    f.scheduler.advance(499);
    QVERIFY(!manager.statusItem());
    f.scheduler.advance(1);
    QVERIFY(log.containsInOrder({"🚀 MenuBarManager.initializeImmediate() called",
                                 "🔧 Performing menu bar initialization on main queue",
                                 "🔧 About to call setupMenuBar()", "🚀 Setting up menu bar status items",
                                 "📷 Creating screenshot status item...",
                                 "✅ Screenshot status item created successfully",
                                 "✅ Unified menu bar status item created successfully", "✅ setupMenuBar() completed",
                                 "✅ Activation monitoring set up"}));
    RecordingStatusItem* item = f.currentItem();
    QVERIFY(item && item->exists());
    QCOMPARE(item->autosaveName(), QStringLiteral("com.orbitalquarry.Quillora.menu"));
    QCOMPARE(item->toolTip(), MenuBarManager::idleToolTip);
    // Pictographs show as empty boxes where the desktop's fonts lack them.
    for (const QChar c : item->toolTip()) QVERIFY2(!c.isSurrogate() && c.unicode() < 0x2600, qPrintable(item->toolTip()));
    QCOMPARE(item->accessibleDescription(), QStringLiteral("Quillora Screenshots and Recording"));
    QVERIFY(!item->image().isNull());
    QVERIFY(manager.hasPopulatedStatusMenu());
    QVERIFY(manager.isMenuBarValid());

    f.scheduler.advance(500);
    QCOMPARE(log.count("✅ Menu bar creation verified successfully"), 1);
    f.scheduler.advance(1500);
    QCOMPARE(log.count("✅ Menu bar creation verified successfully"), 2);
    f.scheduler.advance(10000);
    QCOMPARE(log.count("✅ Menu bar creation verified successfully"), 2);
    QCOMPARE(f.items.size(), 1);
  }

  // No tray host: each verification recovers, the cached positions go once, nothing crashes;
  // when a tray host appears the next verification finds the item.
  void withoutATrayHostItRecoversAndClearsPositionsOnce() {
    LogCapture log;
    MenuBarFixture f;
    f.trayAvailable = false;
    for (int i = 0; i < 10; ++i) f.defaults->set(QStringLiteral("NSStatusItem Preferred Position Item-%1").arg(i), 5);
    f.defaults->set(QStringLiteral("NSStatusItem Preferred Position Item-10"), 5);
    MenuBarManager manager(f.services());
    manager.initializeImmediate();
    f.scheduler.advance(4000);
    QCOMPARE(log.count("⚠️ Menu bar creation verification failed, attempting recovery"), 2);
    QCOMPARE(log.count("🧹 Clearing cached NSStatusItem positions (one-time fallback)"), 1);
    QVERIFY(manager.didClearStatusItemPositions());
    for (int i = 0; i < 10; ++i)
      QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("NSStatusItem Preferred Position Item-%1").arg(i)));
    QVERIFY(f.defaults->hasStoredValue(QStringLiteral("NSStatusItem Preferred Position Item-10")));
    // Set-up, two recoveries and the one-time fallback: four items, only the last one alive.
    QCOMPARE(f.items.size(), 4);
    for (int i = 0; i < 3; ++i) QVERIFY(!f.items.at(i));
    QVERIFY(manager.hasPopulatedStatusMenu());

    f.currentItem()->trayAvailable = true;
    QVERIFY(f.activation);
    f.activation(true);
    f.scheduler.advance(100);
    QCOMPARE(log.count("✅ Menu bar creation verified successfully"), 1);
  }

  void forcedRecreationKeepsACustomAutosaveName() {
    StartedManager s;
    s.f.currentItem()->setAutosaveName("custom.name");
    s.manager->forceRecreateMenuBar();
    QCOMPARE(s.f.items.size(), 2);
    QCOMPARE(s.f.currentItem()->autosaveName(), QStringLiteral("custom.name"));
    s.f.currentItem()->setAutosaveName(QString());
    s.manager->recreateMenuForDisplayMode();
    QCOMPARE(s.f.currentItem()->autosaveName(), QStringLiteral("com.orbitalquarry.Quillora.menu"));
  }

  void integrityRecoversAtMostOnceAMinute() {
    LogCapture log;
    StartedManager s;
    s.f.currentItem()->trayAvailable = false;
    s.f.scheduler.advance(30000);  // both verifications recreated it
    const int items = s.f.items.size();
    s.f.currentItem()->trayAvailable = false;
    s.manager->checkMenuBarIntegrity();
    QVERIFY(!s.manager->isMenuBarValid());
    QCOMPARE(s.f.items.size(), items);
    s.f.scheduler.advance(31001);
    s.manager->checkMenuBarIntegrity();
    QCOMPARE(log.count("🔧 MenuBarManager: Attempting integrity recovery"), 1);
    QCOMPARE(s.f.items.size(), items + 1);
    QVERIFY(s.manager->isMenuBarValid());
  }

  void deactivationWhileInvalidRecreates() {
    StartedManager s;
    s.f.scheduler.advance(3000);
    const int items = s.f.items.size();
    s.f.activation(false);
    s.f.scheduler.advance(1000);
    QCOMPARE(s.f.items.size(), items);  // valid: nothing to do

    s.f.currentItem()->trayAvailable = false;
    s.manager->checkMenuBarIntegrity();
    s.f.activation(false);
    s.f.scheduler.advance(199);
    QCOMPARE(s.f.items.size(), items);
    s.f.scheduler.advance(1);
    QCOMPARE(s.f.items.size(), items + 1);
  }

  // A recreation asked for while the menu is shown waits for it to close; the shown menu is
  // never destroyed, the replaced one goes once its signals are done.
  void menuRecreationWaitsForTheOpenMenu() {
    StartedManager s;
    QPointer<QMenu> first = s.manager->statusMenu();
    announceMenuShown(first);
    QVERIFY(s.manager->isStatusMenuOpen());
    s.f.settings->setDisplayMode("multi");  // "DisplayModeChanged"
    s.manager->forceRecreateMenuBar();
    s.f.scheduler.runPending();
    flushDeferredDeletes();
    QVERIFY(first);
    QCOMPARE(s.manager->statusMenu(), first.data());
    QCOMPARE(s.f.items.size(), 1);

    // Closed, then opened again before the deferred step ran: the item waited, the menu waits on.
    announceMenuHidden(first);
    s.f.scheduler.runPending();
    QCOMPARE(s.f.items.size(), 2);  // the item's recreation brought a new menu with it
    QPointer<QMenu> second = s.manager->statusMenu();
    QVERIFY(second != first);
    flushDeferredDeletes();
    QVERIFY(!first);

    announceMenuShown(second);
    s.f.center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    s.f.scheduler.runPending();
    QVERIFY(s.manager->hasPendingStatusMenuRebuild());
    announceMenuHidden(second);
    announceMenuShown(second);
    s.f.scheduler.runPending();
    QVERIFY(s.manager->hasPendingStatusMenuRebuild());
    QCOMPARE(s.manager->statusMenu(), second.data());
    announceMenuHidden(second);
    s.f.scheduler.runPending();
    QVERIFY(!s.manager->hasPendingStatusMenuRebuild());
    QVERIFY(s.manager->statusMenu() != second.data());
    QCOMPARE(s.f.items.size(), 2);
    flushDeferredDeletes();
    QVERIFY(!second);
  }

  void displayModeChangeRebuildsTheMenuWithItsItems() {
    StartedManager s;
    s.f.settings->setDisplayMode("multi");
    s.f.scheduler.runPending();
    QVERIFY(StatusMenuItem::withIdentifier(s.manager->statusMenu(), "CaptureAllDisplaysItem"));
  }

  void recordingShowsBadgeTooltipAndPause() {
    StartedManager s;
    RecordingStatusItem* item = s.f.currentItem();
    s.f.recording.setRecording(true);
    s.f.scheduler.runPending();
    QCOMPARE(item->toolTip(), QStringLiteral("Recording in progress"));
    QCOMPARE(item->accessibleDescription(), QStringLiteral("Quillora — recording in progress"));
    QVERIFY(badgeHasHue(item->image(), SystemColors::red().hsvHue()));
    QVERIFY(s.manager->hasBadgeRefreshTimer());

    s.f.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::paused));
    s.f.scheduler.runPending();
    QCOMPARE(item->toolTip(), QStringLiteral("Recording paused"));
    QCOMPARE(item->accessibleDescription(), QStringLiteral("Quillora — recording paused"));
    QVERIFY(badgeHasHue(item->image(), SystemColors::orange().hsvHue()));

    s.f.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    s.f.scheduler.runPending();
    QCOMPARE(item->toolTip(), QStringLiteral("Recording in progress"));

    // A web-tab pause announces nothing to the badge: the next tick, 2 s later, shows it, and
    // the tick after the resume shows the dot again.
    s.f.settings->setWebRecordingNetworkEnabled(true);
    s.f.settings->setRecordingTarget("webRecording");
    QCOMPARE(s.f.settings->recordingTarget(), QStringLiteral("webRecording"));
    s.f.scheduler.runPending();
    s.f.recording.setWebRecordingPaused(true);
    s.f.scheduler.runPending();
    QCOMPARE(item->toolTip(), QStringLiteral("Recording in progress"));
    s.f.scheduler.advance(2000);
    QCOMPARE(item->toolTip(), QStringLiteral("Recording paused"));
    s.f.recording.setWebRecordingPaused(false);
    s.f.scheduler.advance(2000);
    QCOMPARE(item->toolTip(), QStringLiteral("Recording in progress"));

    s.f.recording.setRecording(false);
    s.f.scheduler.runPending();
    QCOMPARE(item->toolTip(), MenuBarManager::idleToolTip);
    QCOMPARE(item->accessibleDescription(), QStringLiteral("Quillora Screenshots and Recording"));
    QVERIFY(!s.manager->hasBadgeRefreshTimer());
  }

  // Only a Bool notice starts or stops the timer; the end of the recording stops it.
  // On a panel whose text colour the desktop tells, the symbol under the recording badge reads
  // on that panel, light or dark (the badge's own colour stays).
  void recordingBadgeReadsOnThePanel_data() {
    QTest::addColumn<QByteArray>("foreground");  // kdeglobals' [Colors:Window] ForegroundNormal
    QTest::addColumn<QColor>("panel");
    QTest::newRow("Breeze") << QByteArray("35,38,41") << QColor(239, 240, 241);
    QTest::newRow("Breeze Dark") << QByteArray("252,252,252") << QColor(42, 46, 50);
  }
  void recordingBadgeReadsOnThePanel() {
    QFETCH(QByteArray, foreground);
    QFETCH(QColor, panel);
    TestEnvironment::IsolatedHome home;
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    QFile globals(home.filePath(QStringLiteral(".config/kdeglobals")));
    QVERIFY(globals.open(QIODevice::WriteOnly));
    globals.write("[Colors:Window]\nForegroundNormal=" + foreground + "\n");
    globals.close();
    StartedManager s;
    RecordingStatusItem* item = s.f.currentItem();
    s.f.recording.setRecording(true);
    s.f.scheduler.runPending();
    qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
    const QImage image = item->image();
    QVERIFY(badgeHasHue(image, SystemColors::red().hsvHue()));
    // The symbol: the opaque pixels without the badge's saturation.
    int symbol = 0, legible = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() < 200 || c.hsvSaturation() > 60) continue;
        ++symbol;
        legible += ThemePaint::contrastRatio(ThemePaint::composited(c, panel), panel) >= 3.0;
      }
    QVERIFY(symbol > 0);
    QVERIFY2(legible * 10 >= symbol * 9, qPrintable(QStringLiteral("%1 of %2 pixels read").arg(legible).arg(symbol)));
  }

  void badgeTimerFollowsTheRecordingNotice() {
    StartedManager s;
    s.f.recording.setRecording(true);
    s.f.scheduler.runPending();
    QVERIFY(s.manager->hasBadgeRefreshTimer());
    s.f.center.post(QStringLiteral("RecordingStateChanged"), QStringLiteral("not a flag"));
    s.f.scheduler.runPending();
    QVERIFY(s.manager->hasBadgeRefreshTimer());
    s.f.recording.setRecording(false);
    s.f.scheduler.advance(2000);
    QVERIFY(!s.manager->hasBadgeRefreshTimer());
    s.f.scheduler.advance(10000);
    QCOMPARE(s.f.scheduler.pendingCount(), 0);
  }

  void unknownEngineShowsTheIdleIconWhileRecording() {
    StartedManager s;
    s.f.settings->setRecordingEngine("someday");
    QCOMPARE(s.f.settings->recordingEngine(), QStringLiteral("someday"));
    s.f.recording.setRecording(true);
    s.f.scheduler.runPending();
    QCOMPARE(s.f.currentItem()->toolTip(), MenuBarManager::idleToolTip);
    QCOMPARE(s.f.currentItem()->accessibleDescription(), QStringLiteral("Quillora Screenshots and Recording"));
  }

  void iconColourIsLoadedFromItsKey_data() {
    QTest::addColumn<QVariant>("stored");  // invalid: nothing stored
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("nothing stored") << QVariant() << "ℹ️ No saved icon color found, using default" << true;
    QTest::newRow("a colour") << QVariant(QStringLiteral("#FF0000FF")) << "🎨 Loaded saved icon color: #FF0000FF" << true;
    QTest::newRow("not a colour") << QVariant(QStringLiteral("not-a-colour"))
                                  << "❌ Failed to load saved icon color: \"not-a-colour\" is not a #RRGGBBAA colour" << false;
    QTest::newRow("not text") << QVariant(42) << "❌ Failed to load saved icon color: " << false;
  }
  void iconColourIsLoadedFromItsKey() {
    QFETCH(QVariant, stored);
    QFETCH(QString, line);
    QFETCH(bool, tinted);
    LogCapture log;
    MenuBarFixture f;
    if (stored.isValid()) f.defaults->set(MenuBarManager::iconColorKey, stored);
    MenuBarManager manager(f.services());
    manager.initializeImmediate();
    f.scheduler.advance(500);
    QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
    QCOMPARE(manager.selectedIconColor().has_value(), tinted);
    QCOMPARE(log.contains("⚠️ Failed to create colored icon, using default"), !tinted);
    QVERIFY(!f.currentItem()->image().isNull());
    // A bad value is kept for the user to see and fix, never overwritten.
    QCOMPARE(f.defaults->object(MenuBarManager::iconColorKey), stored);
    if (stored == QVariant(QStringLiteral("#FF0000FF"))) {
      const QImage image = f.currentItem()->image();
      bool red = false;
      for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
          const QColor c = image.pixelColor(x, y);
          red = c.alpha() > 100 && c.red() > 200 && c.green() < 40;
        }
      QVERIFY(red);
    }
  }

  void customIconColourIsStoredAsTextExceptUnderEssential() {
    LogCapture log;
    StartedManager s;
    QCOMPARE(MenuBarIconColour::installed(), static_cast<MenuBarIconColour*>(s.manager.get()));
    const int changes = s.f.currentItem()->imageChanges;
    MenuBarIconColour::installed()->applyCustomIconColor(QColor(0, 128, 255));
    QCOMPARE(s.f.defaults->stringValue(MenuBarManager::iconColorKey), std::optional<QString>("#0080FFFF"));
    QVERIFY(log.contains("✅ Saved icon color: #0080FFFF"));
    QVERIFY(s.f.currentItem()->imageChanges > changes);

    s.f.settings->setUiTheme("essential");
    s.manager->applyCustomIconColor(QColor(255, 0, 0));
    QCOMPARE(*s.manager->selectedIconColor(), QColor(0, 128, 255));
    QCOMPARE(s.f.defaults->stringValue(MenuBarManager::iconColorKey), std::optional<QString>("#0080FFFF"));
  }

  // Escape acts only while our own selection or pick runs, once per press, and lets the key on.
  void escapeCancelsOnlyOurOwnSelection() {
    LogCapture log;
    StartedManager s;
    QVERIFY(s.f.globalEscape && s.f.localEscape);
    s.f.globalEscape();
    s.f.localEscape();
    s.f.scheduler.runPending();
    QVERIFY(s.f.calls.isEmpty());
    QVERIFY(s.f.notifications.isEmpty());

    s.f.operationRunning = true;
    s.f.globalEscape();
    s.f.operationRunning = true;  // the same press, seen by our own window too
    s.f.localEscape();
    s.f.scheduler.runPending();
    QCOMPARE(s.f.calls, QStringList{"cancelAll"});
    QCOMPARE(s.f.notifications, (QList<QStringList>{{"Screenshots Cancelled", "ESC pressed - screenshot operations stopped"}}));
    QVERIFY(log.containsInOrder({"🚨 ESC PRESSED: Cancelling screenshot operations only",
                                 "✅ ESC HANDLED: Screenshot operations cancelled, app continues running"}));

    s.f.scheduler.advance(1000);
    s.f.operationRunning = true;
    s.f.localEscape();
    s.f.scheduler.runPending();
    QCOMPARE(s.f.notificationCount("Screenshots Cancelled"), 2);

    // Escape on the pick of a window to record cancels a recording, and says so.
    s.f.scheduler.advance(1000);
    s.f.operationRunning = true;
    s.f.recordingPicker = true;
    s.f.globalEscape();
    s.f.scheduler.runPending();
    QCOMPARE(s.f.notifications.last(), (QStringList{"Recording Cancelled", "ESC pressed - the recording was not started"}));
    QCOMPARE(s.f.notificationCount("Screenshots Cancelled"), 2);
  }

  void screenshotCommandsAreRefusedWhileRecording_data() {
    QTest::addColumn<QString>("command");
    for (const char* command : {"screenshotButtonClicked", "screenshotFullScreen", "screenshotSelection", "screenshotWindow",
                                "screenshotMultipleWindows", "screenshotCurrentDisplay", "captureAllDisplays"})
      QTest::newRow(command) << QString::fromLatin1(command);
  }
  void screenshotCommandsAreRefusedWhileRecording() {
    QFETCH(QString, command);
    StartedManager s;
    s.f.settings->setAllowScreenshotsDuringRecording(false);
    s.f.recording.setRecording(true);
    s.f.scheduler.runPending();
    const int closes = s.f.currentItem()->closeMenuCount;
    QVERIFY(QMetaObject::invokeMethod(s.manager.get(), command.toLatin1().constData()));
    s.f.scheduler.advance(1000);
    QCOMPARE(s.f.notifications,
             (QList<QStringList>{{"Screenshot Blocked", "Screenshots are disabled while recording is active"}}));
    QVERIFY(s.f.calls.isEmpty());
    QCOMPARE(s.f.currentItem()->closeMenuCount, closes);

    s.f.settings->setAllowScreenshotsDuringRecording(true);
    QVERIFY(QMetaObject::invokeMethod(s.manager.get(), command.toLatin1().constData()));
    s.f.scheduler.advance(1000);
    QCOMPARE(s.f.notifications.size(), 1);
    QVERIFY(!s.f.calls.isEmpty());
  }

  void interactiveCommandsCloseTheMenuThenStartLater_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("closesMenu");
    QTest::newRow("selection") << "screenshotSelection" << QStringList{"activate", "take:selection"} << true;
    QTest::newRow("window") << "screenshotWindow" << QStringList{"activate", "window:0"} << true;
    QTest::newRow("multiple windows") << "screenshotMultipleWindows" << QStringList{"activate", "multiWindow:0"} << true;
    QTest::newRow("full screen") << "screenshotFullScreen" << QStringList{"take:full"} << false;
    QTest::newRow("focus display") << "screenshotCurrentDisplay" << QStringList{"focusDisplay"} << false;
  }
  void interactiveCommandsCloseTheMenuThenStartLater() {
    QFETCH(QString, command);
    QFETCH(QStringList, calls);
    QFETCH(bool, closesMenu);
    StartedManager s;
    QVERIFY(QMetaObject::invokeMethod(s.manager.get(), command.toLatin1().constData()));
    QCOMPARE(s.f.currentItem()->closeMenuCount, closesMenu ? 1 : 0);
    if (closesMenu) {
      s.f.scheduler.advance(199);
      QVERIFY(s.f.calls.isEmpty());
      s.f.scheduler.advance(1);
    }
    s.f.scheduler.runPending();
    QCOMPARE(s.f.calls, calls);
  }

  void recordingCommandsReachTheRecordingManager() {
    LogCapture log;
    StartedManager s;
    s.manager->startRecording();
    QVERIFY(log.contains("🎯 Screen Recording triggered from: menu"));
    QVERIFY(s.f.recording.isRecording());
    s.manager->togglePauseResumeRecording();
    s.f.scheduler.runPending();
    // The engine has not answered the start yet: the pause waits for it instead of being lost.
    QVERIFY(log.contains("Pause held until the recording starts"));
    QVERIFY(s.f.recording.isPauseHeld());
    s.f.center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::paused));
    s.manager->togglePauseResumeRecording();
    s.f.scheduler.runPending();
    QVERIFY(!log.contains("Resume ignored"));
    s.manager->stopRecording();
    QVERIFY(!log.contains("Stopping MobilityCore recording") && !log.contains("Stopping the MobilityCore recording"));
    s.f.scheduler.runPending();
    // No engine has answered the start here: the stop withdraws it.
    QVERIFY(log.contains("🎬 Stopping the MobilityCore recording before it began"));
  }

  void bringToFrontFollowsTheEngine() {
    StartedManager s;
    FakeBrowserWindows browsers;
    s.manager->bringRecordingWindowToFront();
    s.f.settings->setRecordingEngine("appcore");
    s.manager->bringRecordingWindowToFront();
    s.manager->bringCaptureWindowToFront();
    QCOMPARE(browsers.calls, (QStringList{"bringRecordingBrowserToFront", "bringCaptureBrowserToFront"}));
  }

  void updateCheckRunsOnceAtATime() {
    StartedManager s;
    FakeUpdateCheck checker;
    QAction* item = StatusMenuItem::withIdentifier(s.manager->statusMenu(), "QuilloraMenuCheckForUpdates");
    QVERIFY(item);
    s.manager->checkForUpdates();
    s.manager->checkForUpdates();
    QCOMPARE(checker.checks, 1);
    QCOMPARE(StatusMenuItem::title(item), QStringLiteral("Checking…"));
    QVERIFY(!item->isEnabled());
    checker.finish();
    QCOMPARE(StatusMenuItem::title(item), QStringLiteral("Check for Updates"));
    QVERIFY(item->isEnabled());
    QCOMPARE(checker.presented, 1);
  }
};

QUILLORA_TEST_MAIN(MenuBarManagerTest)
#include "test_menu_bar_manager.moc"
