#include "platform/testing/test_registry.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/quillora_settings_window_shell_metrics.h"
#include "settings_window/window/settings_tab_titles.h"
#include "settings_window/window/settings_window_shell_modifiers.h"
#include "fixtures/settings_window_test_rig.h"

#include <QtTest>

using ShadowLayers = QList<SettingsWindowShellShadowModifier::Layer>;

class SettingsTabsAndStylesTest : public QObject {
  Q_OBJECT

 private slots:
  void tabsParseExactlyAndAboutBecomesSupport() {
    QCOMPARE(SettingsTabTitles::allCases().size(), 8);
    QCOMPARE(SettingsTabTitles::allCases().last(), SettingsTab::about);
    QCOMPARE(settingsTabFromRawValue("saveLocation"), SettingsTab::saveLocation);
    for (const char* bad : {"Recording", "save_location", "", "3", " hotkeys"})
      QVERIFY2(!settingsTabFromRawValue(QString::fromLatin1(bad)), bad);
    QCOMPARE(restorableTab(quint8(SettingsTab::about)), SettingsTab::support);
    QCOMPARE(restorableTab(quint8(SettingsTab::support)), SettingsTab::support);
    QCOMPARE(restorableTab(42), SettingsTab::screenshots);
    QCOMPARE(SettingsTabTitles::stripTitle(SettingsTab::hotkeys), QStringLiteral("Shortcuts"));
    QCOMPARE(tabAccessibilityTitle(SettingsTab::saveLocation), QStringLiteral("Save Location"));
    QCOMPARE(SettingsTabTitles::nativeTitle(SettingsTab::notifications), QStringLiteral("App Behavior"));
  }

  // Stored style names match their case exactly; anything else is the fallback.
  void storedStylesParseCaseSensitively_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("frame open") << "QuilloraSettingsWindowStyle" << "open" << "open";
    QTest::newRow("frame Open") << "QuilloraSettingsWindowStyle" << "Open" << "standard";
    QTest::newRow("tab bar underline") << "QuilloraSettingsWindowTabBarStyle" << "underline" << "underline";
    QTest::newRow("tab bar Underline") << "QuilloraSettingsWindowTabBarStyle" << "Underline" << "standard";
    QTest::newRow("switch onOffCircles") << "QuilloraBooleanControlStyle" << "onOffCircles" << "onOffCircles";
    QTest::newRow("switch OnOffCircles") << "QuilloraBooleanControlStyle" << "OnOffCircles" << "switchTrack";
    QTest::newRow("switch absent") << "QuilloraBooleanControlStyle" << "" << "switchTrack";
  }
  void storedStylesParseCaseSensitively() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    SettingsWindowTestRig rig;
    if (!stored.isEmpty()) rig.defaults->set(key, stored);
    rig.reload();
    QCOMPARE(rig.settings->value(*AppSettings::settingNamed(key)).toString(), expected);
  }

  void shellMetricsFollowTheFrameStyle_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("padding");
    QTest::addColumn<bool>("gradients");
    QTest::addColumn<bool>("doubleShadow");
    QTest::addColumn<bool>("singleShadow");
    QTest::addColumn<bool>("hasDelta");
    QTest::addColumn<bool>("controlFill");
    QTest::addColumn<double>("border");
    QTest::newRow("standard") << int(QuilloraSettingsWindowStyle::standard) << 28.0 << 24.0 << true << true << false << true << true << 2.0;
    QTest::newRow("reduced") << int(QuilloraSettingsWindowStyle::reduced) << 18.0 << 14.0 << false << false << true << false << true << 1.0;
    QTest::newRow("light") << int(QuilloraSettingsWindowStyle::light) << 8.0 << 6.0 << false << false << false << false << false << 1.0;
    QTest::newRow("open") << int(QuilloraSettingsWindowStyle::open) << 12.0 << 12.0 << false << false << true << false << true << 1.0;
  }
  void shellMetricsFollowTheFrameStyle() {
    QFETCH(int, style);
    QFETCH(double, radius);
    QFETCH(double, padding);
    QFETCH(bool, gradients);
    QFETCH(bool, doubleShadow);
    QFETCH(bool, singleShadow);
    QFETCH(bool, hasDelta);
    QFETCH(bool, controlFill);
    QFETCH(double, border);
    const auto m = QuilloraSettingsWindowShellMetrics::of(QuilloraSettingsWindowStyle(style));
    QCOMPARE(m.cornerRadius, radius);
    QCOMPARE(m.padding, padding);
    QCOMPARE(m.useShellGradients, gradients);
    QCOMPARE(m.useGradientRimStroke, gradients);
    QCOMPARE(m.usePrimaryOpacityBorder, gradients);
    QCOMPARE(m.useDoubleShadow, doubleShadow);
    QCOMPARE(m.useSingleShadow, singleShadow);
    QCOMPARE(m.backdropBrightnessDelta.has_value(), hasDelta);
    QCOMPARE(m.shellFillUsesControlBackground, controlFill);
    QCOMPARE(m.borderStrokeWidth, border);
    QCOMPARE(m, QuilloraSettingsWindowShellMetrics::of(QuilloraSettingsWindowStyle(style)));
  }

  void shadowsAndBrightness() {
    using Style = QuilloraSettingsWindowStyle;
    const auto standard = QuilloraSettingsWindowShellMetrics::of(Style::standard);
    QVERIFY(standard != QuilloraSettingsWindowShellMetrics::of(Style::reduced));
    QCOMPARE(*standard.backdropBrightnessDelta, -0.03);
    QCOMPARE(SettingsWindowShellShadowModifier::layers(standard, ColorScheme::dark),
             (ShadowLayers{{0.25, 12, 0, 6}, {0.10, 3, 0, 2}}));
    QCOMPARE(SettingsWindowShellShadowModifier::layers(standard, ColorScheme::light),
             (ShadowLayers{{0.14, 12, 0, 6}, {0.06, 3, 0, 2}}));
    QCOMPARE(SettingsWindowShellShadowModifier::layers(QuilloraSettingsWindowShellMetrics::of(Style::open), ColorScheme::dark),
             (ShadowLayers{{0.18, 8, 0, 4}}));
    QVERIFY(SettingsWindowShellShadowModifier::layers(QuilloraSettingsWindowShellMetrics::of(Style::light), ColorScheme::dark).isEmpty());

    // Brightness moves the HSV value and nothing else; no delta, no change.
    const QColor grey(100, 100, 100);
    QCOMPARE(OptionalBrightnessModifier::apply(grey, std::nullopt), grey);
    QVERIFY(qAbs(OptionalBrightnessModifier::apply(grey, 0.1).value() - 126) <= 1);
    const QColor red = OptionalBrightnessModifier::apply(QColor(200, 0, 0, 128), -0.2);
    QVERIFY(qAbs(red.value() - 149) <= 1);
    QCOMPARE(red.hsvSaturation(), 255);
    QCOMPARE(red.alpha(), 128);
    QCOMPARE(OptionalBrightnessModifier::apply(QColor(250, 250, 250), 0.5).value(), 255);
  }
};

QUILLORA_TEST_MAIN(SettingsTabsAndStylesTest)
#include "test_settings_tabs_and_styles.moc"
