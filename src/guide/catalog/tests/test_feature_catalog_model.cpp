// The catalogue's value types: accent positions, equality and hashing, and what the inline
// actions and settings changes open.
#include "platform/testing/test_registry.h"
#include "guide/catalog/feature_guide_actions.h"
#include "guide/catalog/quillora_feature_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/testing/log_capture.h"

#include <QTest>

namespace {

using A = FeatureAccent;

// Records every door the catalogue opens.
class RecordingGuideDoors final : public FeatureGuideActions {
 public:
  QStringList calls;
  void showToolsLauncher(bool force) override { calls << QStringLiteral("launcher force=%1").arg(force); }
  void showSettingsSectionsHub() override { calls << QStringLiteral("hub"); }
  void showGuideWindow(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) override {
    QString call = QStringLiteral("guide ") + GuideWindowIDs::rawValue(id);
    if (focus) call += QStringLiteral(" focus=") + focus->anchorId + (focus->sourceTitle ? QStringLiteral(" titled") : QString());
    calls << call;
  }
  void openMediaStudioArchive() override { calls << QStringLiteral("archive"); }
  void showSettingsCard(SettingsPopoutCardID card) override {
    calls << QStringLiteral("card ") + SettingsPopoutCardIDs::rawValue(card);
  }
};

struct InstalledDoors {
  RecordingGuideDoors doors;
  InstalledDoors() { FeatureGuideActions::install(&doors); }
  ~InstalledDoors() { FeatureGuideActions::install(nullptr); }
};

}  // namespace

class FeatureCatalogModelTest : public QObject {
  Q_OBJECT
 private slots:
  void accentByPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<std::optional<A>>("previous");
    QTest::addColumn<A>("expected");
    QTest::newRow("first") << 0 << std::optional<A>() << A::blue;
    QTest::newRow("third") << 3 << std::optional<A>(A::green) << A::orange;
    QTest::newRow("wraps at twelve") << 12 << std::optional<A>(A::gray) << A::blue;
    QTest::newRow("twenty-three") << 23 << std::optional<A>(A::cyan) << A::gray;
    QTest::newRow("same as previous takes next") << 4 << std::optional<A>(A::red) << A::purple;
    QTest::newRow("gray after gray wraps") << 11 << std::optional<A>(A::gray) << A::blue;
  }
  void accentByPosition() {
    QFETCH(int, position);
    QFETCH(std::optional<A>, previous);
    QTEST(FeatureAccents::forItem(position, previous), "expected");
  }

  void accentColoursFollowColourVision() {
    QCOMPARE(FeatureAccents::allCases().size(), 12);
    setColorVisionSettingsSource([] {
      ColorVisionSettings s;
      s.redGreenColorblindModeEnabled = true;
      return s;
    });
    QCOMPARE(FeatureAccents::color(A::green), SystemColors::teal());
    QCOMPARE(FeatureAccents::color(A::gray), SystemColors::gray());
    setColorVisionSettingsSource({});
    QCOMPARE(FeatureAccents::color(A::green), SystemColors::green());
  }

  void stepsAndChangesCompareByEveryField() {
    const FeatureAccessStep plain{"settings", "Settings", std::nullopt};
    const FeatureAccessStep withSymbol{"settings", "Settings", QStringLiteral("gearshape")};
    QVERIFY(plain == (FeatureAccessStep{"settings", "Settings", std::nullopt}));
    QCOMPARE(qHash(plain), qHash(FeatureAccessStep{"settings", "Settings", std::nullopt}));
    QVERIFY(!(plain == withSymbol));
    QVERIFY(!(withSymbol == (FeatureAccessStep{"settings", "Settings", QStringLiteral("gear")})));

    using Change = QuilloraFeatureSettingsChange;
    const Change hotkeys = Change::settingsCard(SettingsPopoutCardID::recordingHotkeys);
    QVERIFY(hotkeys == Change::settingsCard(SettingsPopoutCardID::recordingHotkeys));
    QCOMPARE(qHash(hotkeys), qHash(Change::settingsCard(SettingsPopoutCardID::recordingHotkeys)));
    QVERIFY(!(hotkeys == Change::settingsCard(SettingsPopoutCardID::cameraHotkeys)));
    // Same text on both sides still never matches across cases.
    QVERIFY(!(Change::settingsCard(SettingsPopoutCardID::fileFormat) == Change::settingsWindowAndMenu("fileFormat")));
    QVERIFY(Change::settingsWindowAndMenu("windowFrame") == Change::settingsWindowAndMenu("windowFrame"));
    QVERIFY(!(Change::settingsWindowAndMenu("windowFrame") == Change::settingsWindowAndMenu("booleanControls")));
  }

  void inlineActionsOpenTheirDoors() {
    InstalledDoors installed;
    using I = QuilloraFeatureInlineAction;
    const auto none = [](ToolkitHostCapability) { return false; };
    QuilloraFeatureActions::perform(I::openMagnifierControls, none);
    QVERIFY(installed.doors.calls.isEmpty());
    QuilloraFeatureActions::perform(I::openMagnifierControls);
    QuilloraFeatureActions::perform(I::openQuilloraTools);
    QuilloraFeatureActions::perform(I::openSettingsSections);
    QuilloraFeatureActions::perform(I::openMediaStudioArchive);
    QCOMPARE(installed.doors.calls,
             QStringList({"guide magnifierControls", "launcher force=1", "hub", "archive"}));
  }

  void settingsChangesOpenCardOrSheet() {
    InstalledDoors installed;
    QuilloraFeatureActions::perform(QuilloraFeatureSettingsChange::settingsCard(SettingsPopoutCardID::engineAndQuality));
    QuilloraFeatureActions::perform(QuilloraFeatureSettingsChange::settingsWindowAndMenu("windowFrame"));
    QCOMPARE(installed.doors.calls,
             QStringList({"card engineAndQuality", "guide settingsWindowStyle focus=windowFrame"}));
  }

  void missingDoorsAreLoggedNotCrashed() {
    LogCapture log;
    QuilloraFeatureActions::perform(QuilloraFeatureInlineAction::openMediaStudioArchive);
    QuilloraFeatureActions::perform(QuilloraFeatureSettingsChange::settingsCard(SettingsPopoutCardID::colorVision));
    QVERIFY(log.hasLine(QStringLiteral("🧭 FeatureGuide: Media Studio Archive not wired")));
    QVERIFY(log.hasLine(QStringLiteral("🧭 FeatureGuide: settings card colorVision not wired")));
  }
};

QUILLORA_TEST_MAIN(FeatureCatalogModelTest)
#include "test_feature_catalog_model.moc"
