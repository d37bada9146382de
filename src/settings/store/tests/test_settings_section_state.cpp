// The App Behaviour sections' stored expanded state as the settings store's start and factory
// reset leave it, and the reads that sections make of it.
#include "platform/testing/test_registry.h"
#include "settings/store/settings_factory_reset.h"
#include "settings/store/app_behavior_sections.h"
#include "fixtures/settings_fixture.h"

#include <QTest>

namespace {

QStringList sectionKeysOf(const UserDefaults& defaults) {
  QStringList keys;
  for (const QString& key : defaults.storedKeys())
    if (key.startsWith(QStringLiteral("NotificationsTab.section."))) keys << key;
  keys.sort();
  return keys;
}

const QStringList kCurrentCollapsedKeys{QStringLiteral("NotificationsTab.section.archiver7Zip.expanded"),
                                        QStringLiteral("NotificationsTab.section.inAppBrowserInternetAccess.expanded"),
                                        QStringLiteral("NotificationsTab.section.quilloraTools.expanded")};

}  // namespace

class SettingsSectionStateTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartLeavesTheThreeSectionsCollapsedAndEveryFlagSet_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::newRow("fresh home") << QVariantMap{};
    QTest::newRow("earlier run without section state")
        << QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("sc")}};
    QTest::newRow("earlier run, old sections expanded")
        << QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("sc")},
                       {appBehaviorSectionExpandedKey(QStringLiteral("onScreenToolkit")), true},
                       {appBehaviorSectionExpandedKey(QStringLiteral("quilloraTools")), true},
                       {appBehaviorSectionExpandedKey(QStringLiteral("factoryDefaults")), true}};
  }
  void firstStartLeavesTheThreeSectionsCollapsedAndEveryFlagSet() {
    QFETCH(QVariantMap, stored);
    SettingsFixture f;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) f.defaults->set(it.key(), it.value());
    auto settings = f.create();

    QCOMPARE(sectionKeysOf(*f.defaults), kCurrentCollapsedKeys);
    for (const QString& key : kCurrentCollapsedKeys) QCOMPARE(f.stored(key), QVariant(false));
    for (int version = 1; version <= 8; ++version)
      QCOMPARE(f.stored(AppBehaviorSectionCollapseState::migrationFlag(version)), QVariant(true));
    QVERIFY(!AppBehaviorSectionCollapseState::isExpanded(QStringLiteral("quilloraTools"), *f.defaults));

    // A second start runs nothing again and writes no section key or flag.
    f.clearPosted();
    AppBehaviorSectionCollapseState::runMigrations(*f.defaults);
    for (const QString& key : f.writtenKeys)
      QVERIFY2(!key.startsWith(QStringLiteral("NotificationsTab.")) && !key.startsWith(QStringLiteral("Quillora.AppBehavior")),
               qPrintable(key));
  }

  void aFlagClearedByHandRunsThatMigrationAgain() {
    auto defaults = UserDefaults::makeScratch();
    AppBehaviorSectionCollapseState::runMigrations(*defaults);
    defaults->set(appBehaviorSectionExpandedKey(QStringLiteral("overlaySettings")), true);
    defaults->set(AppBehaviorSectionCollapseState::migrationFlag(5), false);
    AppBehaviorSectionCollapseState::runMigrations(*defaults);
    // V5 carried the state over to settingsAccess (V7 has run already, so it stays).
    QCOMPARE(defaults->object(appBehaviorSectionExpandedKey(QStringLiteral("settingsAccess"))), QVariant(true));
    QVERIFY(!defaults->hasStoredValue(appBehaviorSectionExpandedKey(QStringLiteral("overlaySettings"))));
    QCOMPARE(defaults->object(AppBehaviorSectionCollapseState::migrationFlag(5)), QVariant(true));
  }

  void storedValuesReadOnlyWhenTheyAreLosslessBooleans_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("one") << QVariant(qint64(1)) << true;
    QTest::newRow("zero") << QVariant(qint64(0)) << false;
    QTest::newRow("two") << QVariant(qint64(2)) << false;
    QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << false;
  }
  void storedValuesReadOnlyWhenTheyAreLosslessBooleans() {
    QFETCH(QVariant, value);
    QFETCH(bool, expanded);
    auto defaults = UserDefaults::makeScratch();
    const QString key = AppBehaviorSectionCollapseState::storageKey(QStringLiteral("quilloraTools"));
    QCOMPARE(key, QStringLiteral("NotificationsTab.section.quilloraTools.expanded"));
    defaults->set(key, value);
    QCOMPARE(AppBehaviorSectionCollapseState::isExpanded(QStringLiteral("quilloraTools"), *defaults), expanded);
    QCOMPARE(AppBehaviorSectionCollapseState::isExpandedStoringDefault(QStringLiteral("quilloraTools"), *defaults), expanded);
    QCOMPARE(defaults->object(key), value);  // never overwritten
  }

  void storingDefaultWritesCollapsedOnlyWhenAbsent() {
    auto defaults = UserDefaults::makeScratch();
    const QString key = AppBehaviorSectionCollapseState::storageKey(QStringLiteral("inAppBrowserInternetAccess"));
    QVERIFY(!AppBehaviorSectionCollapseState::isExpanded(QStringLiteral("inAppBrowserInternetAccess"), *defaults));
    QVERIFY(!defaults->hasStoredValue(key));
    QVERIFY(!AppBehaviorSectionCollapseState::isExpandedStoringDefault(QStringLiteral("inAppBrowserInternetAccess"), *defaults));
    QCOMPARE(defaults->object(key), QVariant(false));
  }

  void factoryResetCollapsesTheSectionsBeforeAnnouncingIt() {
    SettingsFixture f;
    auto settings = f.create();
    for (const QString& key : kCurrentCollapsedKeys) f.defaults->set(key, true);
    bool collapsedWhenAnnounced = false;
    f.center.addObserver(QStringLiteral("AppSettingsChanged"), [&](const Notification&) {
      collapsedWhenAnnounced = true;
      for (const QString& key : kCurrentCollapsedKeys) collapsedWhenAnnounced &= f.stored(key) == QVariant(false);
    });
    QVERIFY(applyFactoryDefaults(*settings));
    QVERIFY(collapsedWhenAnnounced);
  }
};

QUILLORA_TEST_MAIN(SettingsSectionStateTest)
#include "test_settings_section_state.moc"
