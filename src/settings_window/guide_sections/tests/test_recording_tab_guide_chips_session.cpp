// The guide chips through the doors the running application uses: the panel doors for the
// engine comparison and the chooser, the guide windows for Quick Setup and All Displays.
#include "platform/testing/test_registry.h"

#include "settings_window/guide_sections/views/guide_chip_button.h"
#include "settings_window/guide_sections/views/recording_tab_guide_chips.h"
#include "guide_windows/guide_panel_doors.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "platform/testing/test_environment.h"

#include <QTest>

class RecordingTabGuideChipsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void chipsOpenTheirGuides() {
    GuideWindowRig rig;
    rig.settings.setRecordingEngine(QStringLiteral("sc"));
    rig.settings.setDisplayMode(QStringLiteral("multi"));
    rig.settings.setRecordingTarget(QStringLiteral("all"));
    QVERIFY(rig.settings.isAllDisplaysRecordingMode());
    QStringList knocked;
    GuidePanelDoors::setPresenter(GuidePanelDoor::engineComparison, [&](const QString&) { knocked << "engine"; });
    GuidePanelDoors::setPresenter(GuidePanelDoor::displayQualityChooser, [&](const QString&) { knocked << "chooser"; });

    // A recording runs: Quick setup stays in place but does nothing.
    RecordingTabGuidesSection row(rig.settings, false);
    row.resize(640, 120);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCOMPARE(row.chips().size(), 4);
    QTest::mouseClick(row.chip(QStringLiteral("Quick setup")), Qt::LeftButton);
    QVERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::quickSetup));

    QTest::mouseClick(row.chip(QStringLiteral("Engine comparison")), Qt::LeftButton);
    QTest::mouseClick(row.chip(QStringLiteral("Display & quality")), Qt::LeftButton);
    QCOMPARE(knocked, QStringList({"engine", "chooser"}));

    QTest::mouseClick(row.chip(QStringLiteral("All Displays")), Qt::LeftButton);
    QWidget* window = GuideWindowController::windowFor(GuideWindowID::allDisplaysAudio);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("All Displays guide"));

    // Leaving the all-displays mode takes its chip away at once.
    rig.settings.setRecordingTarget(QStringLiteral("main"));
    QTRY_COMPARE(row.chips().size(), 3);
    GuidePanelDoors::setPresenter(GuidePanelDoor::engineComparison, {});
    GuidePanelDoors::setPresenter(GuidePanelDoor::displayQualityChooser, {});
  }
};

QUILLORA_TEST_MAIN(RecordingTabGuideChipsSessionTest)
#include "test_recording_tab_guide_chips_session.moc"
