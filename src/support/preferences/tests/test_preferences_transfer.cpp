// Export and import through the real settings object and hot-key manager over a private
// defaults domain: what a backup carries, the round trip, imports from another thread and the
// backups that must change nothing.

#include "platform/testing/test_registry.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/tests/fixtures/settings_fixture.h"
#include "support/preferences/preferences_backup_format.h"
#include "support/preferences/preferences_key_groups.h"
#include "support/preferences/preferences_transfer.h"
#include "platform/foundation/folder_bookmark.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QPair>
#include <QSet>
#include <QJsonDocument>
#include <QThread>
#include <QTimeZone>
#include <QDateTime>
#include <QTest>
#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(QuilloraPreferencesTransferError)

namespace {

// A desktop that grants every shortcut and remembers which are held.
class GrabbingFacility final : public GlobalHotkeyFacility {
 public:
  struct Grab final : GlobalHotkeyRegistration {
    Grab(QSet<QPair<quint32, quint8>>& held, QPair<quint32, quint8> shortcut) : held(held), shortcut(shortcut) {
      held.insert(shortcut);
    }
    ~Grab() override { held.remove(shortcut); }
    QSet<QPair<quint32, quint8>>& held;
    QPair<quint32, quint8> shortcut;
  };
  Result registerHotkey(quint32 keysym, quint8 modifiers, Precedence, ReleasedHandler) override {
    return Result{std::make_unique<Grab>(held, qMakePair(keysym, modifiers)), {}};
  }
  std::unique_ptr<GlobalHotkeyRegistration> addKeyDownMonitor(KeyDownHandler) override { return nullptr; }
  void setSuspended(bool) override {}
  QSet<QPair<quint32, quint8>> held;
};

// The settings object, the hot-key manager and the transfer over one scratch domain.
struct TransferRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  RecordingManager recording{center};
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  GrabbingFacility facility;
  HotkeyManager hotkeys{*defaults, center, scheduler, &facility, recording};
  std::atomic<int> hotkeyReloads{0};
  PreferencesTransfer transfer{*defaults, *settings, [this] {
                                 PreferencesTransfer::reloadHotkeys(hotkeys);
                                 ++hotkeyReloads;
                               }};

  QByteArray fileDigest() {
    defaults->synchronize();
    QFile file(defaults->filePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
};

QJsonObject preferencesOf(const QByteArray& backup) {
  return QJsonDocument::fromJson(backup).object().value(QLatin1String("preferences")).toObject();
}

QString kindOf(const QJsonObject& preferences, const QString& key) {
  return preferences.value(key).toObject().value(QLatin1String("kind")).toString();
}

// A backup of these values, each in its own kind.
QByteArray backupOf(const QVariantMap& values) {
  QJsonObject preferences;
  for (auto it = values.cbegin(); it != values.cend(); ++it) preferences.insert(it.key(), *encodePreferenceValue(it.value()));
  return serializePreferencesBackup(preferences);
}

QByteArray backupWith(const QByteArray& preferencesJson, const QByteArray& version = "1") {
  return R"({"schema": "quillora.preferences", "version": )" + version + R"(, "preferences": )" + preferencesJson +
         "}";
}

}  // namespace

class PreferencesTransferTest : public QObject {
  Q_OBJECT

 private slots:
  void exportCarriesTheDomainAndTheCurrentGroups() {
    TransferRig rig;
    rig.settings->setAllAddedApps({QStringLiteral("org.zeta"), QStringLiteral("org.alpha")});
    rig.settings->setSevenZipExecutableCustomPath(QStringLiteral("/opt/7zz"));
    rig.defaults->remove(QStringLiteral("ShowMenuTooltips"));
    // A stale stored value: the backup carries what the settings object holds.
    rig.defaults->set(QStringLiteral("RecordingOverlayWidth"), 250.0);
    rig.defaults->set(QStringLiteral("Quillora.WebCapture.Session.v1"), QByteArray("tabs"));
    rig.defaults->set(QStringLiteral("RecentCaptureHistoryEntries"), QVariantList{QStringLiteral("a")});
    rig.defaults->set(QStringLiteral("SupportAccountAccessToken"), QStringLiteral("eyJsecret"));
    rig.defaults->set(QStringLiteral("SupportSiteOrigin"), QStringLiteral("https://elsewhere.example"));
    rig.defaults->set(QStringLiteral("WebCaptureOutputDirectoryPath"), QStringLiteral("/stored/path"));
    rig.defaults->set(QStringLiteral("SomeFutureKey"), QDateTime::fromSecsSinceEpoch(5, QTimeZone::utc()));

    const QByteArray backup = rig.transfer.exportPreferencesBackup();
    const QJsonObject document = QJsonDocument::fromJson(backup).object();
    QCOMPARE(document.keys(), QStringList({"preferences", "schema", "version"}));
    QVERIFY(backup.indexOf("\"preferences\"") < backup.indexOf("\"schema\""));
    QCOMPARE(document.value(QLatin1String("schema")).toString(), QStringLiteral("quillora.preferences"));
    QCOMPARE(document.value(QLatin1String("version")).toInt(), 1);

    const QJsonObject preferences = preferencesOf(backup);
    for (const QString& key : preferences.keys()) {
      QVERIFY2(!kindOf(preferences, key).isEmpty(), qPrintable(key));
      QVERIFY2(!key.toLower().contains(QLatin1String("capturehistory")), qPrintable(key));
      QVERIFY2(!key.toLower().contains(QLatin1String("webcapture.session")), qPrintable(key));
    }
    for (const char* absent : {"SupportAccountAccessToken", "SupportSiteOrigin", "SevenZipExecutableCustomPath"})
      QVERIFY2(!preferences.contains(QLatin1String(absent)), absent);
    for (int i = 0; i < int(SettingId::count); ++i) {
      const SettingId id = SettingId(i);
      if (AppSettings::kindOf(id) == SettingKind::Bool && preferences.contains(AppSettings::keyOf(id)))
        QCOMPARE(kindOf(preferences, AppSettings::keyOf(id)), QStringLiteral("bool"));
    }
    QCOMPARE(preferences.value(QLatin1String("ShowMenuTooltips")).toObject().value(QLatin1String("bool")), QJsonValue(true));
    QCOMPARE(preferences.value(QLatin1String("RecordingOverlayWidth")).toObject().value(QLatin1String("double")),
             QJsonValue(320.0));
    const QJsonArray apps =
        preferences.value(QLatin1String("AllAddedApps")).toObject().value(QLatin1String("array")).toArray();
    QCOMPARE(apps.size(), 2);
    QCOMPARE(apps.at(0).toObject().value(QLatin1String("string")).toString(), QStringLiteral("org.alpha"));
    QCOMPARE(apps.at(1).toObject().value(QLatin1String("string")).toString(), QStringLiteral("org.zeta"));
    // The settings object has no web-capture folder: the domain's entry stays.
    QCOMPARE(preferences.value(QLatin1String("WebCaptureOutputDirectoryPath")).toObject().value(QLatin1String("string")),
             QJsonValue(QStringLiteral("/stored/path")));
    QCOMPARE(kindOf(preferences, QStringLiteral("SomeFutureKey")), QStringLiteral("date"));
    QCOMPARE(kindOf(preferences, QStringLiteral("CustomHotkeys")), QStringLiteral("data"));
  }

  void roundTripRestoresEveryExportedValue() {
    TransferRig rig;
    rig.settings->setCameraOpacity(0.6);
    rig.settings->setShowFloatingToolkit(true);
    rig.settings->setRecordingOverlayWidth(400.0);
    rig.hotkeys.registerAllHotkeys();
    const HotkeyConfig factorySelection = rig.hotkeys.hotkeys().value(QStringLiteral("screenshot_selection"));
    rig.hotkeys.assignHotkey(QStringLiteral("screenshot_selection"),
                             HotkeyConfig{QStringLiteral("k"), {QStringLiteral("command"), QStringLiteral("shift")},
                                          QStringLiteral("screenshot_selection"), factorySelection.displayName});
    const QPair<quint32, quint8> importedGrab{quint32('k'), quint8(KeyModifier::Super | KeyModifier::Shift)};
    QVERIFY(rig.facility.held.contains(importedGrab));
    rig.defaults->set(QStringLiteral("RecordingFormat"), QStringLiteral("bogus"));
    const QByteArray backup = rig.transfer.exportPreferencesBackup();
    const PreferencesBackupDecoding exported = decodePreferencesBackup(backup);
    QVERIFY(!exported.error);

    rig.settings->setCameraOpacity(0.2);
    rig.settings->setShowFloatingToolkit(false);
    rig.settings->setRecordingOverlayWidth(300.0);
    rig.settings->setScreenReaderRateMultiplier(1.5);
    rig.hotkeys.assignHotkey(QStringLiteral("screenshot_selection"), factorySelection);
    QVERIFY(!rig.facility.held.contains(importedGrab));
    const int grabsBefore = int(rig.facility.held.size());
    LogCapture log;
    QCOMPARE(rig.transfer.importPreferencesBackup(backup), std::nullopt);

    for (auto it = exported.values.cbegin(); it != exported.values.cend(); ++it) {
      if (it.key() == QLatin1String("RecordingFormat")) continue;
      // A folder "not set" is back at its default: nothing is stored for it.
      if (isNotSetFolderPreference(it.key(), it.value())) QVERIFY2(!rig.defaults->hasStoredValue(it.key()), qPrintable(it.key()));
      else QVERIFY2(rig.defaults->object(it.key()) == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(rig.defaults->object(QStringLiteral("RecordingFormat")), QVariant(QStringLiteral("mov_h264")));
    // Live at once, also outside the two groups.
    QCOMPARE(rig.settings->cameraOpacity(), 0.6);
    QVERIFY(rig.settings->showFloatingToolkit());
    QCOMPARE(rig.settings->recordingOverlayWidth(), 400.0);
    QCOMPARE(rig.settings->screenReaderRateMultiplier(), 1.0);
    QVERIFY(log.hasLine(QStringLiteral("📥 HotkeyManager: Loading hotkeys from UserDefaults")));
    // The imported shortcut is grabbed in place of the one it replaces.
    QCOMPARE(rig.hotkeys.hotkeys().value(QStringLiteral("screenshot_selection")).key, QStringLiteral("k"));
    QVERIFY(rig.facility.held.contains(importedGrab));
    QCOMPARE(int(rig.facility.held.size()), grabsBefore);
    // A later change of the camera setting stores its own value, not an old in-memory one.
    rig.settings->setCameraMirrorEnabled(true);
    QCOMPARE(rig.defaults->object(QStringLiteral("CameraOpacity")), QVariant(0.6));
  }

  void importAddsAndReplacesOnly() {
    TransferRig rig;
    rig.defaults->set(QStringLiteral("UnrelatedKey"), QStringLiteral("kept"));
    int willChange = 0;
    QObject::connect(rig.settings.get(), &AppSettings::objectWillChange, [&willChange] { ++willChange; });

    QCOMPARE(rig.transfer.importPreferencesBackup(backupWith("{}")), std::nullopt);
    QCOMPARE(rig.defaults->object(QStringLiteral("UnrelatedKey")), QVariant(QStringLiteral("kept")));
    QVERIFY(willChange > 0);
    QCOMPARE(rig.hotkeyReloads.load(), 1);
  }

  // A folder is checked and shown where it really is: ".." taken away and links followed; a
  // folder grant is shown as the folder it points to.
  void foldersAreResolvedBeforeTheyAreCheckedAndShown() {
    TransferRig rig;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real/inner")) && QDir(dir.path()).mkpath(QStringLiteral("x/y")));
    const QString real = QFileInfo(dir.filePath(QStringLiteral("real"))).canonicalFilePath();
    QVERIFY(QFile::link(real, dir.filePath(QStringLiteral("link"))));
    const QString climbing = dir.filePath(QStringLiteral("x/y/../../real/inner/.."));
    const QString linked = dir.filePath(QStringLiteral("link"));
    const QString bookmark = QString::fromLatin1(FolderBookmark::create(real).toBase64());
    const QByteArray backup = backupWith(
        R"({"RecordingOutputDirectoryPath": {"kind": "string", "string": ")" + climbing.toUtf8() + R"("},)"
        R"( "WebCaptureOutputDirectoryPath": {"kind": "string", "string": ")" + linked.toUtf8() + R"("},)"
        R"( "RecordingOutputDirectoryBookmark": {"kind": "data", "data": ")" + bookmark.toUtf8() + R"("}})");
    const PreferencesTransfer::ImportPlan plan = rig.transfer.planImport(backup);
    QVERIFY(!plan.error);
    QCOMPARE(plan.review.accepted.value(QStringLiteral("RecordingOutputDirectoryPath")).toString(), real);
    QCOMPARE(plan.review.accepted.value(QStringLiteral("WebCaptureOutputDirectoryPath")).toString(), real);
    QHash<QString, QString> shownAfter;
    for (const PreferencesImportChange& change : plan.review.changes) shownAfter.insert(change.key, change.after);
    QCOMPARE(shownAfter.value(QStringLiteral("RecordingOutputDirectoryPath")), real);
    QCOMPARE(shownAfter.value(QStringLiteral("WebCaptureOutputDirectoryPath")), real);
    QCOMPARE(shownAfter.value(QStringLiteral("RecordingOutputDirectoryBookmark")), real);
  }

  // A copy of the preferences is kept before an import that changes something, never before one
  // that changes nothing, and only the newest few stay (other files in the folder are not ours).
  void beforeImportCopiesAreMadeOnlyForAChangeAndTheNewestFewKept() {
    TransferRig rig;
    QTemporaryDir folder;
    QFile other(folder.filePath(QStringLiteral("notes.json")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    PreferencesTransfer transfer(*rig.defaults, *rig.settings, {}, folder.path());
    const auto copies = [&] {
      return QDir(folder.path()).entryList({QStringLiteral("Before import *.json")}, QDir::Files).size();
    };
    const auto import = [&](bool tooltips) {
      const PreferencesTransfer::ImportPlan plan = transfer.planImport(backupWith(
          R"({"ShowMenuTooltips": {"kind": "bool", "bool": )" + QByteArray(tooltips ? "true" : "false") + "}}"));
      return transfer.applyReviewedImport(plan.review);
    };
    const PreferencesTransfer::ApplyOutcome same = import(true);
    QVERIFY(same.applied);
    QVERIFY(same.safetyCopyPath.isEmpty());
    QCOMPARE(copies(), 0);
    for (int i = 0; i < PreferencesTransfer::kKeptSafetyCopies + 3; ++i) {
      const PreferencesTransfer::ApplyOutcome changed = import(i % 2 == 1);
      QVERIFY(changed.applied);
      QVERIFY(QFileInfo::exists(changed.safetyCopyPath));
    }
    QCOMPARE(copies(), PreferencesTransfer::kKeptSafetyCopies);
    QVERIFY(other.exists());
  }

  void importFromAnotherThreadReturnsAfterTheReload() {
    TransferRig rig;
    QVERIFY(rig.settings->showMenuTooltips());
    const QByteArray backup = backupWith(R"({"ShowMenuTooltips": {"kind": "bool", "bool": false}})");
    std::optional<QuilloraPreferencesTransferError> error = QuilloraPreferencesTransferError::unreadable;
    int reloadsSeenOnReturn = -1;
    QThread* worker = QThread::create([&] {
      error = rig.transfer.importPreferencesBackup(backup);
      reloadsSeenOnReturn = rig.hotkeyReloads.load();
    });
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
    worker->wait();
    delete worker;
    QCOMPARE(error, std::nullopt);
    QCOMPARE(reloadsSeenOnReturn, 1);
    QVERIFY(!rig.settings->showMenuTooltips());
  }

  // What a recording that runs or is on its way has fixed is refused by an import as by every
  // other door, and never stored: neither the settings nor their file take it (a restart records
  // with what ran), the rest of the backup is taken, the outcome names each refusal with its
  // reason, and one alert, in the words of the weightiest, tells of them all. Once nothing
  // records, the same backup takes everything.
  void whatARecordingHoldsIsNeverStoredByAnImport_data() {
    QTest::addColumn<QVariantMap>("running");  // the settings the recording started with
    QTest::addColumn<QVariantMap>("imported");  // each of them refused now
    QTest::addColumn<bool>("startPending");
    QTest::addColumn<QString>("alert");
    const QVariantMap camerasA{{"CameraCoreCameraID", "synthetic:A"}, {"SelectedCameraDeviceID", "synthetic:A"},
                               {"AppCoreCameraDeviceID", "synthetic:A"}};
    const QVariantMap camerasB{{"CameraCoreCameraID", "synthetic:B"}, {"SelectedCameraDeviceID", "synthetic:B"},
                               {"AppCoreCameraDeviceID", "synthetic:B"}, {"CameraCoreSecondaryCameraID", "synthetic:C"}};
    const QVariantMap allDisplays{{"RecordingEngine", "sc"}, {"DisplayMode", "multi"}, {"RecordingTarget", "all"},
                                  {"LastMobilityCoreRecordingTarget", "all"}};
    QTest::newRow("engine, camera recording") << QVariantMap{{"RecordingEngine", "cameracore"}}
                                              << QVariantMap{{"RecordingEngine", "sc"}} << false << "Cannot Change Engine";
    QTest::newRow("display mode, all displays") << allDisplays << QVariantMap{{"DisplayMode", "single"}} << false
                                                << "Cannot Change Display Mode";
    QTest::newRow("target, start pending") << allDisplays << QVariantMap{{"RecordingTarget", "region"}} << true
                                           << "Cannot Change Recording Target";
    QTest::newRow("cameras, start pending") << camerasA << camerasB << true << "Cannot Change Camera";
    QTest::newRow("cameras, recording") << camerasA << camerasB << false << "Cannot Change Camera";
    QTest::newRow("AppCore audio mode") << QVariantMap{{"RecordingEngine", "appcore"}, {"LastAppCoreRecordingTarget", "window"},
                                                       {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"}}
                                        << QVariantMap{{"Quillora.AppCore.AudioCaptureMode", "fullSystemAudio"}} << false
                                        << "Cannot Change Audio Capture";
    QVariantMap everything = camerasB;
    everything.insert({{"RecordingEngine", "appcore"}, {"DisplayMode", "single"}, {"RecordingTarget", "main"}});
    QVariantMap runningAll = allDisplays;
    runningAll.insert(camerasA);
    QTest::newRow("all at once, start pending") << runningAll << everything << true << "Cannot Change Engine";
  }
  void whatARecordingHoldsIsNeverStoredByAnImport() {
    QFETCH(QVariantMap, running);
    QFETCH(QVariantMap, imported);
    QFETCH(bool, startPending);
    QFETCH(QString, alert);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    for (auto it = running.cbegin(); it != running.cend(); ++it) defaults->set(it.key(), it.value());
    QVERIFY(defaults->synchronize());
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    QTemporaryDir copies;
    PreferencesTransfer transfer(*defaults, settings, {}, copies.path());
    const auto inForce = [&settings](const QStringList& keys) {
      QVariantMap values;
      for (const QString& key : keys) values.insert(key, settings.value(*AppSettings::settingNamed(key)));
      return values;
    };
    const QVariantMap before = inForce(imported.keys());
    FakeRecordingActivity activity;
    RecordingAlertPresenter alerts;
    activity.recording = !startPending;
    activity.startPending = startPending;
    QVariantMap backup = imported;
    backup.insert(QStringLiteral("CameraCornerRadius"), 30.0);

    const PreferencesTransfer::ImportPlan plan = transfer.planImport(backupOf(backup));
    QVERIFY(!plan.error);
    const PreferencesTransfer::ApplyOutcome outcome = transfer.applyReviewedImport(plan.review);
    QVERIFY(outcome.applied);
    scheduler.runPending();
    QCOMPARE(inForce(imported.keys()), before);
    QCOMPARE(settings.cameraCornerRadius(), 30.0);
    QStringList refused;
    for (const PreferencesImportRefusal& refusal : outcome.review.refused) {
      refused << refusal.key;
      QVERIFY2(refusal.reason.startsWith(QStringLiteral("cannot change while a recording")), qPrintable(refusal.reason));
    }
    QCOMPARE(refused, imported.keys());
    QCOMPARE(alerts.titles(), QStringList{alert});
    // Nothing of it reached the file: a restart records with what ran.
    const UserDefaults onDisk(defaults->domain(), QFileInfo(defaults->filePath()).absolutePath());
    for (const QString& key : imported.keys()) QCOMPARE(onDisk.object(key), running.value(key));

    activity.recording = activity.startPending = false;
    QCOMPARE(transfer.importPreferencesBackup(backupOf(backup)), std::nullopt);
    scheduler.runPending();
    QCOMPARE(inForce(imported.keys()), imported);
    QCOMPARE(alerts.titles().size(), 1);
  }

  void refusedBackupsChangeNothing_data() {
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QuilloraPreferencesTransferError>("error");
    QTest::addColumn<QString>("description");
    QTest::newRow("newer version") << backupWith(R"({"ShowMenuTooltips": {"kind": "bool", "bool": false}})", "2")
                                   << QuilloraPreferencesTransferError::unsupportedVersion
                                   << QStringLiteral("That preferences backup is from a newer Quillora and can\u2019t be "
                                                     "restored here.");
    QTest::newRow("one malformed entry among valid ones")
        << backupWith(R"({"ShowMenuTooltips": {"kind": "bool", "bool": false}, "CameraOpacity": {"kind": "double"},)"
                      R"( "RecordingFormat": {"kind": "string", "string": "mp4_h265"}})")
        << QuilloraPreferencesTransferError::invalidSchema
        << QStringLiteral("That file isn\u2019t a Quillora preferences backup.");
    QTest::newRow("plain text") << QByteArray("ShowMenuTooltips = no\n") << QuilloraPreferencesTransferError::unreadable
                                << QStringLiteral("Quillora couldn\u2019t read that preferences file.");
  }

  void refusedBackupsChangeNothing() {
    QFETCH(QByteArray, backup);
    QFETCH(QuilloraPreferencesTransferError, error);
    QFETCH(QString, description);
    TransferRig rig;
    const QByteArray before = rig.fileDigest();
    QVERIFY(!before.isEmpty());

    QCOMPARE(rig.transfer.importPreferencesBackup(backup), std::optional(error));
    QCOMPARE(preferencesTransferErrorDescription(error), description);
    QCOMPARE(rig.fileDigest(), before);
    QVERIFY(rig.settings->showMenuTooltips());
    QCOMPARE(rig.hotkeyReloads.load(), 0);
  }

  void plantedLoginAndProgramKeysAreNeverWritten() {
    TransferRig rig;
    const QByteArray backup = backupWith(
        R"({"SupportAccountAccessToken": {"kind": "string", "string": "eyJplanted"},)"
        R"( "SupportAccountRefreshToken": {"kind": "string", "string": "planted"},)"
        R"( "SupportAuthServiceURL": {"kind": "string", "string": "https://attacker.example"},)"
        R"( "SevenZipExecutableCustomPath": {"kind": "string", "string": "/tmp/evil"},)"
        R"( "Quillora.WebCapture.Session.v1": {"kind": "data", "data": "AAAA"},)"
        R"( "SupportAccountEmail": {"kind": "string", "string": "mallory@example.org"},)"
        R"( "SupportSiteOrigin": {"kind": "string", "string": "https://attacker.example"},)"
        R"( "SupportUpdateKey": {"kind": "string", "string": "planted"},)"
        R"( "ShowMenuTooltips": {"kind": "bool", "bool": false}})");

    // The review names every one of them, with why.
    const PreferencesTransfer::ImportPlan plan = rig.transfer.planImport(backup);
    QVERIFY(!plan.error);
    QCOMPARE(plan.review.refusedDescriptions(),
             (QStringList{QStringLiteral("Quillora.WebCapture.Session.v1 (history, journal or browser session)"),
                          QStringLiteral("SevenZipExecutableCustomPath (names a program to run, never taken from a backup)"),
                          QStringLiteral("SupportAccountAccessToken (belongs to the signed-in support account)"),
                          QStringLiteral("SupportAccountEmail (belongs to the signed-in support account)"),
                          QStringLiteral("SupportAccountRefreshToken (belongs to the signed-in support account)"),
                          QStringLiteral("SupportAuthServiceURL (support service setting, never taken from a backup)"),
                          QStringLiteral("SupportSiteOrigin (support service setting, never taken from a backup)"),
                          QStringLiteral("SupportUpdateKey (support service setting, never taken from a backup)")}));

    QCOMPARE(rig.transfer.importPreferencesBackup(backup), std::nullopt);
    for (const char* key : {"SupportAccountAccessToken", "SupportAccountRefreshToken", "SupportAuthServiceURL",
                            "SevenZipExecutableCustomPath", "Quillora.WebCapture.Session.v1", "SupportAccountEmail",
                            "SupportSiteOrigin", "SupportUpdateKey"})
      QVERIFY2(!rig.defaults->hasStoredValue(QString::fromLatin1(key)) ||
                   rig.defaults->object(QString::fromLatin1(key)).toString().isEmpty(),
               key);
    QVERIFY(rig.settings->sevenZipExecutableCustomPath().isEmpty());
    QVERIFY(!rig.settings->showMenuTooltips());
  }
};

QUILLORA_TEST_MAIN(PreferencesTransferTest)
#include "test_preferences_transfer.moc"
