#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings/ui/window/settings_window_frame.h"
#include "settings/ui/window/settings_window_view.h"

#include <QTabBar>
#include <QtTest>

using namespace SettingsWindowFrame;

namespace {

const QList<QRect> kTwoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

}  // namespace

class SettingsWindowFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void storedFrameIsCheckedBeforeUse_data() {
    QTest::addColumn<QString>("frameText");
    QTest::addColumn<QString>("autosaved");
    QTest::addColumn<QRect>("expected");  // null: no frame accepted
    QTest::newRow("on screen") << "{{100, 50}, {950, 800}}" << "" << QRect(100, 50, 950, 800);
    QTest::newRow("too large is cut to the limit") << "{{0, 0}, {2000, 1500}}" << "" << QRect(0, 0, 1200, 900);
    QTest::newRow("too small is raised") << "{{10, 10}, {500, 400}}" << "" << QRect(10, 10, 899, 751);
    QTest::newRow("off every screen") << "{{5000, 3000}, {899, 751}}" << "" << QRect();
    QTest::newRow("barely on screen") << "{{-850, 0}, {899, 751}}" << "" << QRect();
    QTest::newRow("second screen") << "{{2000, 100}, {899, 751}}" << "" << QRect(2000, 100, 899, 751);
    QTest::newRow("unreadable, then the autosaved frame") << "garbage" << "300 200 1000 800 0 0 1920 1080"
                                                          << QRect(300, 200, 1000, 800);
  }
  void storedFrameIsCheckedBeforeUse() {
    QFETCH(QString, frameText);
    QFETCH(QString, autosaved);
    QFETCH(QRect, expected);
    auto defaults = UserDefaults::makeScratch();
    defaults->set("QuilloraSettingsWindowFrame", frameText);
    if (!autosaved.isEmpty()) defaults->set("NSWindow Frame SettingsWindow", autosaved);
    const std::optional<QRect> frame = savedSettingsWindowFrame(*defaults, minimumSize, maximumSize, kTwoScreens);
    QCOMPARE(frame.value_or(QRect()), expected);
  }

  void storedSizeAndFallback() {
    auto defaults = UserDefaults::makeScratch();
    QVERIFY(!storedSettingsWindowSize(*defaults, minimumSize, maximumSize));
    QCOMPARE(fallbackSize(minimumSize, maximumSize), QSize(899, 751));
    defaults->set("SettingsWindowWidth", 2000.0);
    QCOMPARE(storedSettingsWindowSize(*defaults, minimumSize, maximumSize), QSize(1200, 751));
    QCOMPARE(centred(QSize(899, 751), QRect(0, 0, 1920, 1080)).topLeft(), QPoint(510, 164));
  }

  void savingStoresTextAndNumbers() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    saveSettingsWindowFrame(settings, QRect(40, 60, 950, 780));
    QCOMPARE(defaults->stringValue("QuilloraSettingsWindowFrame").value_or(QString()), QStringLiteral("{{40, 60}, {950, 780}}"));
    QCOMPARE(defaults->doubleValue("SettingsWindowWidth").value_or(0), 950.0);
    QCOMPARE(defaults->doubleValue("SettingsWindowHeight").value_or(0), 780.0);
    QCOMPARE(savedSettingsWindowFrame(*defaults, minimumSize, maximumSize, kTwoScreens), QRect(40, 60, 950, 780));
  }

  void viewFollowsTheSelectTabNotice() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    SettingsWindowView view(SettingsTab::about, settings, center);
    QCOMPARE(view.currentTab(), SettingsTab::support);
    QCOMPARE(view.tabStrip()->count(), 7);
    center.post("QuilloraSelectSettingsTab", QVariant(), {{"settingsTabRawValue", "hotkeys"}});
    QCOMPARE(view.currentTab(), SettingsTab::hotkeys);
    center.post("QuilloraSelectSettingsTab", QVariant(), {{"settingsTabRawValue", "no such tab"}});
    QCOMPARE(view.currentTab(), SettingsTab::hotkeys);
  }
};

QUILLORA_TEST_MAIN(SettingsWindowFrameTest)
#include "test_settings_window_frame.moc"
