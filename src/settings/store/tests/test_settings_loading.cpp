// Creating the settings object: one-time migrations, retired keys, legacy load rules, the first
// and the second launch, and a damaged defaults file.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/test_build_paths.h"
#include "settings/store/setting_lookup.h"
#include "settings/store/settings_migrations.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Arrays read back as lists of variants; a list of strings compares by its strings.
bool sameStored(const QVariant& stored, const QVariant& expected) {
  if (expected.typeId() == QMetaType::QStringList) return stored.isValid() && stored.toStringList() == expected.toStringList();
  return stored == expected;
}

void store(UserDefaults& defaults, const QVariantMap& values) {
  for (auto it = values.cbegin(); it != values.cend(); ++it) defaults.set(it.key(), it.value());
}

// Regenerate with QUILLORA_UPDATE_GOLDEN=1 after a key group is added or changed, and review the
// difference against the first-launch list of the loading rules.
QString goldenPath() {
  return testBuildPath(SETTINGS_STORE_TESTS_DIR "/fixtures/first_launch_keys.txt");
}

// Keys that every launch writes again with the same value.
const QStringList kForcedEveryLaunch{
    QStringLiteral("CameraMirrorEnabled"),         QStringLiteral("CameraCoreAudioEnabled"),
    QStringLiteral("CameraCoreMirrorEnabled"),     QStringLiteral("CameraCoreOverlayEnabled"),
    QStringLiteral("CameraCoreOverlayAutoOrient"), QStringLiteral("ToolkitMagnifierFollowCursorEnabled"),
    QStringLiteral("CameraCoreOverlayDocuments"),  QStringLiteral("ShowMediaCompressorInMenuBar"),
    QStringLiteral("ShowAudioConverterInMenuBar"), QStringLiteral("ShowMediaCompressorInFloatingToolkit"),
    QStringLiteral("ShowAudioConverterInFloatingToolkit")};

}  // namespace

class SettingsLoadingTest : public QObject {
  Q_OBJECT

 private slots:
  void oneTimeMigrations_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("expected");  // an invalid value: the key is absent
    const QString inAppFlag = QStringLiteral("InAppToolsMenuBarOffByDefaultMigrated_v1");

    QTest::newRow("studio shown in the menu bar when an older tool was")
        << QVariantMap{{QStringLiteral("ShowAudioConverterInMenuBar"), true}, {inAppFlag, true}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInMenuBar"), true},
                       {QStringLiteral("MediaStudioPlacementKeysMigrated_v1"), true}};
    QTest::newRow("studio off the toolkit only when both older tools were")
        << QVariantMap{{QStringLiteral("ShowMediaCompressorInFloatingToolkit"), false},
                       {QStringLiteral("ShowAudioConverterInFloatingToolkit"), false}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInFloatingToolkit"), false}};
    QTest::newRow("an older toolkit key that is not a Bool counts as shown")
        << QVariantMap{{QStringLiteral("ShowMediaCompressorInFloatingToolkit"), false},
                       {QStringLiteral("ShowAudioConverterInFloatingToolkit"), QStringLiteral("no")}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInFloatingToolkit"), true}};
    QTest::newRow("placement flag set: an existing choice is not derived again")
        << QVariantMap{{QStringLiteral("MediaStudioPlacementKeysMigrated_v1"), true}, {inAppFlag, true},
                       {QStringLiteral("ShowMediaStudioInFloatingToolkit"), false}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInMenuBar"), QVariant()},
                       {QStringLiteral("ShowMediaStudioInFloatingToolkit"), false}};
    QTest::newRow("extension-hosted shortcuts off hide every tool entry")
        << QVariantMap{{QStringLiteral("ShowExtensionHostedShortcutsAndControls"), false}}
        << QVariantMap{{QStringLiteral("ShowExtensionHostedShortcutsAndControls"), QVariant()},
                       {QStringLiteral("ShowVideoConverterInMenuBar"), false},
                       {QStringLiteral("ShowVideoConverterInFloatingToolkit"), false},
                       {QStringLiteral("ShowMediaStudioInFloatingToolkit"), false},
                       {QStringLiteral("ShowMagnifierInMenuBar"), false},
                       {QStringLiteral("ShowMagnifierInFloatingToolkit"), false},
                       {QStringLiteral("ShowScreenReaderInFloatingToolkit"), false}};
    QTest::newRow("extension-hosted shortcuts on: only that key goes")
        << QVariantMap{{QStringLiteral("ShowExtensionHostedShortcutsAndControls"), true},
                       {QStringLiteral("ShowMagnifierInMenuBar"), true}}
        << QVariantMap{{QStringLiteral("ShowExtensionHostedShortcutsAndControls"), QVariant()},
                       {QStringLiteral("ShowMagnifierInMenuBar"), true},
                       {QStringLiteral("ShowVideoConverterInMenuBar"), QVariant()}};
    QTest::newRow("in-app tools leave the menu bar once")
        << QVariantMap{{QStringLiteral("MediaStudioPlacementKeysMigrated_v1"), true},
                       {QStringLiteral("ShowMediaStudioInMenuBar"), true}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInMenuBar"), false}, {inAppFlag, true}};
    QTest::newRow("in-app tools flag set: the menu-bar choice stays")
        << QVariantMap{{QStringLiteral("MediaStudioPlacementKeysMigrated_v1"), true}, {inAppFlag, true},
                       {QStringLiteral("ShowMediaStudioInMenuBar"), true}}
        << QVariantMap{{QStringLiteral("ShowMediaStudioInMenuBar"), true}};
    QTest::newRow("retired web-capture keys removed once")
        << QVariantMap{{QStringLiteral("WebCaptureAdBlockerEnabled"), true},
                       {QStringLiteral("WebCaptureAutoCaptureAfterOpen"), true}}
        << QVariantMap{{QStringLiteral("WebCaptureAdBlockerEnabled"), QVariant()},
                       {QStringLiteral("WebCaptureAutoCaptureAfterOpen"), QVariant()},
                       {QStringLiteral("RetiredWebCaptureSettingsKeysRemoved_v1"), true}};
    QTest::newRow("web-capture flag set: a later key of that name stays")
        << QVariantMap{{QStringLiteral("RetiredWebCaptureSettingsKeysRemoved_v1"), true},
                       {QStringLiteral("WebCaptureAdBlockerEnabled"), true}}
        << QVariantMap{{QStringLiteral("WebCaptureAdBlockerEnabled"), true}};
  }

  void oneTimeMigrations() {
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);
    SettingsFixture f;
    store(*f.defaults, stored);
    auto settings = f.create();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
      QVERIFY2(f.stored(it.key()) == it.value(), qPrintable(it.key()));
  }

  void settingsWindowsManagerShownOnceWithItsNotice() {
    SettingsFixture f;
    auto first = f.create();
    QCOMPARE(f.stored(QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections")), QVariant(true));
    QCOMPARE(f.stored(QStringLiteral("ShowSettingsWindowsManagerDefaultOnMigrated")), QVariant(true));

    // The flag counts whatever its value: a later "off" is the user's and stays.
    f.defaults->set(QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections"), false);
    f.defaults->set(QStringLiteral("ShowSettingsWindowsManagerDefaultOnMigrated"), false);
    auto second = f.create();
    QCOMPARE(f.stored(QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections")), QVariant(false));
  }

  void retiredKeysGoAndEverythingElseStays() {
    SettingsFixture f;
    for (const QString& key : retiredSettingsKeys()) f.defaults->set(key, true);
    f.defaults->set(QStringLiteral("MobilityCoreCustomPresets"), QVariantList{QStringLiteral("x")});
    f.defaults->set(QStringLiteral("AppCoreCustomPresets"), QByteArray("x"));
    const QVariantMap users{{QStringLiteral("LastSettingsTabRawValue"), QStringLiteral("hotkeys")},
                            {QStringLiteral("CustomHotkeys"), QByteArray("{}")},
                            {QStringLiteral("SomeKeyOfAnotherComponent"), 42},
                            {QStringLiteral("ColorblindModeEnabled"), false}};
    store(*f.defaults, users);

    auto settings = f.create();
    for (const QString& key : retiredSettingsKeys()) QVERIFY2(!f.defaults->hasStoredValue(key), qPrintable(key));
    QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("MobilityCoreCustomPresets")));
    QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("AppCoreCustomPresets")));
    for (auto it = users.cbegin(); it != users.cend(); ++it) QCOMPARE(f.stored(it.key()), it.value());
  }

  void firstLaunchWritesTheGoldenKeySet() {
    SettingsFixture f;
    auto settings = f.create();
    QStringList keys = f.defaults->storedKeys();
    keys.sort();

    QFile golden(goldenPath());
    if (qEnvironmentVariableIsSet("QUILLORA_UPDATE_GOLDEN")) {
      QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
      golden.write((keys.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
      golden.close();
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath()));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(keys, expected);

    // The values the loading rules name for a first launch.
    const QVariantMap values{{QStringLiteral("MediaStudioPlacementKeysMigrated_v1"), true},
                             {QStringLiteral("InAppToolsMenuBarOffByDefaultMigrated_v1"), true},
                             {QStringLiteral("RetiredWebCaptureSettingsKeysRemoved_v1"), true},
                             {QStringLiteral("ShowSettingsWindowsManagerDefaultOnMigrated"), true},
                             {QStringLiteral("ShowMediaStudioInMenuBar"), false},
                             {QStringLiteral("ShowMediaCompressorInMenuBar"), false},
                             {QStringLiteral("ShowAudioConverterInMenuBar"), false},
                             {QStringLiteral("ShowMediaStudioInFloatingToolkit"), true},
                             {QStringLiteral("ShowMediaCompressorInFloatingToolkit"), true},
                             {QStringLiteral("ShowAudioConverterInFloatingToolkit"), true},
                             {QStringLiteral("RecordingFormat"), QStringLiteral("mov_h264")},
                             {QStringLiteral("WebCaptureBrowserThemeID"), QStringLiteral("coralReef")},
                             {QStringLiteral("ShowCameraCoreCard"), false},
                             {QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections"), true},
                             {QStringLiteral("ShowFloatingToolkit"), QVariant()}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
      QVERIFY2(f.stored(it.key()) == it.value(), qPrintable(it.key()));
  }

  void secondLaunchRewritesOnlyTheForcedValues() {
    SettingsFixture f;
    f.create();
    QVERIFY(f.defaults->synchronize());
    const QVariantMap afterFirst = f.defaults->dictionaryRepresentation();

    f.defaults->reload();
    f.clearPosted();
    auto second = f.create();
    for (const QString& key : f.writtenKeys) QVERIFY2(kForcedEveryLaunch.contains(key), qPrintable(key));
    QCOMPARE(f.defaults->dictionaryRepresentation(), afterFirst);
  }

  // Legacy keys of settings whose stored form changed; the key-level effects need the setting.
  void legacyKeysMigrate_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariant>("loaded");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("old colour-blind switch becomes the red-green mode")
        << "redGreenColorblindModeEnabled" << QVariantMap{{QStringLiteral("ColorblindModeEnabled"), true}}
        << QVariant(true)
        << QVariantMap{{QStringLiteral("ColorblindModeEnabled"), QVariant()},
                       {QStringLiteral("RedGreenColorblindModeEnabled"), true}}
        << QString();
    QTest::newRow("old colour-blind switch off: it stays and the new key decides")
        << "redGreenColorblindModeEnabled"
        << QVariantMap{{QStringLiteral("ColorblindModeEnabled"), false},
                       {QStringLiteral("RedGreenColorblindModeEnabled"), true}}
        << QVariant(true) << QVariantMap{{QStringLiteral("ColorblindModeEnabled"), false}} << QString();
    QTest::newRow("shared exclusion list taken over by MobilityCore")
        << "excludedAppsFromMobilityCoreRecording"
        << QVariantMap{{QStringLiteral("ExcludedAppsFromRecording"), QStringList{"org.a", "org.b"}}}
        << QVariant(QStringList{"org.a", "org.b"})
        << QVariantMap{{QStringLiteral("ExcludedAppsFromRecording"), QVariant()},
                       {QStringLiteral("ExcludedAppsFromMobilityCoreRecording"), QStringList{"org.a", "org.b"}}}
        << QStringLiteral("🔄 AppSettings: Migrated 2 apps from shared exclusion list to MobilityCore-specific list");
    QTest::newRow("empty shared exclusion list: no migration")
        << "excludedAppsFromMobilityCoreRecording"
        << QVariantMap{{QStringLiteral("ExcludedAppsFromRecording"), QStringList()},
                       {QStringLiteral("ExcludedAppsFromMobilityCoreRecording"), QStringList{"org.c"}}}
        << QVariant(QStringList{"org.c"}) << QVariantMap{{QStringLiteral("ExcludedAppsFromRecording"), QStringList()}}
        << QString();
    QTest::newRow("shared added-apps list taken over by MobilityCore")
        << "allAddedAppsForMobilityCoreRecording"
        << QVariantMap{{QStringLiteral("AllAddedAppsForRecording"), QStringList{"org.a"}}}
        << QVariant(QStringList{"org.a"})
        << QVariantMap{{QStringLiteral("AllAddedAppsForRecording"), QVariant()},
                       {QStringLiteral("AllAddedAppsForMobilityCoreRecording"), QStringList{"org.a"}}}
        << QStringLiteral("🔄 AppSettings: Migrated 1 apps from shared allAddedApps list to MobilityCore-specific list");
    QTest::newRow("window-capture list under its older name")
        << "allAddedApps" << QVariantMap{{QStringLiteral("ExcludedAppsFromWindowCapture"), QStringList{"org.w"}}}
        << QVariant(QStringList{"org.w"})
        << QVariantMap{{QStringLiteral("ExcludedAppsFromWindowCapture"), QStringList{"org.w"}},
                       {QStringLiteral("AllAddedApps"), QVariant()}}
        << QString();
    QTest::newRow("information notes derived once from the three older switches")
        << "showInformationNotes" << QVariantMap{{QStringLiteral("ShowRecordingNotes"), false}} << QVariant(false)
        << QVariantMap{{QStringLiteral("ShowInformationNotes"), false},
                       {QStringLiteral("ShowRecordingNotes"), QVariant()}}
        << QString();
    QTest::newRow("an existing installation keeps the floating toolkit")
        << "showFloatingToolkit" << QVariantMap{{QStringLiteral("FloatingToolkitOriginX"), 12.0}} << QVariant(true)
        << QVariantMap{{QStringLiteral("ShowFloatingToolkit"), true},
                       {QStringLiteral("FloatingToolkitOffByDefaultMigrated_v1"), true}}
        << QString();
    QTest::newRow("a stored toolkit choice wins over the signs of an installation")
        << "showFloatingToolkit"
        << QVariantMap{{QStringLiteral("FloatingToolkitOriginX"), 12.0}, {QStringLiteral("ShowFloatingToolkit"), false}}
        << QVariant(false) << QVariantMap{{QStringLiteral("ShowFloatingToolkit"), false}} << QString();
    QTest::newRow("audio-only recordings start from the microphone")
        << "appCoreAudioOnlySourceSelection"
        << QVariantMap{{QStringLiteral("Quillora.AppCore.AudioOnly.SourceSelection"), QStringLiteral("both")}}
        << QVariant(QStringLiteral("microphone"))
        << QVariantMap{{QStringLiteral("Quillora.AppCore.AudioOnly.SourceSelection"), QStringLiteral("microphone")}}
        << QString();
    QTest::newRow("lens shape names folded")
        << "toolkitMagnifierLensShape"
        << QVariantMap{{QStringLiteral("ToolkitMagnifierLensShape"), QStringLiteral("RoundedRectangle")}}
        << QVariant(QStringLiteral("rounded_rectangle"))
        << QVariantMap{{QStringLiteral("ToolkitMagnifierLensShape"), QStringLiteral("RoundedRectangle")}} << QString();
  }

  void legacyKeysMigrate() {
    QFETCH(QString, setting);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariant, loaded);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, logLine);
    const std::optional<SettingId> id = declaredSetting(setting);
    if (!id) QSKIP("the setting's key group is not part of this build");

    SettingsFixture f;
    store(*f.defaults, stored);
    LogCapture log;
    auto settings = f.create();
    QCOMPARE(settings->value(*id), loaded);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
      QVERIFY2(sameStored(f.stored(it.key()), it.value()), qPrintable(it.key()));
    if (!logLine.isEmpty()) QCOMPARE(log.count(logLine), 1);

    // Nothing is left to migrate at the next launch.
    log.clear();
    const QVariantMap afterFirst = f.defaults->dictionaryRepresentation();
    auto again = f.create();
    QCOMPARE(again->value(*id), loaded);
    QCOMPARE(f.defaults->dictionaryRepresentation(), afterFirst);
    if (!logLine.isEmpty()) QCOMPARE(log.count(logLine), 0);
  }

  void lensShapeRule_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shape");
    QTest::newRow("square") << "Square" << "square";
    QTest::newRow("underscore form") << "ROUNDED_RECTANGLE" << "rounded_rectangle";
    QTest::newRow("unknown") << "hexagon" << "circle";
    QTest::newRow("empty") << "" << "circle";
  }
  void lensShapeRule() {
    QFETCH(QString, stored);
    QFETCH(QString, shape);
    QCOMPARE(normalizedMagnifierLensShape(stored), shape);
  }

  // A defaults file that is not JSON: the application starts with factory values and the damaged
  // file is set aside with its content, never overwritten.
  void damagedDefaultsFileIsSetAside() {
    QTemporaryDir dir;
    const QByteArray damaged("{\"RecordingEngine\": \"appcore\", not json");
    const QString path = dir.filePath(QStringLiteral("com.quillora.Quillora.json"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(damaged);
    }
    UserDefaults defaults(QStringLiteral("com.quillora.Quillora"), dir.path());
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(defaults, center, scheduler);
    QCOMPARE(settings.recordingEngine(), QStringLiteral("sc"));
    QCOMPARE(settings.recordingFormat(), QStringLiteral("mov_h264"));
    QVERIFY(defaults.synchronize());

    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile setAside(dir.filePath(aside.first()));
    QVERIFY(setAside.open(QIODevice::ReadOnly));
    QCOMPARE(setAside.readAll(), damaged);
    QFile fresh(path);
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QVERIFY(QJsonDocument::fromJson(fresh.readAll()).isObject());
  }
};

QUILLORA_TEST_MAIN(SettingsLoadingTest)
#include "test_settings_loading.moc"
