// The reload after a preferences import: values written into the store behind the settings
// object's back are taken up with the corrections of loading, through the change handling.

#include "platform/testing/test_registry.h"
#include "store_test_rig.h"

#include "platform/testing/recording_alert_presenter.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/settings_reload.h"
#include "settings/store/web_capture_browser_services.h"
#include "settings/store/web_capture_output_directory_access.h"

#include <QList>
#include <QTest>

namespace {

// The capture browser's theme catalogue and both output folders' grants, as the application
// installs them.
struct ReloadCollaborators final : WebCaptureBrowserServices,
                                   RecordingOutputDirectoryAccess,
                                   WebCaptureOutputDirectoryAccess {
  QStringList calls;
  ReloadCollaborators() {
    WebCaptureBrowserServices::install(this);
    RecordingOutputDirectoryAccess::install(this);
    WebCaptureOutputDirectoryAccess::install(this);
  }
  ~ReloadCollaborators() override {
    WebCaptureBrowserServices::install(nullptr);
    RecordingOutputDirectoryAccess::install(nullptr);
    WebCaptureOutputDirectoryAccess::install(nullptr);
  }
  void closeAllWindows() override {}
  void clearSavedSession() override {}
  bool isKnownThemeID(const QString& id) const override {
    static const QStringList themes{"coralReef",   "winterCottage", "studyDesk",  "summerApricots",
                                    "sushiWasabi", "oceanWave",     "autumnPark", "mountainLake"};
    return themes.contains(id);
  }
  // Both grant interfaces name their operations alike: one implementation records both.
  void clearBookmark() override { calls << QStringLiteral("clearBookmark"); }
  void clearPreferredDefaultBookmark() override { calls << QStringLiteral("clearPreferredDefaultBookmark"); }
  void reloadBookmarks(UserDefaults& store) override {
    calls << QStringLiteral("reloadBookmarks:") + store.stringOr(QStringLiteral("RecordingTarget"), {});
  }
};

int changesOf(const QList<SettingId>& changed, SettingId id) { return int(changed.count(id)); }

}  // namespace

class SettingsReloadTest : public QObject {
  Q_OBJECT

 private slots:
  void storedValuesReloadWithTheCorrectionsOfLoading_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("storedAfter");  // invalid: the key is absent

    // Equal to the current value: the capture group writes nothing, the next launch loads 320 again.
    QTest::newRow("overlay width below the range") << "RecordingOverlayWidth" << QVariant(250.0) << QVariant(320.0)
                                                   << QVariant(250.0);
    QTest::newRow("overlay width in range") << "RecordingOverlayWidth" << QVariant(300.0) << QVariant(300.0)
                                            << QVariant(300.0);
    QTest::newRow("overlay width above the range") << "RecordingOverlayWidth" << QVariant(600.0) << QVariant(480.0)
                                                   << QVariant(480.0);
    QTest::newRow("overlay height above the range") << "RecordingOverlayHeight" << QVariant(500.0) << QVariant(360.0)
                                                    << QVariant(360.0);
    QTest::newRow("reading rate above the range") << "ScreenReaderRateMultiplier" << QVariant(3.0) << QVariant(2.0)
                                                  << QVariant(2.0);
    QTest::newRow("reading rate below the range") << "ScreenReaderRateMultiplier" << QVariant(0.1) << QVariant(0.5)
                                                  << QVariant(0.5);
    QTest::newRow("toolkit opacity below the range") << "FloatingToolkitOpacity" << QVariant(0.1) << QVariant(0.25)
                                                     << QVariant(0.25);
    QTest::newRow("unknown browser theme") << "WebCaptureBrowserThemeID" << QVariant("midnight")
                                           << QVariant("coralReef") << QVariant("coralReef");
    QTest::newRow("unknown recording format") << "RecordingFormat" << QVariant("bogus") << QVariant("mov_h264")
                                              << QVariant("mov_h264");
    QTest::newRow("audio-only source reads as microphone")
        << "Quillora.AppCore.AudioOnly.SourceSelection" << QVariant("both") << QVariant("microphone")
        << QVariant("microphone");
    QTest::newRow("a Boolean stored as text takes the default")
        << "ShowMenuTooltips" << QVariant("yes") << QVariant(true) << QVariant(true);
    QTest::newRow("boolean control style") << "QuilloraBooleanControlStyle" << QVariant("onOffCircles")
                                           << QVariant("onOffCircles") << QVariant("onOffCircles");
    QTest::newRow("imported camera setting") << "CameraOpacity" << QVariant(0.4) << QVariant(0.4) << QVariant(0.4);
  }

  void storedValuesReloadWithTheCorrectionsOfLoading() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, storedAfter);
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    const SettingId id = *AppSettings::settingNamed(key);

    f.defaults->set(key, stored);
    settings->reloadFromUserDefaults({key});

    QCOMPARE(settings->value(id), expected);
    QCOMPARE(f.stored(key), storedAfter);
  }

  void legacyKeysAreMigratedAsAtLaunch() {
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    settings->setUseWhiteMenuIcons(true);
    f.defaults->set(QStringLiteral("ColorblindModeEnabled"), true);
    f.defaults->remove(QStringLiteral("ShowInformationNotes"));
    f.defaults->set(QStringLiteral("ShowRecordingNotes"), false);

    settings->reloadFromUserDefaults();

    QVERIFY(settings->redGreenColorblindModeEnabled());
    QVERIFY(!settings->useWhiteMenuIcons());
    QCOMPARE(f.stored(QStringLiteral("UseWhiteMenuIcons")), QVariant(false));
    QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("ColorblindModeEnabled")));
    QCOMPARE(f.stored(QStringLiteral("RedGreenColorblindModeEnabled")), QVariant(true));
    QVERIFY(!settings->showInformationNotes());
    QCOMPARE(f.stored(QStringLiteral("ShowInformationNotes")), QVariant(false));
    for (const char* legacy : {"ShowScreenshotNotes", "ShowRecordingNotes", "ShowHotkeyNotes"})
      QVERIFY2(!f.defaults->hasStoredValue(QString::fromLatin1(legacy)), legacy);
  }

  void captureGroupFollowsTheReloadedEngine() {
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    QCOMPARE(settings->recordingEngine(), QStringLiteral("sc"));
    f.defaults->set(QStringLiteral("RecordingEngine"), QStringLiteral("appcore"));
    f.defaults->set(QStringLiteral("AppCoreAudioCaptureEnabled"), false);
    f.defaults->remove(QStringLiteral("RecordMicrophone"));

    settings->reloadFromUserDefaults();

    QCOMPARE(settings->recordingEngine(), QStringLiteral("appcore"));
    QVERIFY(settings->appCoreAudioCaptureEnabled());
    QVERIFY(settings->recordMicrophone());  // its default does not follow the engine
    // The folders are re-opened from the stored bookmarks, last, once the target is in place.
    const QString reopened = QStringLiteral("reloadBookmarks:") + settings->recordingTarget();
    QCOMPARE(collaborators.calls.mid(collaborators.calls.size() - 2), QStringList({reopened, reopened}));
    QCOMPARE(collaborators.calls.count(reopened), 2);
  }

  void onlyChangedCaptureValuesRunTheirChangeHandling() {
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    settings->isApplyingPreset = false;
    QList<SettingId> changed;
    int willChange = 0;
    QObject::connect(settings.get(), &AppSettings::settingChanged, [&changed](SettingId id) { changed.append(id); });
    QObject::connect(settings.get(), &AppSettings::objectWillChange, [&willChange] { ++willChange; });

    settings->reloadFromUserDefaults();

    // Interface group: assigned and announced even though nothing changed.
    QCOMPARE(changesOf(changed, SettingId::showMenuTooltips), 1);
    QVERIFY(f.posted.contains(QStringLiteral("AppSettingsChanged")));
    // Capture group: an equal value runs nothing.
    QCOMPARE(changesOf(changed, SettingId::showOverlaySizeControls), 0);
    QCOMPARE(changesOf(changed, SettingId::recordingOverlayWidth), 0);
    QVERIFY(!f.posted.contains(QStringLiteral("RecordingOverlaySizeChanged")));
    // Outside the fixed steps and groups, nothing the import did not write.
    QCOMPARE(changesOf(changed, SettingId::cameraOpacity), 0);
    QVERIFY(willChange > 0);
    QVERIFY(!settings->isApplyingPreset);

    f.defaults->set(QStringLiteral("ShowOverlaySizeControls"), true);
    changed.clear();
    settings->isApplyingPreset = true;
    settings->reloadFromUserDefaults();
    QCOMPARE(changesOf(changed, SettingId::showOverlaySizeControls), 1);
    QVERIFY(settings->isApplyingPreset);
  }

  void importedPresetSelectionSurvivesTheReload() {
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    f.defaults->set(QStringLiteral("LastMobilityCorePresetID"), QStringLiteral("preset-1"));
    f.defaults->set(QStringLiteral("MobilityCoreRecordingQuality"), QStringLiteral("High"));
    f.defaults->set(QStringLiteral("ShowCursorInRecording"), false);

    settings->reloadFromUserDefaults();

    QCOMPARE(settings->mobilityCoreRecordingQuality(), QStringLiteral("High"));
    QVERIFY(!settings->showCursorInRecording());
    QCOMPARE(settings->lastMobilityCorePresetID(), std::optional<QString>(QStringLiteral("preset-1")));
    QCOMPARE(f.stored(QStringLiteral("LastMobilityCorePresetID")), QVariant(QStringLiteral("preset-1")));
  }

  void settingsOutsideTheGroupsFollowOnlyImportedKeys() {
    ReloadCollaborators collaborators;
    SettingsFixture f;
    auto settings = createQuiet(f);
    const double before = settings->cameraCornerRadius();
    f.defaults->set(QStringLiteral("CameraCornerRadius"), 30.0);

    settings->reloadFromUserDefaults();
    QCOMPARE(settings->cameraCornerRadius(), before);

    f.defaults->set(QStringLiteral("CameraEnabled"), true);
    settings->reloadFromUserDefaults({QStringLiteral("CameraCornerRadius"), QStringLiteral("CameraEnabled")});
    QCOMPARE(settings->cameraCornerRadius(), 30.0);
    // A running camera is not switched by a file.
    QVERIFY(!settings->cameraEnabled());
  }

  // While a recording starts or runs, an import leaves the cameras as they are (in memory and in
  // the store), says why as the camera cards do, and takes the rest; once the recording has ended
  // the same import chooses them.
  void cameraChoicesWaitWhileARecordingStartsOrRuns_data() {
    QTest::addColumn<bool>("running");
    QTest::newRow("starting") << false;
    QTest::newRow("running") << true;
  }
  void cameraChoicesWaitWhileARecordingStartsOrRuns() {
    QFETCH(bool, running);
    ReloadCollaborators collaborators;
    FakeRecordingActivity activity;
    RecordingAlertPresenter alerts;
    SettingsFixture f;
    const QVariantMap before{{"CameraCoreCameraID", "synthetic:A"}, {"SelectedCameraDeviceID", "synthetic:A"},
                             {"AppCoreCameraDeviceID", "synthetic:A"}};
    for (auto it = before.cbegin(); it != before.cend(); ++it) f.defaults->set(it.key(), it.value());
    auto settings = createQuiet(f);
    const QVariantMap imported{{"CameraCoreCameraID", "synthetic:B"}, {"SelectedCameraDeviceID", "synthetic:B"},
                               {"AppCoreCameraDeviceID", "synthetic:B"}, {"CameraCoreSecondaryCameraID", "synthetic:C"},
                               {"CameraCornerRadius", 30.0}};
    const auto importNow = [&] {
      for (auto it = imported.cbegin(); it != imported.cend(); ++it) f.defaults->set(it.key(), it.value());
      settings->reloadFromUserDefaults(imported.keys());
    };
    (running ? activity.recording : activity.startPending) = true;
    importNow();
    QCOMPARE(settings->cameraCoreCameraID(), std::optional<QString>("synthetic:A"));
    QCOMPARE(settings->cameraCoreSecondaryCameraID(), std::nullopt);
    QCOMPARE(settings->selectedCameraDeviceID(), QString("synthetic:A"));
    QCOMPARE(settings->appCoreCameraDeviceID(), QString("synthetic:A"));
    for (auto it = before.cbegin(); it != before.cend(); ++it) QCOMPARE(f.stored(it.key()), it.value());
    QVERIFY(!f.defaults->hasStoredValue("CameraCoreSecondaryCameraID"));
    QCOMPARE(settings->cameraCornerRadius(), 30.0);
    QCOMPARE(alerts.titles(), QStringList{"Cannot Change Camera"});

    activity.recording = activity.startPending = false;
    importNow();
    QCOMPARE(settings->cameraCoreCameraID(), std::optional<QString>("synthetic:B"));
    QCOMPARE(settings->cameraCoreSecondaryCameraID(), std::optional<QString>("synthetic:C"));
    QCOMPARE(settings->appCoreCameraDeviceID(), QString("synthetic:B"));
    QCOMPARE(f.stored("SelectedCameraDeviceID"), QVariant("synthetic:B"));
    QCOMPARE(alerts.titles().size(), 1);
  }

  // An import during a recording is refused its target like any other door (a region would hide
  // the running recording's control bar and switch its camera off), also when it brings a display
  // mode that no longer offers the target in use: that one is corrected to a display. The store
  // keeps the target in use.
  void anImportDuringARecordingKeepsItsTarget_data() {
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QString>("kept");
    QTest::newRow("same display mode") << "multi" << "current";
    QTest::newRow("display mode without the target") << "single" << "main";
  }
  void anImportDuringARecordingKeepsItsTarget() {
    QFETCH(QString, displayMode);
    QFETCH(QString, kept);
    ReloadCollaborators collaborators;
    FakeRecordingActivity activity;
    RecordingAlertPresenter alerts;
    SettingsFixture f;
    for (const auto& [key, value] : std::initializer_list<std::pair<QString, QVariant>>{
             {"RecordingEngine", "sc"}, {"DisplayMode", "multi"}, {"RecordingTarget", "current"}, {"CameraEnabled", true}})
      f.defaults->set(key, value);
    auto settings = createQuiet(f);
    QCOMPARE(settings->recordingTarget(), QString("current"));
    QVERIFY(settings->cameraEnabled());
    activity.recording = true;
    const QVariantMap imported{{"DisplayMode", displayMode}, {"RecordingTarget", "region"}};
    for (auto it = imported.cbegin(); it != imported.cend(); ++it) f.defaults->set(it.key(), it.value());
    settings->reloadFromUserDefaults(imported.keys());
    f.scheduler.runPending();
    QCOMPARE(settings->displayMode(), displayMode);
    QCOMPARE(settings->recordingTarget(), kept);
    QCOMPARE(f.stored("RecordingTarget"), QVariant(kept));
    QVERIFY(settings->cameraEnabled());
    QCOMPARE(alerts.titles(), QStringList{"Cannot Change Recording Target"});
  }

  void groupsHoldTheirSettingsOnce() {
    QCOMPARE(interfacePreferenceSettings().size(), 38);
    QCOMPARE(capturePreferenceSettings().size(), 29);
    QSet<SettingId> all(interfacePreferenceSettings().cbegin(), interfacePreferenceSettings().cend());
    for (SettingId id : capturePreferenceSettings()) all.insert(id);
    QCOMPARE(all.size(), 38 + 29);
  }
};

QUILLORA_TEST_MAIN(SettingsReloadTest)
#include "test_settings_reload.moc"
