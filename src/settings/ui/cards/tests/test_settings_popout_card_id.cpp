#include "platform/testing/test_registry.h"
#include "settings/ui/cards/settings_parked_companions_store.h"
#include "settings/ui/cards/settings_popout_card_id.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "support/backend/support_admin_session.h"

#include <QTest>

namespace {

struct CardSettingsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  explicit CardSettingsRig(const QVariantMap& stored) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  }
};

}  // namespace

class SettingsPopoutCardIDTest : public QObject {
  Q_OBJECT
 private slots:
  void rawValuesAndTitles() {
    using namespace SettingsPopoutCardIDs;
    QCOMPARE(allCases().size(), 36);
    for (SettingsPopoutCardID id : allCases()) QCOMPARE(fromRawValue(rawValue(id)), std::optional(id));
    QCOMPARE(fromRawValue("EngineAndQuality"), std::nullopt);
    QCOMPARE(title(SettingsPopoutCardID::engineAndQuality), QStringLiteral("Engine & Quality"));
    QCOMPARE(title(SettingsPopoutCardID::recordingsAndScreenshots), QStringLiteral("Save Locations"));
  }

  void popOutRules_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("eligible");
    QTest::newRow("display setup, cameracore") << QVariantMap{{"RecordingEngine", "cameracore"}} << "displaySetup" << false;
    QTest::newRow("camera, main target") << QVariantMap{} << "cameraCapture" << true;
    QTest::newRow("camera, window target")
        << QVariantMap{{"DisplayMode", "multi"}, {"LastMobilityCoreRecordingTarget", "window"}} << "cameraHotkeys" << false;
    QTest::newRow("camera, audio only")
        << QVariantMap{{"RecordingEngine", "appcore"}, {"Quillora.AppCore.CaptureShape", "audioOnly"}} << "cameraCapture"
        << false;
    QTest::newRow("target, unknown engine") << QVariantMap{{"RecordingEngine", "foo"}} << "recordingTarget" << false;
    QTest::newRow("multi-display keys, single") << QVariantMap{{"DisplayMode", "single"}} << "multiDisplayCaptureHotkeys"
                                                << false;
    QTest::newRow("colour vision, high contrast") << QVariantMap{{"QuilloraUITheme", "highContrast"}} << "colorVision"
                                                  << false;
    QTest::newRow("window highlight, essential") << QVariantMap{{"QuilloraUITheme", "essential"}} << "windowHighlight"
                                                 << false;
    QTest::newRow("window highlight, high contrast") << QVariantMap{{"QuilloraUITheme", "highContrast"}}
                                                     << "windowHighlight" << true;
    QTest::newRow("magnifier keys, capability") << QVariantMap{} << "magnifierHotkeys" << true;
    QTest::newRow("media studio never") << QVariantMap{} << "toolMediaStudio" << false;
  }
  void popOutRules() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, card);
    CardSettingsRig rig(stored);
    const auto id = SettingsPopoutCardIDs::fromRawValue(card);
    QVERIFY(id);
    QTEST(SettingsPopoutCardIDs::isEligibleForPopout(*id, *rig.settings), "eligible");
  }

  void administratorVariantFollowsTheAdminFlag() {
    using C = SettingsPopoutCardID;
    CardSettingsRig rig({});
    SupportAdminSession::setCachedIsAccountAdmin(true);
    const QString adminTitle = SettingsPopoutCardIDs::title(C::supportGetHelp);
    const bool legalForAdmin = SettingsPopoutCardIDs::isEligibleForPopout(C::supportLegal, *rig.settings);
    const bool licencesForAdmin = SettingsPopoutCardIDs::isEligibleForPopout(C::supportOpenSourceLicenses, *rig.settings);
    SupportAdminSession::setCachedIsAccountAdmin(false);
    QCOMPARE(adminTitle, QStringLiteral("Admin"));
    QVERIFY(!legalForAdmin);
    QVERIFY(!licencesForAdmin);
    QCOMPARE(SettingsPopoutCardIDs::title(C::supportGetHelp), QStringLiteral("Get Help"));
    QVERIFY(SettingsPopoutCardIDs::isEligibleForPopout(C::supportLegal, *rig.settings));
  }

  void hubSectionsKeepTheirOrderAndPutRemovalLast() {
    CardSettingsRig rig({{"RecordingEngine", "cameracore"}, {"WebCaptureNetworkEnabled", false}});
    const auto sections = SettingsPopoutCardIDs::sections(*rig.settings);
    QStringList labels;
    for (const auto& s : sections) labels << s.label;
    QCOMPARE(labels, QStringList({"Screenshots", "Recording", "Save Location", "Keyboard Shortcuts", "Appearance",
                                  "App Behavior", "Support"}));
    QCOMPARE(sections.at(1).cards, QList<SettingsPopoutCardID>{SettingsPopoutCardID::engineAndQuality});
    QCOMPARE(sections.last().cards.last(), SettingsPopoutCardID::removeQuillora);
    QCOMPARE(sections.last().cards.first(), SettingsPopoutCardID::supportApplication);
  }

  void parkedFlagFollowsTheList() {
    QVERIFY(!SettingsParkedCompanionsStore::hasParkedCards());
    SettingsParkedCompanionsStore::noteOpenCardIDs({SettingsPopoutCardID::fileFormat});
    QVERIFY(SettingsParkedCompanionsStore::hasParkedCards());
    SettingsParkedCompanionsStore::noteOpenCardIDs({});
    QVERIFY(!SettingsParkedCompanionsStore::hasParkedCards());
  }
};

QUILLORA_TEST_MAIN(SettingsPopoutCardIDTest)
#include "test_settings_popout_card_id.moc"
