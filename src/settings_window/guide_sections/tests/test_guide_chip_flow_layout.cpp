// The Recording tab's guide chips: the wrapping arrangement, which chips each engine offers with
// their tints, and the Quick setup chip held inert while a recording runs.
#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings_window/guide_sections/recording_tab_guide_chips_table.h"
#include "settings_window/guide_sections/views/guide_chip_button.h"
#include "settings_window/guide_sections/views/guide_chip_flow_layout.h"
#include "settings_window/guide_sections/views/recording_tab_guide_chips.h"
#include "guide_windows/guide_panel_doors.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

#include <QTest>
#include <memory>

namespace {

struct ChipRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
};

QStringList labels(const QList<RecordingTabGuideChips::Entry>& entries) {
  QStringList list;
  for (const auto& entry : entries) list << entry.label;
  return list;
}

}  // namespace

class GuideChipFlowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void arrangement() {
    const QList<QSize> chips{{100, 20}, {50, 30}, {60, 20}};
    // 100 + 8 + 50 + 8 + 60 = 226: an exact fit stays on the line.
    FlowLayoutPositions fit = GuideChipFlowLayout::arrange(chips, 226, 8);
    QCOMPARE(fit.positions, QList<QPoint>({{0, 0}, {108, 0}, {166, 0}}));
    QCOMPARE(fit.size, QSize(226, 30));
    // One point less and the last chip starts the next line, 8 below the tallest of the first.
    FlowLayoutPositions wrapped = GuideChipFlowLayout::arrange(chips, 225, 8);
    QCOMPARE(wrapped.positions, QList<QPoint>({{0, 0}, {108, 0}, {0, 38}}));
    QCOMPARE(wrapped.size, QSize(158, 58));
    // A chip wider than the proposal stands alone and is not shrunk; the width reported exceeds it.
    FlowLayoutPositions oversize = GuideChipFlowLayout::arrange({{300, 20}, {40, 20}}, 200, 8);
    QCOMPARE(oversize.positions, QList<QPoint>({{0, 0}, {0, 28}}));
    QCOMPARE(oversize.size, QSize(300, 48));
    // No proposal: one line.
    FlowLayoutPositions unbounded = GuideChipFlowLayout::arrange(chips, std::nullopt, 8);
    QCOMPARE(unbounded.positions.last(), QPoint(166, 0));
    QCOMPARE(GuideChipFlowLayout::arrange({}, 100, 8).size, QSize(0, 0));
  }

  void chipsByEngine() {
    using RecordingTabGuideChips::chips;
    const auto sc = chips(QStringLiteral("sc"), true, true);
    QCOMPARE(labels(sc), QStringList({"Quick setup", "Engine comparison", "Display & quality", "All Displays"}));
    QCOMPARE(sc[0].tint, colorblindAdjustedColor(SystemColors::red()));
    const auto appcore = chips(QStringLiteral("appcore"), false, true);
    QCOMPARE(labels(appcore), QStringList({"Quick setup", "Engine comparison", "Display & quality"}));
    QCOMPARE(appcore[0].tint, SystemColors::teal());
    QCOMPARE(labels(chips(QStringLiteral("cameracore"), false, true)),
             QStringList({"Engine comparison", "Display & quality"}));
    QCOMPARE(labels(chips(QStringLiteral("SC"), false, true)), QStringList({"Engine comparison", "Display & quality"}));
  }

  // The settings decide the row, and it follows them; a running recording leaves Quick setup
  // in place but inert, and the other chips working.
  void rowFollowsSettings() {
    ChipRig rig;
    rig.settings.setRecordingEngine(QStringLiteral("cameracore"));
    int engineComparisons = 0;
    GuidePanelDoors::setPresenter(GuidePanelDoor::engineComparison, [&](const QString&) { ++engineComparisons; });
    RecordingTabGuidesSection row(rig.settings, false);
    QCOMPARE(row.chips().size(), 2);
    rig.settings.setRecordingEngine(QStringLiteral("sc"));
    QCOMPARE(row.chips().size(), 3);
    GuideChipButton* quickSetup = row.chip(QStringLiteral("Quick setup"));
    QVERIFY(quickSetup);
    QVERIFY(!quickSetup->isEnabled());
    row.resize(600, 80);
    row.show();
    QTest::mouseClick(row.chip(QStringLiteral("Engine comparison")), Qt::LeftButton);
    QCOMPARE(engineComparisons, 1);
    QCOMPARE(row.chip(QStringLiteral("Engine comparison"))->toolTip(), QStringLiteral("Engine comparison"));
    row.setQuickSetupEnabled(true);
    QVERIFY(row.chip(QStringLiteral("Quick setup"))->isEnabled());
    GuidePanelDoors::setPresenter(GuidePanelDoor::engineComparison, {});
  }
};

QUILLORA_TEST_MAIN(GuideChipFlowLayoutTest)
#include "test_guide_chip_flow_layout.moc"
