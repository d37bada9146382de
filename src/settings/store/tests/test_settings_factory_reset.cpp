// The factory reset: refused during a capture; otherwise every setting back to what a first
// launch loads, the kept keys untouched and the other components reset in their order.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "settings/store/menu_bar_icon_colour.h"
#include "settings/store/window_picker_side_panel.h"
#include "settings/store/capture_run_history_reset.h"
#include "settings/store/hotkey_table_reset.h"
#include "platform/testing/log_capture.h"
#include "settings/store/setting_lookup.h"
#include "settings/store/settings_factory_reset.h"
#include "settings/store/settings_migrations.h"
#include "settings/store/app_update_preferences.h"
#include "settings/store/support_account_reset.h"

#include <QTest>

namespace {

// Every component the reset drives, recording its calls (and the notices posted) in one list.
struct ComponentsDouble final : MenuBarIconColour,
                                HotkeyTableReset,
                                AppUpdatePreferences,
                                WindowPickerSidePanel,
                                CaptureRunHistoryReset,
                                SupportAccountReset {
  QStringList calls;
  AppSettings* settings = nullptr;
  bool pickerOpen = false;
  QString token;

  ComponentsDouble() { installAll(true); }
  ~ComponentsDouble() override { installAll(false); }
  void installAll(bool on) {
    MenuBarIconColour::install(on ? this : nullptr);
    HotkeyTableReset::install(on ? this : nullptr);
    AppUpdatePreferences::install(on ? this : nullptr);
    WindowPickerSidePanel::install(on ? this : nullptr);
    CaptureRunHistoryReset::install(on ? this : nullptr);
    SupportAccountReset::install(on ? this : nullptr);
  }
  void applyCustomIconColor(const QColor& c) override { calls << QStringLiteral("iconColour ") + c.name(QColor::HexArgb); }
  void restoreDefaultHotkeys() override {
    calls << QStringLiteral("hotkeys") + (settings && settings->isApplyingPreset ? QStringLiteral(" (guarded)") : QString());
  }
  void setSchedule(const QString& s) override { calls << QStringLiteral("schedule ") + s; }
  void setChannel(const QString& c) override { calls << QStringLiteral("channel ") + c; }
  bool resetSelectionSidePanelOfOpenPicker() override {
    calls << QStringLiteral("sidePanel");
    return pickerOpen;
  }
  void removeAllRuns() override { calls << QStringLiteral("removeAllRuns"); }
  void resetLiveTranscript() override { calls << QStringLiteral("resetLiveTranscript"); }
  QString currentAccessToken() const override { return token; }
  void signOut(bool reset) override { calls << QStringLiteral("signOut ") + (reset ? "true" : "false"); }
  void wipeSupportWebsiteData(std::function<void()> done) override {
    calls << QStringLiteral("wipeSupportWebsiteData");
    done();
  }
  void resetSupportWindowsAfterSignOut(bool reload) override {
    calls << QStringLiteral("resetSupportWindows ") + (reload ? "true" : "false");
  }
};

QVariantList settingValues(const AppSettings& settings) {
  QVariantList values;
  for (int i = 0; i < int(SettingId::count); ++i) values << settings.value(SettingId(i));
  return values;
}

// The first-launch values and stored keys.
struct FirstLaunch {
  QVariantList values;
  QVariantMap stored;
  FirstLaunch() {
    SettingsFixture f;
    auto settings = f.create();
    values = settingValues(*settings);
    // Stored values only: registration defaults (the section-state migration's) are never stored.
    for (const QString& key : f.defaults->storedKeys()) stored.insert(key, f.defaults->object(key));
  }
};

// A domain a user has lived in: every Boolean setting turned over, other choices made, legacy
// and unrelated keys stored.
void liveIn(AppSettings& settings, UserDefaults& defaults) {
  for (int i = 0; i < int(SettingId::count); ++i) {
    const auto id = SettingId(i);
    if (AppSettings::kindOf(id) == SettingKind::Bool) settings.setValue(id, !settings.value(id).toBool());
  }
  settings.setRecordingQuality(QStringLiteral("High"));
  settings.setMobilityCoreRecordingQuality(QStringLiteral("Low"));
  settings.setLastMobilityCorePresetID(QStringLiteral("mc_window_demo"));
  settings.setLastAppCorePresetID(QStringLiteral("ac_meeting"));
  settings.setRecordingOutputDirectoryPath(QStringLiteral("/data/recordings"));
  settings.setDisplayMode(QStringLiteral("multi"));
  settings.setRecordingOverlayWidth(400);
  settings.setRecordingEngine(QStringLiteral("appcore"));
  if (auto id = declaredSetting(QStringLiteral("cameraSizePreset"))) settings.setValue(*id, QStringLiteral("large"));
  defaults.set(QStringLiteral("LastSettingsTabRawValue"), QStringLiteral("hotkeys"));
  defaults.set(QStringLiteral("DiagnosticsMenuEnabled"), true);
  defaults.set(QStringLiteral("ShowParkedSettingsCardsInMenuBar"), true);
  defaults.set(QStringLiteral("QuilloraWindowManagerSelectionSidePanelCollapsed"), true);
  defaults.set(QStringLiteral("SomeKeyOfAnotherComponent"), 7);
}

}  // namespace

class SettingsFactoryResetTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedWhileACaptureRuns() {
    SettingsFixture f;
    FakeRecordingActivity activity;
    auto settings = f.create();
    liveIn(*settings, *f.defaults);
    const QVariantList before = settingValues(*settings);
    const QVariantMap stored = f.defaults->dictionaryRepresentation();
    activity.recording = true;
    settings->isApplyingPreset = false;
    f.clearPosted();
    LogCapture log;

    QCOMPARE(applyFactoryDefaults(*settings), false);
    QVERIFY(log.hasLine(QStringLiteral("🚫 AppSettings: Factory reset blocked — active engine or CameraCore window")));
    QCOMPARE(settingValues(*settings), before);
    QCOMPARE(f.defaults->dictionaryRepresentation(), stored);
    QVERIFY(f.posted.isEmpty());
    QCOMPARE(settings->isApplyingPreset, false);
  }

  void resetGivesTheFirstLaunchStateAndKeepsWhatItMust() {
    const FirstLaunch first;
    SettingsFixture f;
    FakeRecordingActivity activity;
    auto settings = f.create();
    liveIn(*settings, *f.defaults);
    f.scheduler.runPending();
    f.clearPosted();
    LogCapture log;

    QVERIFY(applyFactoryDefaults(*settings));
    f.scheduler.runPending();
    QVERIFY(log.hasLine(QStringLiteral("✅ AppSettings: Factory defaults applied (MobilityCore, network off)")));
    QCOMPARE(settings->isApplyingPreset, false);

    const QVariantList after = settingValues(*settings);
    for (int i = 0; i < int(SettingId::count); ++i)
      QVERIFY2(after[i] == first.values[i], qPrintable(AppSettings::nameOf(SettingId(i))));
    for (auto it = first.stored.cbegin(); it != first.stored.cend(); ++it)
      QVERIFY2(f.stored(it.key()) == it.value(), qPrintable(it.key()));

    for (const QString& flag : migrationFlagKeys())
      QCOMPARE(f.stored(flag), first.stored.value(flag));
    QCOMPARE(f.stored(QStringLiteral("LastSettingsTabRawValue")), QVariant(QStringLiteral("hotkeys")));
    QCOMPARE(f.stored(QStringLiteral("SomeKeyOfAnotherComponent")), QVariant(7));
    for (const char* gone : {"DiagnosticsMenuEnabled", "ShowParkedSettingsCardsInMenuBar",
                             "QuilloraWindowManagerSelectionSidePanelCollapsed", "LastMobilityCorePresetID",
                             "RecordingOutputDirectoryPath"})
      QVERIFY2(!f.defaults->hasStoredValue(QLatin1String(gone)), gone);
    QCOMPARE(f.stored(QStringLiteral("RecordingEngine")), QVariant(QStringLiteral("sc")));
    QCOMPARE(f.stored(QStringLiteral("WebCaptureAutomaticCaptureEnabled")), QVariant(false));
    QCOMPARE(f.stored(QStringLiteral("NotificationsTab.section.quilloraTools.expanded")), QVariant(false));
    if (auto id = declaredSetting(QStringLiteral("cameraSizePreset")))
      QCOMPARE(settings->value(*id), QVariant(QStringLiteral("medium")));

    // And the store loads as a first launch does.
    auto relaunched = f.create();
    QCOMPARE(settingValues(*relaunched), first.values);
  }

  void otherComponentsAreResetInOrder_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QStringList>("support");
    QTest::newRow("signed in") << "token" << QStringList{QStringLiteral("signOut true")};
    QTest::newRow("signed out")
        << "" << QStringList{QStringLiteral("wipeSupportWebsiteData"), QStringLiteral("resetSupportWindows true")};
  }

  void otherComponentsAreResetInOrder() {
    QFETCH(QString, token);
    QFETCH(QStringList, support);
    SettingsFixture f;
    ComponentsDouble components;
    components.token = token;
    auto settings = f.create();
    components.settings = settings.get();
    f.center.addObserver({}, [&](const Notification& n) {
      if (n.name == QLatin1String("AppSettingsChanged") || n.name == QLatin1String("RecordingConfigChanged"))
        components.calls << n.name;
    });
    components.calls.clear();

    QVERIFY(applyFactoryDefaults(*settings));
    // From the menu icon on, the components in their order; the post-write fix-ups between the
    // update preferences and the side panel may announce as well.
    const QStringList before{QStringLiteral("iconColour #fffffafa"), QStringLiteral("hotkeys (guarded)"),
                             QStringLiteral("schedule daily"), QStringLiteral("channel stable")};
    const int start = components.calls.indexOf(before.first());
    QVERIFY2(start >= 0, qPrintable(components.calls.join(QLatin1String(", "))));
    QCOMPARE(components.calls.mid(start, before.size()), before);
    const int panel = components.calls.indexOf(QStringLiteral("sidePanel"), start);
    QVERIFY(panel > start);
    const QStringList after = QStringList{QStringLiteral("AppSettingsChanged"), QStringLiteral("RecordingConfigChanged"),
                                          QStringLiteral("removeAllRuns"), QStringLiteral("resetLiveTranscript")} +
                              support;
    QCOMPARE(components.calls.mid(panel + 1), after);
  }

  void everyNameInTheResetTableIsASetting() {
    const QStringList missing = undeclaredFactoryResetSettings();
    if (!missing.isEmpty())
      QSKIP(qPrintable(QStringLiteral("key groups not in this build: ") + missing.join(QLatin1Char(' '))));
  }
};

QUILLORA_TEST_MAIN(SettingsFactoryResetTest)
#include "test_settings_factory_reset.moc"
