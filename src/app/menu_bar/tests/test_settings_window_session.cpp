// The settings window and the display observer against the real X server and window manager,
// with xdotool and xrandr as the user's hand.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"
#include "platform/testing/session_tools.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/log_capture.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_view.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "fixtures/menu_bar_fixture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest>

namespace {

// The fixture's world, with the real screens and the real settings window view.
struct SettingsWindowWorld {
  MenuBarFixture f;
  std::unique_ptr<MenuBarManager> manager;
  SettingsWindowWorld() {
    MenuBarServices services = f.services();
    services.screenAreas = [] {
      QList<QRect> areas;
      areas << QGuiApplication::primaryScreen()->availableGeometry();
      for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
      return areas;
    };
    services.makeSettingsWindowView = [this](SettingsTab tab) -> QWidget* {
      return new SettingsWindowView(tab, *f.settings, f.center);
    };
    services.observeDisplayConfiguration = MenuBarServices::displayConfigurationObserver;
    manager = std::make_unique<MenuBarManager>(services);
  }
  // Closed windows are deleted later; their views observe this world's notification centre.
  ~SettingsWindowWorld() {
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QWidget* open(std::optional<SettingsTab> tab = std::nullopt) {
    manager->openSettingsWindow(tab);
    QWidget* window = manager->settingsWindow();
    if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
    QTest::qWait(300);  // the window manager places it
    f.scheduler.runPending();
    return window;
  }
  std::optional<QRectF> storedFrame() const {
    return WindowFrameString::decode(f.defaults->stringOr("QuilloraSettingsWindowFrame", QString()));
  }
};

}  // namespace

class SettingsWindowSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void firstOpenMoveCloseAndReopen() {
    LogCapture log;
    SettingsWindowWorld w;
    QWidget* window = w.open();
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(899, 751));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(std::abs(window->geometry().center().x() - area.center().x()) <= 2, qPrintable(QString::number(window->x())));
    QVERIFY(!w.storedFrame());  // placing it stored nothing

    SessionTools::output("/usr/bin/xdotool", {"windowmove", QString::number(window->winId()), "200", "120"});
    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), QPoint(200, 120), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.storedFrame() && w.storedFrame()->topLeft() == QPointF(200, 120), 5000);

    window->close();
    QVERIFY(!w.manager->settingsWindow());
    QCOMPARE(log.lines().filter("💾 MenuBarManager: Saved settings window frame on close").last(),
             QStringLiteral("💾 MenuBarManager: Saved settings window frame on close: 899.0x751.0"));
    QCOMPARE(*w.storedFrame(), QRectF(200, 120, 899, 751));

    window = w.open();
    QVERIFY(window);
    QCOMPARE(window->geometry(), QRect(200, 120, 899, 751));
    window->close();
  }

  // What the window manager shows for each stored frame (xwininfo reads the real window).
  void storedFramesAreKeptWithinLimitsAndOnScreen_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("autosaved");
    QTest::addColumn<double>("width");  // < 0: not stored
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("origin");  // (-1, -1): centred on the first monitor
    const QPoint centred(-1, -1);
    QTest::newRow("nothing") << "" << "" << -1.0 << -1.0 << QSize(899, 751) << centred;
    QTest::newRow("too small") << "{{100, 100}, {500, 400}}" << "" << -1.0 << -1.0 << QSize(899, 751) << QPoint(100, 100);
    QTest::newRow("too wide") << "{{100, 80}, {2000, 800}}" << "" << -1.0 << -1.0 << QSize(1200, 800) << QPoint(100, 80);
    QTest::newRow("off every monitor, size stored")
        << "{{9000, 100}, {950, 800}}" << "" << 1000.0 << 800.0 << QSize(1000, 800) << centred;
    QTest::newRow("height alone") << "" << "" << -1.0 << 850.0 << QSize(899, 850) << centred;
    QTest::newRow("autosaved") << "" << "120 140 950 780 0 0 3840 1080" << -1.0 << -1.0 << QSize(950, 780) << QPoint(120, 140);
  }
  void storedFramesAreKeptWithinLimitsAndOnScreen() {
    QFETCH(QString, frame);
    QFETCH(QString, autosaved);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, size);
    QFETCH(QPoint, origin);
    SettingsWindowWorld w;
    if (!frame.isEmpty()) w.f.defaults->set("QuilloraSettingsWindowFrame", frame);
    if (!autosaved.isEmpty()) w.f.defaults->set("NSWindow Frame SettingsWindow", autosaved);
    if (width >= 0) w.f.defaults->set("SettingsWindowWidth", width);
    if (height >= 0) w.f.defaults->set("SettingsWindowHeight", height);
    QWidget* window = w.open();
    QVERIFY(window);
    const QString info = SessionTools::output("/usr/bin/xwininfo", {"-id", QString::number(window->winId())});
    auto field = [&](const QString& label) {
      const QRegularExpressionMatch m = QRegularExpression(label + QStringLiteral(":\\s+(-?\\d+)")).match(info);
      return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    QCOMPARE(QSize(field("Width"), field("Height")), size);
    const QPoint shown(field("Absolute upper-left X"), field("Absolute upper-left Y"));
    if (origin == QPoint(-1, -1)) {
      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
      const QPoint centre = shown + QPoint(size.width() / 2, size.height() / 2);
      QVERIFY2((centre - area.center()).manhattanLength() <= 4, qPrintable(info));
    } else {
      QCOMPARE(shown, origin);
    }
    window->close();
  }

  // At 1.5 and twice the interface scale a 1920 × 1080 screen is 1280 × 720 and 960 × 540: smaller
  // than the window's usual size. It opens inside the screen's available area all the same, its
  // drawn title bar on the screen. The scale is the process's, so a child of this test opens it.
  void theWindowOpensInsideTheScreenAtLargeScales_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("1.5×") << "1.5";
    QTest::newRow("2×") << "2";
  }
  void theWindowOpensInsideTheScreenAtLargeScales() {
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_settings_window_session", scale);
    SettingsWindowWorld w;
    QWidget* window = w.open();
    QVERIFY(window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window->frameGeometry()) && area.contains(window->geometry()),
                              qPrintable(QStringLiteral("window %1,%2 %3×%4 on %5,%6 %7×%8")
                                             .arg(window->frameGeometry().x())
                                             .arg(window->frameGeometry().y())
                                             .arg(window->frameGeometry().width())
                                             .arg(window->frameGeometry().height())
                                             .arg(area.x())
                                             .arg(area.y())
                                             .arg(area.width())
                                             .arg(area.height())),
                              5000);
    window->close();
  }

  // The open window follows select notices; About is remembered as Support.
  void selectNoticesReachTheOpenWindow() {
    SettingsWindowWorld w;
    QWidget* window = w.open();
    QVERIFY(window);
    auto* view = window->findChild<SettingsWindowView*>();
    QVERIFY(view);
    QCOMPARE(view->selectedTab(), SettingsTab::screenshots);
    w.f.center.post("QuilloraSelectSettingsTab", QVariant(), {{"settingsTabRawValue", "about"}});
    QCOMPARE(view->presentedTab(), SettingsTab::support);
    QCOMPARE(w.f.defaults->stringOr("LastSettingsTabRawValue", QString()), QStringLiteral("support"));
    for (const QVariant& bad : {QVariant("Recording"), QVariant("save_location"), QVariant(3)}) {
      w.f.center.post("QuilloraSelectSettingsTab", QVariant(), {{"settingsTabRawValue", bad}});
      QCOMPARE(view->presentedTab(), SettingsTab::support);
    }
    // The balanced style puts the section pop-up into the drawn title bar.
    w.f.settings->setSettingsWindowTabBarStyle(QuilloraSettingsWindowTabBarStyle::balanced);
    w.f.scheduler.runPending();
    auto* popUp = window->findChild<QComboBox*>(QStringLiteral("settingsBalancedSectionPopUp"));
    QVERIFY(popUp);
    QVERIFY(popUp->isVisible());
    QCOMPARE(popUp->currentText(), QStringLiteral("Support"));
    QVERIFY(popUp->mapTo(window, QPoint(0, 0)).y() < 38);
    w.f.settings->setSettingsWindowTabBarStyle(QuilloraSettingsWindowTabBarStyle::underline);
    w.f.scheduler.runPending();
    QVERIFY(!view->toolbar()->isVisible());
    QCOMPARE(view->presentedTab(), SettingsTab::support);
    window->close();
  }

  void aboutShowsTheSupportTabAndAnOpenWindowSwitches() {
    SettingsWindowWorld w;
    QWidget* window = w.open(SettingsTab::about);
    QVERIFY(window);
    auto* view = window->findChild<SettingsWindowView*>();
    QVERIFY(view);
    QCOMPARE(view->currentTab(), SettingsTab::support);
    w.manager->openSettingsWindow(SettingsTab::recording);
    QCOMPARE(w.manager->settingsWindow(), window);  // brought forward, not a second window
    QCOMPARE(view->currentTab(), SettingsTab::recording);
    w.manager->openSettingsWindow(std::nullopt);
    QCOMPARE(view->currentTab(), SettingsTab::recording);  // no tab asked: it stays
    window->close();
  }

  void aRemovedMonitorReplacesTheTrayItem() {
    SettingsWindowWorld w;
    w.manager->initializeImmediate();
    w.f.scheduler.advance(500);
    QVERIFY(w.f.currentItem());
    const qsizetype itemsBefore = w.f.items.size();
    LogCapture log;
    SessionTools::output("/usr/bin/xrandr", {"--delmonitor", "M-2"});
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine("🖥️ Display configuration changed, refreshing menu bar"), 10000);
    w.f.scheduler.advance(300);
    QVERIFY(log.containsInOrder({"🔄 Refreshing menu bar status items", "✅ Menu bar status items refreshed"}));
    QVERIFY(w.f.items.size() > itemsBefore);
    QVERIFY(w.manager->hasDisplayConfigurationObserver());
    // One observer: the monitor coming back is reported once per change, not twice.
    log.clear();
    SessionTools::output("/usr/bin/xrandr", {"--setmonitor", "M-2", "1920/508x1080/286+1920+0", "none"});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
    QTest::qWait(200);
    const int reports = log.count("🖥️ Display configuration changed, refreshing menu bar");
    QVERIFY(reports >= 1);
    w.f.scheduler.advance(300);
    QCOMPARE(log.count("✅ Menu bar status items refreshed"), reports);
  }
};

QUILLORA_TEST_MAIN(SettingsWindowSessionTest)
#include "test_settings_window_session.moc"
