// The write sequence, normalising hooks, folder paths, preset rule, web networking clean-ups and
// loading of the capture, web and recording keys.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "settings/store/hotkey_registration_control.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_card_windows.h"
#include "settings/store/standalone_web_windows.h"
#include "settings/store/web_capture_browser_services.h"
#include "settings/store/web_recording_services.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// Records, in one list, every call the web clean-ups make into other subsystems.
struct WebServicesDouble final : WebCaptureBrowserServices,
                                 StandaloneWebWindows,
                                 WebRecordingServices,
                                 SettingsCardWindows,
                                 HotkeyRegistrationControl {
  QStringList calls;
  WebServicesDouble() {
    WebCaptureBrowserServices::install(this);
    StandaloneWebWindows::install(this);
    WebRecordingServices::install(this);
    SettingsCardWindows::install(this);
    HotkeyRegistrationControl::install(this);
  }
  ~WebServicesDouble() override {
    WebCaptureBrowserServices::install(nullptr);
    StandaloneWebWindows::install(nullptr);
    WebRecordingServices::install(nullptr);
    SettingsCardWindows::install(nullptr);
    HotkeyRegistrationControl::install(nullptr);
  }
  void closeAllWindows() override { calls << QStringLiteral("closeAllWindows"); }
  void clearSavedSession() override { calls << QStringLiteral("clearSavedSession"); }
  bool isKnownThemeID(const QString& id) const override { return id == QLatin1String("midnight"); }
  void closeAllWebCaptureWindows() override { calls << QStringLiteral("standalone.closeAllWebCaptureWindows"); }
  void closeAllWebRecordingWindows() override { calls << QStringLiteral("standalone.closeAllWebRecordingWindows"); }
  void stopRunningWebTargetRecording() override { calls << QStringLiteral("stopRunningWebTargetRecording"); }
  void closeUndockedCardWindow(const QString& id) override { calls << QStringLiteral("undocked:") + id; }
  void closePoppedOutCardWindow(const QString& id) override { calls << QStringLiteral("poppedOut:") + id; }
  void refreshWebCaptureHotkey() override { calls << QStringLiteral("refreshWebCaptureHotkey"); }
};

struct BookmarkDouble final : RecordingOutputDirectoryAccess {
  QStringList calls;
  BookmarkDouble() { install(this); }
  ~BookmarkDouble() override { install(nullptr); }
  void clearBookmark() override { calls << QStringLiteral("clearBookmark"); }
  void clearPreferredDefaultBookmark() override { calls << QStringLiteral("clearPreferredDefaultBookmark"); }
  void reloadBookmarks(UserDefaults&) override { calls << QStringLiteral("reloadBookmarks"); }
};

}  // namespace

class AppSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void everySettingHasItsOwnKeyAndName() {
    QSet<QString> keys;
    for (int i = 0; i < int(SettingId::count); ++i) {
      const auto id = SettingId(i);
      QVERIFY2(!keys.contains(AppSettings::keyOf(id)), qPrintable(AppSettings::keyOf(id)));
      keys.insert(AppSettings::keyOf(id));
      QCOMPARE(AppSettings::settingNamed(AppSettings::nameOf(id)), std::optional<SettingId>(id));
      QCOMPARE(AppSettings::settingNamed(AppSettings::keyOf(id)), std::optional<SettingId>(id));
    }
  }

  // A normaliser that does not settle would make its hook write again without end.
  void everyNormaliserSettlesInOneStep() {
    const QVariantList samples{QString(), QString(" jpg "), QString("bogus"), QString("perAppAudio"), 0.0, -1e12,
                               1e12, std::nan(""), std::numeric_limits<double>::infinity(), true};
    const auto& table = settingDescriptors();
    for (int i = 0; i < int(SettingId::count); ++i) {
      const SettingDescriptor& d = table[SettingId(i)];
      if (!d.normalizer) continue;
      for (const QVariant& sample : samples) {
        bool ok = false;
        const QVariant input = coerceSettingValue(d.kind, sample, &ok);
        if (!ok) continue;
        const QVariant once = d.normalizer(input);
        QVERIFY2(d.normalizer(once) == once, qPrintable(d.name + " " + sample.toString()));
      }
    }
  }

  void writingTheSameValueWritesAndPostsAgain() {
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    settings->setAllowScreenshotsDuringRecording(true);
    settings->setAllowScreenshotsDuringRecording(true);
    QCOMPARE(f.posted, QStringList({"AppSettingsChanged", "AppSettingsChanged"}));
    QCOMPARE(f.writtenKeys, QStringList({"AllowScreenshotsDuringRecording", "AllowScreenshotsDuringRecording"}));
    QCOMPARE(f.stored("AllowScreenshotsDuringRecording"), QVariant(true));
  }

  // An older theme name written over the theme it stands for changes nothing; written over
  // another theme, the hooks see the theme that was really there before.
  void normalisedWritesCompareAndReportTheKeptValue() {
    SettingsFixture f;
    auto settings = f.create();
    settings->setUiTheme(QStringLiteral("folio"));
    f.clearPosted();
    QList<QVariant> willChange;
    connect(settings.get(), &AppSettings::settingWillChange, [&](SettingId id, const QVariant& v) {
      if (id == SettingId::uiTheme) willChange << v;
    });
    settings->setUiTheme(QStringLiteral("aurora"));  // the older name of "folio"
    QVERIFY(!f.posted.contains(QStringLiteral("QuilloraUIThemeChanged")));
    QCOMPARE(settings->uiTheme(), QStringLiteral("folio"));
    QCOMPARE(willChange, QList<QVariant>{QStringLiteral("folio")});

    settings->setUiTheme(QStringLiteral("essential"));
    f.clearPosted();
    settings->setUiTheme(QStringLiteral("aurora"));  // leaving Essential restores the accents
    QCOMPARE(settings->uiTheme(), QStringLiteral("folio"));
    QCOMPARE(f.posted.count(QStringLiteral("QuilloraUIThemeChanged")), 1);
    QCOMPARE(f.stored("QuilloraUITheme"), QVariant(QStringLiteral("folio")));

    // An unknown tab-bar style over the style it falls back to announces no change either.
    f.clearPosted();
    settings->setSettingsWindowTabBarStyle(QStringLiteral("bogus"));
    QCOMPARE(settings->settingsWindowTabBarStyle(), QStringLiteral("standard"));
    QVERIFY(!f.posted.contains(QStringLiteral("QuilloraSettingsWindowTabBarStyleWillChange")));
    QVERIFY(!f.posted.contains(QStringLiteral("QuilloraSettingsWindowTabBarStyleChanged")));
  }

  // Every enumerated setting takes each of its cases through the typed setter, keeps the case
  // name as its text, and reads unknown text as its first case.
  void enumeratedSettingsRoundTripTheirCases() {
    SettingsFixture f;
    auto settings = f.create();
    auto check = [&](auto firstCase, auto write, auto readCase, auto readText, const char* name) {
      using Enumeration = decltype(firstCase);
      const QStringList names = SettingEnum<Enumeration>::caseNames();
      QVERIFY2(!names.isEmpty(), name);
      for (int i = names.size() - 1; i >= 0; --i) {
        write(Enumeration(i));
        if ((*settings.*readText)() != names.at(i)) continue;  // a rule of the setting put it right
        QCOMPARE((*settings.*readCase)(), Enumeration(i));
      }
      QCOMPARE(caseNamedOrFirst<Enumeration>(QStringLiteral("no such case")), Enumeration{});
    };
#define QUILLORA_CHECK_ENUM_SETTING(name, Name, Enumeration)                                                   \
    check(Enumeration{}, [&](Enumeration v) { settings->set##Name(v); }, &AppSettings::name##Case, &AppSettings::name, \
          #name);
    QUILLORA_ENUM_SETTINGS(QUILLORA_CHECK_ENUM_SETTING)
#undef QUILLORA_CHECK_ENUM_SETTING
    settings->setUiTheme(QuilloraUITheme::terrace);
    QCOMPARE(settings->uiTheme(), QStringLiteral("terrace"));
    QCOMPARE(f.stored("QuilloraUITheme"), QVariant(QStringLiteral("terrace")));
    settings->setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    QCOMPARE(settings->cameraCoreCaptureModeCase(), CameraCoreCaptureMode::multi);
    QCOMPARE(f.stored("CameraCoreCaptureMode"), QVariant(QStringLiteral("multi")));
  }

  void writeOrderIsWillChangeStoreHookChanged() {
    SettingsFixture f;
    auto settings = f.create();
    QStringList events;
    connect(settings.get(), &AppSettings::objectWillChange, [&] { events << "will"; });
    connect(settings.get(), &AppSettings::settingWillChange, [&](SettingId, const QVariant& v) {
      events << "value:" + v.toString() + " held:" + settings->recordingQuality();
    });
    connect(settings.get(), &AppSettings::settingChanged, [&](SettingId) {
      events << "changed key:" + f.stored("RecordingQuality").toString();
    });
    settings->setRecordingQuality("High");
    QCOMPARE(events, QStringList({"will", "value:High held:Medium", "changed key:High"}));
  }

  void overlaySizeIsClampedWithOneWriteAndOneNotice_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("expected");
    QTest::newRow("width above") << "RecordingOverlayWidth" << 1000.0 << 480.0;
    QTest::newRow("width below") << "RecordingOverlayWidth" << 10.0 << 280.0;
    QTest::newRow("width inside") << "RecordingOverlayWidth" << 300.5 << 300.5;
    QTest::newRow("width not a number") << "RecordingOverlayWidth" << std::nan("") << 320.0;
    QTest::newRow("width infinite") << "RecordingOverlayWidth" << std::numeric_limits<double>::infinity() << 480.0;
    QTest::newRow("height above") << "RecordingOverlayHeight" << 361.0 << 360.0;
    QTest::newRow("height not a number") << "RecordingOverlayHeight" << std::nan("") << 220.0;
  }
  void overlaySizeIsClampedWithOneWriteAndOneNotice() {
    QFETCH(QString, setting);
    QFETCH(double, written);
    QFETCH(double, expected);
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    QSignalSpy willChange(settings.get(), &AppSettings::objectWillChange);
    const SettingId id = *AppSettings::settingNamed(setting);
    QVERIFY(settings->setValue(id, written));
    QCOMPARE(settings->value(id).toDouble(), expected);
    QCOMPARE(f.stored(setting).toDouble(), expected);
    QCOMPARE(f.writtenKeys, QStringList{setting});
    QCOMPARE(f.posted, QStringList{"RecordingOverlaySizeChanged"});
    QCOMPARE(willChange.count(), written == expected ? 1 : 2);
  }

  void screenshotFormatIsNormalisedWithOneWrite_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank-padded jpg") << " jpg \n" << "JPEG";
    QTest::newRow("jpeg xl") << "jpeg xl" << "WEBP";
    QTest::newRow("bmp") << "bmp" << "PNG";
    QTest::newRow("heif") << "heif" << "HEIC";
    QTest::newRow("empty") << "" << "PNG";
    QTest::newRow("already normal") << "TIFF" << "TIFF";
  }
  void screenshotFormatIsNormalisedWithOneWrite() {
    QFETCH(QString, written);
    QFETCH(QString, expected);
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    settings->setScreenshotFormat(written);
    QCOMPARE(settings->screenshotFormat(), expected);
    QCOMPARE(f.stored("ScreenshotFormat").toString(), expected);
    QCOMPARE(f.writtenKeys, QStringList{"ScreenshotFormat"});
    QVERIFY(f.posted.isEmpty());
  }

  void recordingFormatOutsideTheListBecomesMovH264() {
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    settings->setRecordingFormat("MP4_H264");  // the comparison is case-sensitive
    QCOMPARE(settings->recordingFormat(), QString("mov_h264"));
    QCOMPARE(f.stored("RecordingFormat").toString(), QString("mov_h264"));
    QCOMPARE(f.writtenKeys, QStringList{"RecordingFormat"});
    settings->setRecordingFormat("mp4_h265");
    QCOMPARE(f.stored("RecordingFormat").toString(), QString("mp4_h265"));
  }

  void clearingAFolderPathRemovesTheKeyAndTheGrant() {
    SettingsFixture f;
    BookmarkDouble bookmarks;
    auto settings = f.create();
    settings->setRecordingOutputDirectoryPath(QString("/home/u/Videos"));
    QCOMPARE(f.stored("RecordingOutputDirectoryPath").toString(), QString("/home/u/Videos"));
    QVERIFY(bookmarks.calls.isEmpty());
    f.clearPosted();
    settings->setRecordingOutputDirectoryPath(QString(""));
    QVERIFY(!f.defaults->hasStoredValue("RecordingOutputDirectoryPath"));
    QCOMPARE(bookmarks.calls, QStringList{"clearBookmark"});
    QCOMPARE(f.posted, QStringList{"RecordingConfigChanged"});
    settings->setRecordingPreferredDefaultOutputDirectoryPath(std::nullopt);
    QCOMPARE(bookmarks.calls, QStringList({"clearBookmark", "clearPreferredDefaultBookmark"}));
  }

  void withoutTheFolderComponentTheGrantKeysAreClearedHere() {
    SettingsFixture f;
    f.defaults->set("WebCaptureOutputDirectoryBookmark", QByteArray("grant"));
    f.defaults->set("WebCaptureOutputDirectoryRePickNoticeShown", true);
    auto settings = f.create();
    settings->setWebCaptureOutputDirectoryPath(QString());
    QVERIFY(!f.defaults->hasStoredValue("WebCaptureOutputDirectoryBookmark"));
    QCOMPARE(f.stored("WebCaptureOutputDirectoryRePickNoticeShown"), QVariant(false));
  }

  void emptyStoredFolderPathLoadsAsAbsent() {
    SettingsFixture f;
    f.defaults->set("RecordingOutputDirectoryPath", QString(""));
    f.defaults->set("WebCaptureOutputDirectoryPath", QString("/srv/web"));
    auto settings = f.create();
    QCOMPARE(settings->recordingOutputDirectoryPath(), std::nullopt);
    QCOMPARE(settings->webCaptureOutputDirectoryPath(), std::optional<QString>("/srv/web"));
  }

  void absentPresetIdentifierRemovesItsKeyAndPostsNothing() {
    SettingsFixture f;
    f.defaults->set("LastMobilityCorePresetID", QString("p1"));
    auto settings = f.create();
    f.clearPosted();
    settings->setLastMobilityCorePresetID(std::nullopt);
    QVERIFY(!f.defaults->hasStoredValue("LastMobilityCorePresetID"));
    QVERIFY(f.posted.isEmpty());
  }

  void presetRuleForgetsTheLastAppliedPreset_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("applyingPreset");
    QTest::addColumn<bool>("mobilityKept");
    QTest::addColumn<bool>("appKept");
    QTest::newRow("MC quality") << "sc" << "mobilityCoreRecordingQuality" << QVariant("High") << false << false << true;
    QTest::newRow("MC quality while applying") << "sc" << "mobilityCoreRecordingQuality" << QVariant("High") << true << true << true;
    QTest::newRow("AC quality, engine sc") << "sc" << "appCoreRecordingQuality" << QVariant("High") << false << true << false;
    QTest::newRow("microphone, sc") << "sc" << "recordMicrophone" << QVariant(false) << false << false << true;
    QTest::newRow("microphone, appcore") << "appcore" << "recordMicrophone" << QVariant(false) << false << true << true;
    QTest::newRow("cursor, appcore") << "appcore" << "showCursorInRecording" << QVariant(false) << false << true << false;
    QTest::newRow("cursor, cameracore") << "cameracore" << "showCursorInRecording" << QVariant(false) << false << true << true;
    QTest::newRow("display mode, sc") << "sc" << "displayMode" << QVariant("multi") << false << false << true;
    QTest::newRow("AC microphone, appcore") << "appcore" << "appCoreMicrophoneEnabled" << QVariant(true) << false << true << false;
    QTest::newRow("AC microphone, sc") << "sc" << "appCoreMicrophoneEnabled" << QVariant(true) << false << true << true;
    QTest::newRow("target, sc") << "sc" << "recordingTarget" << QVariant("region") << false << false << true;
  }
  void presetRuleForgetsTheLastAppliedPreset() {
    QFETCH(QString, engine);
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(bool, applyingPreset);
    QFETCH(bool, mobilityKept);
    QFETCH(bool, appKept);
    SettingsFixture f;
    f.defaults->set("RecordingEngine", engine);
    f.defaults->set("LastMobilityCorePresetID", QString("mc-preset"));
    f.defaults->set("LastAppCorePresetID", QString("ac-preset"));
    // A target the engine allows, so that the correction after loading writes nothing.
    f.defaults->set("LastMobilityCoreRecordingTarget", QString("main"));
    auto settings = f.create();
    QVERIFY(settings->lastMobilityCorePresetID() && settings->lastAppCorePresetID());
    settings->isApplyingPreset = applyingPreset;
    QVERIFY(settings->setValue(*AppSettings::settingNamed(setting), value));
    QCOMPARE(settings->lastMobilityCorePresetID().has_value(), mobilityKept);
    QCOMPARE(settings->lastAppCorePresetID().has_value(), appKept);
    QCOMPARE(f.defaults->hasStoredValue("LastMobilityCorePresetID"), mobilityKept);
    QCOMPARE(f.defaults->hasStoredValue("LastAppCorePresetID"), appKept);
  }

  void turningWebCaptureOffClosesItsWindowsThenRefreshesTheHotKey() {
    SettingsFixture f;
    WebServicesDouble services;
    auto settings = f.create();
    f.clearPosted();
    settings->setWebCaptureNetworkEnabled(false);
    // The clean-ups run after the write has returned, on the main queue.
    QCOMPARE(f.posted, QStringList{"AppSettingsChanged"});
    QVERIFY(services.calls.isEmpty());
    f.scheduler.runPending();
    QCOMPARE(services.calls, QStringList({"closeAllWindows", "standalone.closeAllWebCaptureWindows", "clearSavedSession",
                                          "undocked:webCaptureSettings", "poppedOut:webCaptureSettings",
                                          "refreshWebCaptureHotkey"}));
    services.calls.clear();
    settings->setWebCaptureNetworkEnabled(true);
    f.scheduler.runPending();
    QCOMPARE(services.calls, QStringList{"refreshWebCaptureHotkey"});
  }

  void turningWebRecordingOffCleansUpAndMovesTheTargetOffTheWeb() {
    SettingsFixture f;
    f.defaults->set("WebRecordingNetworkEnabled", true);
    f.defaults->set("RecordingTarget", QString("webRecording"));
    f.defaults->set("LastMobilityCoreRecordingTarget", QString("webRecording"));
    WebServicesDouble services;
    auto settings = f.create();
    QCOMPARE(settings->recordingTarget(), QString("webRecording"));
    f.clearPosted();
    settings->setWebRecordingNetworkEnabled(false);
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QCOMPARE(f.posted, QStringList({"RecordingConfigChanged", "AppSettingsChanged", "RecordingConfigChanged"}));
    f.scheduler.runPending();
    QCOMPARE(services.calls, QStringList({"closeAllWindows", "standalone.closeAllWebRecordingWindows",
                                          "clearSavedSession", "stopRunningWebTargetRecording"}));
    // Turning it on leaves a valid target alone and still posts both notices.
    f.clearPosted();
    settings->setWebRecordingNetworkEnabled(true);
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QCOMPARE(f.posted, QStringList({"AppSettingsChanged", "RecordingConfigChanged"}));
  }

  void loadFallsBackPerKeyAndKeepsEverythingElse() {
    SettingsFixture f;
    f.defaults->set("RecordingOverlayWidth", QString("wide"));  // wrong type
    f.defaults->set("AllowScreenshotsDuringRecording", QString("no"));  // wrong type
    f.defaults->set("RecordingQuality", 5);  // wrong type
    f.defaults->set("RecordingOverlayHeight", 300.0);
    f.defaults->set("WebCaptureRestoreLastSession", true);
    f.defaults->set("RecordingFormat", QString("mp4_h265"));
    auto settings = f.create();
    QCOMPARE(settings->recordingOverlayWidth(), 320.0);
    QCOMPARE(settings->allowScreenshotsDuringRecording(), true);
    QCOMPARE(settings->recordingQuality(), QString("Medium"));
    QCOMPARE(settings->mobilityCoreRecordingQuality(), QString("Medium"));
    QCOMPARE(settings->recordingOverlayHeight(), 300.0);
    QCOMPARE(settings->webCaptureRestoreLastSession(), true);
    QCOMPARE(settings->recordingFormat(), QString("mp4_h265"));
    // The damaged values stay in the store until the settings are next written.
    QCOMPARE(f.stored("RecordingOverlayWidth"), QVariant(QString("wide")));
  }

  void loadRulesOfSingleKeys_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("width below range gives default") << QVariantMap{{"RecordingOverlayWidth", 250.0}} << "recordingOverlayWidth" << QVariant(320.0);
    QTest::newRow("width above range is limited") << QVariantMap{{"RecordingOverlayWidth", 600.0}} << "recordingOverlayWidth" << QVariant(480.0);
    QTest::newRow("height below range gives default") << QVariantMap{{"RecordingOverlayHeight", 100}} << "recordingOverlayHeight" << QVariant(220.0);
    QTest::newRow("quality names follow the shared one") << QVariantMap{{"RecordingQuality", "High"}} << "appCoreRecordingQuality" << QVariant("High");
    // The screen engine's microphone is on by default whichever engine the application starts with.
    QTest::newRow("microphone on for sc") << QVariantMap{} << "recordMicrophone" << QVariant(true);
    QTest::newRow("microphone on, started with appcore") << QVariantMap{{"RecordingEngine", "appcore"}} << "recordMicrophone" << QVariant(true);
    QTest::newRow("microphone on, started with cameracore") << QVariantMap{{"RecordingEngine", "cameracore"}} << "recordMicrophone" << QVariant(true);
    QTest::newRow("legacy reveal key") << QVariantMap{{"AutoShowInFinder", false}} << "revealCaptureInFinder" << QVariant(false);
    QTest::newRow("open-folder implies reveal") << QVariantMap{{"RevealCaptureInFinder", false}, {"OpenCaptureSaveLocationOnSave", true}} << "revealCaptureInFinder" << QVariant(true);
    QTest::newRow("legacy sticky headers key") << QVariantMap{{"WebCaptureHideFloatingUI", false}} << "webCaptureHideStickyHeaders" << QVariant(false);
    QTest::newRow("retired screenshot format") << QVariantMap{{"ScreenshotFormat", "truv"}} << "screenshotFormat" << QVariant("PNG");
    QTest::newRow("screenshot alias") << QVariantMap{{"ScreenshotFormat", "jpg"}} << "screenshotFormat" << QVariant("JPEG");
    QTest::newRow("appcore forces audio capture on") << QVariantMap{{"RecordingEngine", "appcore"}, {"AppCoreAudioCaptureEnabled", false}} << "appCoreAudioCaptureEnabled" << QVariant(true);
    QTest::newRow("AppCore camera never read") << QVariantMap{{"AppCoreCameraEnabled", true}} << "appCoreCameraEnabled" << QVariant(false);
  }
  void loadRulesOfSingleKeys() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, setting);
    QFETCH(QVariant, expected);
    SettingsFixture f;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) f.defaults->set(it.key(), it.value());
    auto settings = f.create();
    QCOMPARE(settings->value(*AppSettings::settingNamed(setting)), expected);
  }

  void loadWritesBackCorrectedValues() {
    SettingsFixture f;
    f.defaults->set("RecordingFormat", QString("avi"));
    f.defaults->set("ScreenshotFormat", QString("bmp"));
    f.defaults->set("WebCaptureBrowserThemeID", QString(""));
    auto settings = f.create();
    QCOMPARE(f.stored("RecordingFormat").toString(), QString("mov_h264"));
    QCOMPARE(f.stored("ScreenshotFormat").toString(), QString("PNG"));
    QCOMPARE(f.stored("WebCaptureBrowserThemeID").toString(), QString("coralReef"));
  }

  void browserThemeUnknownToTheCatalogueBecomesTheDefault() {
    WebServicesDouble services;  // knows "midnight" only
    for (const auto& [stored, expected] : {std::pair<QString, QString>{"midnight", "midnight"}, {"retiredTheme", "coralReef"}}) {
      SettingsFixture f;
      f.defaults->set("WebCaptureBrowserThemeID", stored);
      auto settings = f.create();
      QCOMPARE(settings->webCaptureBrowserThemeID(), expected);
      QCOMPARE(f.stored("WebCaptureBrowserThemeID").toString(), expected);
    }
  }

  void setValueRefusesValuesOfAnotherKind() {
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    QVERIFY(!settings->setValue(SettingId::recordingOverlayWidth, QString("wide")));
    QVERIFY(!settings->setValue(SettingId::allowScreenshotsDuringRecording, QString("maybe")));
    QCOMPARE(settings->recordingOverlayWidth(), 320.0);
    QVERIFY(f.writtenKeys.isEmpty());
    QVERIFY(f.posted.isEmpty());
    QVERIFY(settings->setValue(SettingId::allowScreenshotsDuringRecording, QString("false")));
    QCOMPARE(settings->allowScreenshotsDuringRecording(), false);
  }

  void valuesSurviveARelaunch() {
    SettingsFixture f;
    {
      auto settings = f.create();
      settings->setRecordingOverlayHeight(300);
      settings->setRecordingQuality("Low");
      settings->setWebCaptureOutputDirectoryPath(QString("/data/web"));
      QVERIFY(f.defaults->synchronize());
    }
    f.defaults->reload();
    auto settings = f.create();
    QCOMPARE(settings->recordingOverlayHeight(), 300.0);
    QCOMPARE(settings->recordingQuality(), QString("Low"));
    QCOMPARE(settings->webCaptureOutputDirectoryPath(), std::optional<QString>("/data/web"));
  }
};

QUILLORA_TEST_MAIN(AppSettingsTest)
#include "test_app_settings.moc"
