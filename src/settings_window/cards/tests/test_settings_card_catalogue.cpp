#include "platform/testing/test_registry.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cards/settings_popout_card_id.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "support/backend/support_admin_session.h"

#include <QSignalSpy>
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

class SettingsCardCatalogueTest : public QObject {
  Q_OBJECT
 private slots:
  void rawValuesAndTitles() {
    using namespace SettingsPopoutCardIDs;
    QCOMPARE(allCases().size(), 36);
    for (SettingsPopoutCardID id : allCases()) QCOMPARE(fromRawValue(rawValue(id)), std::optional(id));
    for (const char* other : {"EngineAndQuality", "FileFormat", "fileformat", "", "removeQuillora "})
      QCOMPARE(fromRawValue(QString::fromUtf8(other)), std::nullopt);
    QCOMPARE(rawValue(SettingsPopoutCardID::removeQuillora), QStringLiteral("removeQuillora"));
    QCOMPARE(title(SettingsPopoutCardID::engineAndQuality), QStringLiteral("Engine & Quality"));
    QCOMPARE(title(SettingsPopoutCardID::recordingsAndScreenshots), QStringLiteral("Save Locations"));
  }

  // One row per card the table below spells out; the other cards share the code path.
  void catalogueEntries_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("tint");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<QSize>>("sizes");  // minimum, default, maximum
    QTest::newRow("fileFormat") << "fileFormat" << "File Format" << "Screenshot file format and format details"
                                << "doc.fill" << "blue" << int(SettingsTab::screenshots)
                                << QList<QSize>{{480, 240}, {520, 240}, {700, 500}};
    QTest::newRow("engineAndQuality") << "engineAndQuality" << "Engine & Quality"
                                      << "Recording engine, quality, and start behavior" << "cpu" << "red"
                                      << int(SettingsTab::recording) << QList<QSize>{{560, 400}, {600, 520}, {900, 900}};
    QTest::newRow("recordingTarget (em dash)")
        << "recordingTarget" << "Recording Target"
        << QString::fromUtf8("What to record \u2014 display, window, or region + microphone") << "display.2" << "green"
        << int(SettingsTab::recording) << QList<QSize>{{580, 440}, {620, 560}, {950, 900}};
    QTest::newRow("colorVision (en dashes)")
        << "colorVision" << "Color Vision" << QString::fromUtf8("Red\u2013green and blue\u2013yellow color vision modes")
        << "figure.wave.circle" << "purple" << int(SettingsTab::appearance)
        << QList<QSize>{{480, 260}, {560, 320}, {720, 520}};
    QTest::newRow("removeQuillora (this computer)")
        << "removeQuillora" << "Remove Quillora" << "Uninstall Quillora and remove its data from this computer" << "trash"
        << "red" << int(SettingsTab::support) << QList<QSize>{{480, 200}, {520, 240}, {680, 360}};
    QTest::newRow("toolMediaStudio") << "toolMediaStudio" << "Media Studio" << "Batch and Archive in Media Studio"
                                     << "film.stack" << "mint" << int(SettingsTab::notifications)
                                     << QList<QSize>{{520, 480}, {560, 620}, {720, 780}};
    QTest::newRow("supportGetHelp") << "supportGetHelp" << "Get Help" << "Knowledge Base, Contact Us, and ticket status"
                                    << "questionmark.circle.fill" << "blue" << int(SettingsTab::support)
                                    << QList<QSize>{{480, 400}, {560, 520}, {720, 780}};
  }
  void catalogueEntries() {
    QFETCH(QString, card);
    QFETCH(QList<QSize>, sizes);
    using namespace SettingsPopoutCardIDs;
    const SettingsPopoutCardID id = *fromRawValue(card);
    QTEST(title(id), "title");
    QTEST(subtitle(id), "subtitle");
    QTEST(symbolName(id), "symbol");
    QTEST(tintName(id), "tint");
    QTEST(int(settingsTab(id)), "tab");
    QCOMPARE((QList<QSize>{minimumWindowSize(id), defaultWindowSize(id), maximumWindowSize(id)}), sizes);
  }

  void everyCardHasSensibleWindowSizesAndATint() {
    for (SettingsPopoutCardID id : SettingsPopoutCardIDs::allCases()) {
      const QSize minimum = SettingsPopoutCardIDs::minimumWindowSize(id);
      const QSize standard = SettingsPopoutCardIDs::defaultWindowSize(id);
      const QSize maximum = SettingsPopoutCardIDs::maximumWindowSize(id);
      QVERIFY2(minimum.width() <= standard.width() && standard.width() <= maximum.width() &&
                   minimum.height() <= standard.height() && standard.height() <= maximum.height(),
               qPrintable(SettingsPopoutCardIDs::rawValue(id)));
      QVERIFY(SettingsPopoutCardIDs::tint(id).isValid());
      QVERIFY(!SettingsPopoutCardIDs::subtitle(id).contains(QLatin1String("Mac")));
      QVERIFY(!SettingsPopoutCardIDs::subtitle(id).contains(QLatin1String("Finder")));
    }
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
    QTest::newRow("camera selection, cameracore") << QVariantMap{{"RecordingEngine", "cameracore"}}
                                                  << "cameraCoreCameraSelection" << true;
    QTest::newRow("camera selection, sc") << QVariantMap{{"RecordingEngine", "sc"}} << "cameraCoreCameraSelection"
                                          << false;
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
    const QString adminSubtitle = SettingsPopoutCardIDs::subtitle(C::supportGetHelp);
    const QString adminSymbol = SettingsPopoutCardIDs::symbolName(C::supportGetHelp);
    const QList<C> adminSupport = SettingsPopoutCardIDs::sections(*rig.settings).last().cards;
    const bool legalForAdmin = SettingsPopoutCardIDs::isEligibleForPopout(C::supportLegal, *rig.settings);
    const bool licencesForAdmin = SettingsPopoutCardIDs::isEligibleForPopout(C::supportOpenSourceLicenses, *rig.settings);
    SupportAdminSession::setCachedIsAccountAdmin(false);
    QCOMPARE(adminTitle, QStringLiteral("Admin"));
    QCOMPARE(adminSubtitle, QStringLiteral("Open the Admin window."));
    QCOMPARE(adminSymbol, QStringLiteral("lock.shield.fill"));
    QCOMPARE(adminSupport, (QList<C>{C::supportApplication, C::supportUpdates, C::supportGetHelp, C::supportDiagnostics,
                                     C::supportPreferences, C::supportFactoryDefaults, C::removeQuillora}));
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
    QCOMPARE(sections.at(1).cards, (QList<SettingsPopoutCardID>{SettingsPopoutCardID::cameraCoreCameraSelection,
                                                                SettingsPopoutCardID::engineAndQuality}));
    QCOMPARE(sections.last().cards.last(), SettingsPopoutCardID::removeQuillora);
    QCOMPARE(sections.last().cards.first(), SettingsPopoutCardID::supportApplication);
  }

  void highContrastDropsOnlyColourVision() {
    CardSettingsRig plain({{"QuilloraUITheme", "modern"}});
    CardSettingsRig contrast({{"QuilloraUITheme", "highContrast"}});
    QList<SettingsPopoutCardID> expected = SettingsPopoutCardIDs::eligibleCards(*plain.settings);
    expected.removeAll(SettingsPopoutCardID::colorVision);
    QCOMPARE(SettingsPopoutCardIDs::eligibleCards(*contrast.settings), expected);
  }

  // The list publishes only real changes; the process-wide flag follows every update.
  void parkedFlagFollowsTheList() {
    SettingsParkedCompanionsStore store;
    QSignalSpy published(&store, &SettingsParkedCompanionsStore::openCardIDsChanged);
    QVERIFY(!SettingsParkedCompanionsStore::hasParkedCards());
    const QList<SettingsPopoutCardID> parked{SettingsPopoutCardID::displaySetup, SettingsPopoutCardID::fileFormat};
    store.setOpenCardIDs(parked);
    store.setOpenCardIDs(parked);
    QCOMPARE(published.size(), 1);
    QCOMPARE(store.openCardIDs(), parked);
    QVERIFY(SettingsParkedCompanionsStore::hasParkedCards());
    store.setOpenCardIDs({});
    QCOMPARE(published.size(), 2);
    QVERIFY(!SettingsParkedCompanionsStore::hasParkedCards());
  }
};

QUILLORA_TEST_MAIN(SettingsCardCatalogueTest)
#include "test_settings_card_catalogue.moc"
