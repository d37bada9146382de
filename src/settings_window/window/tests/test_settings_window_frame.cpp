#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings_window/window/settings_window_frame.h"

#include <QtTest>

using namespace SettingsWindowFrame;

namespace {

const QList<QRect> kTwoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

}  // namespace

class SettingsWindowFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Where a new window goes, from what is stored.
  void restoredFrame_data() {
    QTest::addColumn<QString>("frameText");
    QTest::addColumn<QString>("autosaved");
    QTest::addColumn<double>("width");  // < 0: not stored
    QTest::addColumn<double>("height");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("nothing: default, centred on the first screen") << "" << "" << -1.0 << -1.0 << QRect(510, 164, 899, 751);
    QTest::newRow("too small is raised") << "{{100, 100}, {500, 400}}" << "" << -1.0 << -1.0 << QRect(100, 100, 899, 751);
    QTest::newRow("too wide is cut") << "{{100, 100}, {2000, 800}}" << "" << -1.0 << -1.0 << QRect(100, 100, 1200, 800);
    QTest::newRow("second screen") << "{{2000, 100}, {899, 751}}" << "" << -1.0 << -1.0 << QRect(2000, 100, 899, 751);
    QTest::newRow("off screen: the stored size, centred")
        << "{{9000, 100}, {950, 800}}" << "" << 1000.0 << 800.0 << QRect(460, 140, 1000, 800);
    QTest::newRow("barely on screen: default") << "{{-850, 0}, {899, 751}}" << "" << -1.0 << -1.0 << QRect(510, 164, 899, 751);
    QTest::newRow("height alone") << "" << "" << -1.0 << 850.0 << QRect(510, 115, 899, 850);
    QTest::newRow("autosaved frame") << "" << "120 140 950 780 0 0 3840 1080" << -1.0 << -1.0 << QRect(120, 140, 950, 780);
    QTest::newRow("stored frame before autosaved")
        << "{{40, 60}, {950, 780}}" << "120 140 950 780 0 0 3840 1080" << -1.0 << -1.0 << QRect(40, 60, 950, 780);
    QTest::newRow("unreadable reads as zeros") << "garbage" << "300 200 1000 800" << -1.0 << -1.0 << QRect(0, 0, 899, 751);
    QTest::newRow("missing numbers read as zero") << "{{30, 40}}" << "" << -1.0 << -1.0 << QRect(30, 40, 899, 751);
  }
  void restoredFrame() {
    QFETCH(QString, frameText);
    QFETCH(QString, autosaved);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QRect, expected);
    auto defaults = UserDefaults::makeScratch();
    if (!frameText.isEmpty()) defaults->set("QuilloraSettingsWindowFrame", frameText);
    if (!autosaved.isEmpty()) defaults->set("NSWindow Frame SettingsWindow", autosaved);
    if (width >= 0) defaults->set("SettingsWindowWidth", width);
    if (height >= 0) defaults->set("SettingsWindowHeight", height);
    QCOMPARE(restoredFrameForWindow(*defaults, minimumSize, maximumSize, kTwoScreens), expected);
  }

  // A screen smaller than the window's usual size (1920 × 1080 at 1.5 and twice the interface
  // scale): the window, stored or not, opens inside its available area.
  void aSmallScreenHoldsTheWholeWindow_data() {
    QTest::addColumn<QString>("frameText");
    QTest::addColumn<QRect>("area");
    QTest::newRow("nothing stored, 1.5×") << "" << QRect(0, 0, 1280, 696);
    QTest::newRow("nothing stored, 2×") << "" << QRect(0, 0, 960, 516);
    QTest::newRow("stored high up, 2×") << "{{300, -200}, {1000, 800}}" << QRect(0, 24, 960, 516);
    QTest::newRow("stored low down, 1.5×") << "{{200, 500}, {899, 751}}" << QRect(0, 0, 1280, 696);
  }
  void aSmallScreenHoldsTheWholeWindow() {
    QFETCH(QString, frameText);
    QFETCH(QRect, area);
    auto defaults = UserDefaults::makeScratch();
    if (!frameText.isEmpty()) defaults->set("QuilloraSettingsWindowFrame", frameText);
    const QSize minimum = minimumSizeOn({area});
    QVERIFY(minimum.width() <= area.width() && minimum.height() <= area.height());
    const QRect frame = restoredFrameForWindow(*defaults, minimum, maximumSize, {area});
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    QCOMPARE(minimumSizeOn(kTwoScreens), minimumSize);
  }

  void onScreenMeansMoreThanEightyPixelsInside() {
    QVERIFY(isSettingsWindowFrameOnScreen(QRect(-818, 0, 899, 751), kTwoScreens));   // 81 inside
    QVERIFY(!isSettingsWindowFrameOnScreen(QRect(-819, 0, 899, 751), kTwoScreens));  // 80 inside
    QVERIFY(!isSettingsWindowFrameOnScreen(QRect(0, 0, 899, 751), {}));
    QCOMPARE(parsedFrameText("{{-12.5, 3e2}, {950, 780}}"), QRectF(-12.5, 300, 950, 780));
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
    QCOMPARE(restoredSettingsWindowFrame(*defaults, minimumSize, maximumSize, kTwoScreens), QRect(40, 60, 950, 780));
  }
};

QUILLORA_TEST_MAIN(SettingsWindowFrameTest)
#include "test_settings_window_frame.moc"
