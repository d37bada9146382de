#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "settings/store/settings_menu_presentation.h"

#include <QtTest>

// The stored presentation, or the one derived once from the three older switches.
class SettingsMenuPresentationTest : public QObject {
  Q_OBJECT

 private slots:
  void resolveStored_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("storedAfter");
    const QString full = QStringLiteral("ShowFullSettingsInMenuBar"), enabled = QStringLiteral("SettingsPopoutLauncherEnabled"),
                  row = QStringLiteral("ShowSettingsPopoutLauncherInMenuBar"),
                  key = QStringLiteral("QuilloraSettingsMenuPresentation");
    QTest::newRow("nothing") << QVariantMap{} << "fullSettingsOnly" << "fullSettingsOnly";
    QTest::newRow("full off") << QVariantMap{{full, false}} << "none" << "none";
    QTest::newRow("launcher row only")
        << QVariantMap{{full, false}, {enabled, true}, {row, true}} << "settingsSectionsOnly" << "settingsSectionsOnly";
    QTest::newRow("full and launcher row") << QVariantMap{{enabled, true}, {row, true}} << "both" << "both";
    QTest::newRow("launcher on, row off") << QVariantMap{{enabled, true}, {row, false}} << "fullSettingsOnly"
                                          << "fullSettingsOnly";
    QTest::newRow("launcher disabled ignores the row") << QVariantMap{{enabled, false}, {row, true}}
                                                       << "fullSettingsOnly" << "fullSettingsOnly";
    QTest::newRow("row stored as text is absent")
        << QVariantMap{{full, false}, {enabled, true}, {row, QStringLiteral("true")}} << "none" << "none";
    QTest::newRow("full stored as text counts as on") << QVariantMap{{full, QStringLiteral("false")}}
                                                      << "fullSettingsOnly" << "fullSettingsOnly";
    QTest::newRow("stored value wins") << QVariantMap{{key, QStringLiteral("both")}, {full, false}, {enabled, false}}
                                       << "both" << "both";
    QTest::newRow("unknown stored value reads as settings only, unrewritten")
        << QVariantMap{{key, QStringLiteral("Both")}, {full, false}} << "fullSettingsOnly" << "Both";
  }
  void resolveStored() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, expected);
    QFETCH(QString, storedAfter);
    auto defaults = UserDefaults::makeScratch();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
      if (it.value().metaType().id() == QMetaType::Bool) defaults->set(it.key(), it.value().toBool());
      else defaults->set(it.key(), it.value().toString());
    }
    QCOMPARE(caseName(SettingsMenuPresentationRules::resolveStored(*defaults)), expected);
    QCOMPARE(defaults->stringOr(QStringLiteral("QuilloraSettingsMenuPresentation"), {}), storedAfter);
    // The older keys are left as they were.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) QCOMPARE(defaults->object(it.key()), it.value());
  }

  void neitherDescriptionQuotesShortcuts() {
    const QString text = SettingsMenuPresentationRules::description(SettingsMenuPresentation::none, QString(),
                                                                    QStringLiteral("Ctrl+Alt+L"));
    QVERIFY(text.contains(QStringLiteral("Open Settings (not assigned) and Settings Sections (Ctrl+Alt+L)")));
    QCOMPARE(SettingsMenuPresentationRules::optionTitle(SettingsMenuPresentation::settingsSectionsOnly),
             QStringLiteral("Settings Sections only"));
  }
};

QUILLORA_TEST_MAIN(SettingsMenuPresentationTest)
#include "test_settings_menu_presentation.moc"
