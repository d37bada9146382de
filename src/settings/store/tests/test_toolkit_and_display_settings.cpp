#include "platform/testing/test_registry.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/toolkit_services.h"
#include "store_test_rig.h"

#include <QtTest>
#include <limits>

namespace {

class RecordingServices final : public ToolkitSettingServices {
 public:
  RecordingServices() { install(this); }
  ~RecordingServices() override { install(nullptr); }
  void reapplyHotkey(const QString& action) override { calls << "hotkey:" + action; }
  void closeToolsLauncher() override { calls << "closeLauncher"; }
  void resetSevenZipExecutableLookup() override { calls << "reset7z"; }
  QStringList calls;
};

}  // namespace

class ToolkitAndDisplaySettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void clampedValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("kept");
    QTest::newRow("opacity low") << "floatingToolkitOpacity" << 0.1 << 0.25;
    QTest::newRow("opacity high") << "floatingToolkitOpacity" << 1.7 << 1.0;
    QTest::newRow("opacity at bound") << "floatingToolkitOpacity" << 0.25 << 0.25;
    QTest::newRow("rate") << "screenReaderRateMultiplier" << 3.0 << 2.0;
    QTest::newRow("zoom") << "toolkitMagnifierZoomLevel" << 1.0 << 1.5;
    QTest::newRow("size") << "toolkitMagnifierSize" << 600.0 << 520.0;
    QTest::newRow("dim not a number") << "toolkitMagnifierDimIntensity" << std::numeric_limits<double>::quiet_NaN()
                                      << 0.0;
  }

  void clampedValues() {
    QFETCH(QString, name);
    QFETCH(double, written);
    QFETCH(double, kept);
    SettingsFixture rig;
    auto s = createQuiet(rig);
    const SettingId id = *AppSettings::settingNamed(name);
    s->setValue(id, written);
    QCOMPARE(s->value(id).toDouble(), kept);
    QCOMPARE(rig.stored(AppSettings::keyOf(id)).toDouble(), kept);
    QCOMPARE(rig.writtenKeys.size(), 1);

    rig.defaults->set(AppSettings::keyOf(id), written);  // clamped at load, not written back
    QCOMPARE(createQuiet(rig)->value(id).toDouble(), kept);
    QCOMPARE(rig.stored(AppSettings::keyOf(id)).toDouble(), written);
  }

  void magnifierNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("kept");
    QTest::newRow("RoundedRectangle") << "toolkitMagnifierLensShape" << "RoundedRectangle" << "rounded_rectangle";
    QTest::newRow("Rounded_Rectangle") << "toolkitMagnifierLensShape" << "Rounded_Rectangle" << "rounded_rectangle";
    QTest::newRow("SQUARE") << "toolkitMagnifierLensShape" << "SQUARE" << "square";
    QTest::newRow("hexagon") << "toolkitMagnifierLensShape" << "hexagon" << "circle";
    QTest::newRow("BLUE") << "toolkitMagnifierOutlineColor" << "BLUE" << "blue";
    QTest::newRow("green") << "toolkitMagnifierOutlineColor" << "green" << "orange";
  }

  void magnifierNames() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, kept);
    SettingsFixture rig;
    auto s = createQuiet(rig);
    const SettingId id = *AppSettings::settingNamed(name);
    s->setValue(id, written);
    QCOMPARE(s->value(id).toString(), kept);
    QCOMPARE(rig.stored(AppSettings::keyOf(id)).toString(), kept);
    rig.defaults->set(AppSettings::keyOf(id), written);
    QCOMPARE(createQuiet(rig)->value(id).toString(), kept);
  }

  void followCursorCannotBeTurnedOff() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setToolkitMagnifierFollowCursorEnabled(false);
    QVERIFY(s->toolkitMagnifierFollowCursorEnabled());
    QCOMPARE(rig.stored("ToolkitMagnifierFollowCursorEnabled"), QVariant(true));
  }

  void collapsibleModeExpandsTheToolkitLater() {
    SettingsFixture rig;
    rig.defaults->set("FloatingToolkitCollapsed", true);  // without collapsible mode: loads expanded
    QVERIFY(!createQuiet(rig)->floatingToolkitCollapsed());

    auto s = createQuiet(rig);
    s->setFloatingToolkitCollapsibleModeEnabled(true);
    rig.scheduler.runPending();
    s->setFloatingToolkitCollapsed(true);
    s->setFloatingToolkitCollapsibleModeEnabled(true);  // true again: nothing scheduled
    QCOMPARE(rig.scheduler.pendingCount(), 0);
    s->setFloatingToolkitCollapsibleModeEnabled(false);
    QVERIFY(s->floatingToolkitCollapsed());
    rig.scheduler.runPending();
    QVERIFY(!s->floatingToolkitCollapsed());
    QCOMPARE(rig.stored("FloatingToolkitCollapsed"), QVariant(false));
  }

  void launcherAndArchiverFollowTheirSettings() {
    RecordingServices services;
    SettingsFixture rig;
    auto s = createQuiet(rig);
    rig.scheduler.runPending();  // the first launch shows the windows manager, with its hot key
    QCOMPARE(services.calls, QStringList{"hotkey:show_settings_windows_manager"});
    services.calls.clear();
    s->setSevenZipExecutableCustomPath("/opt/7z; rm -rf ~");  // stored as given, checked before use
    QCOMPARE(rig.stored("SevenZipExecutableCustomPath").toString(), QStringLiteral("/opt/7z; rm -rf ~"));
    QCOMPARE(services.calls, QStringList{"reset7z"});
    s->setQuilloraToolsLauncherEnabled(true);
    s->setQuilloraToolsLauncherEnabled(false);
    s->setShowSettingsWindowsManagerOnSettingsSections(false);
    QCOMPARE(services.calls.size(), 1);  // the rest runs after the write returned
    rig.scheduler.runPending();
    QCOMPARE(services.calls, (QStringList{"reset7z", "closeLauncher", "hotkey:show_settings_windows_manager"}));
  }

  void unknownCaptureShapeLoadsAsScreen() {
    SettingsFixture rig;
    rig.defaults->set("Quillora.AppCore.CaptureShape", "audioonly");
    auto s = createQuiet(rig);
    QCOMPARE(s->appCoreCaptureShape(), QStringLiteral("screen"));
    rig.defaults->set("Quillora.AppCore.CaptureShape", "audioOnly");
    QCOMPARE(createQuiet(rig)->appCoreCaptureShape(), QStringLiteral("audioOnly"));
  }

  void audioOnlyCaptureTurnsTheMicrophoneOn() {
    SettingsFixture rig;
    rig.defaults->set("RecordingEngine", "appcore");
    rig.defaults->set("Quillora.AppCore.CaptureShape", "audioOnly");
    auto s = createQuiet(rig);
    QVERIFY(isAppCoreAudioOnlyCapture(*s));
    QVERIFY(!s->appCoreMicrophoneEnabled());
    s->setAppCoreAudioOnlySourceSelection("applicationAudio");
    QVERIFY(s->appCoreMicrophoneEnabled());
    QCOMPARE(rig.stored("Quillora.AppCore.AudioOnly.SourceSelection").toString(), QStringLiteral("applicationAudio"));
  }

  void displayIDAndDuplicateAudioPostOnlyOnChange() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setAllDisplaysAudioDisplayID(7u);
    s->setAllDisplaysAudioDisplayID(7u);
    QCOMPARE(rig.posted, QStringList{"RecordingConfigChanged"});
    QCOMPARE(rig.writtenKeys.count("AllDisplaysAudioDisplayID"), 2);
    s->setAllDisplaysAudioDisplayID(std::nullopt);
    QVERIFY(!rig.defaults->hasStoredValue("AllDisplaysAudioDisplayID"));
    QCOMPARE(rig.posted.size(), 2);

    rig.clearPosted();
    s->setRecordMicrophone(false);
    s->setAllDisplaysDuplicateAudioToAllFiles(true);  // engine "sc" on a fresh domain
    QVERIFY(s->recordMicrophone());
    QCOMPARE(rig.posted.count("RecordingConfigChanged"), 1);
  }

  void exclusionSetsKeepNoRepeats() {
    SettingsFixture rig;
    auto s = createQuiet(rig);
    s->setExcludedAppsFromWindowCapture({"org.a", "org.b", "org.a"});
    QCOMPARE(rig.stored("ExcludedAppsFromWindowCapture").toStringList(), (QStringList{"org.a", "org.b"}));
    QCOMPARE(rig.posted, QStringList{"WindowCaptureExclusionsChanged"});
  }
};

QUILLORA_TEST_MAIN(ToolkitAndDisplaySettingsTest)
#include "test_toolkit_and_display_settings.moc"
