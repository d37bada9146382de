#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/quillora_semantic_theme_colors.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_system_colors.h"

#include <QtTest>

namespace {
QuilloraSemanticThemeColors resolved(QuilloraUITheme theme, ColorScheme scheme) {
  return QuilloraSemanticThemeColors::resolve(QuilloraUIThemes::definition(theme, scheme), scheme);
}
}  // namespace

class SemanticColorsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { setColorVisionSettingsSource({}); }

  void modernSurfacesFollowTheScheme() {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
      const bool dark = scheme == ColorScheme::dark;
      const QColor control = ThemeSystemColors::controlBackground(scheme);
      const auto k = resolved(QuilloraUITheme::modern, scheme);
      QCOMPARE(k.surface3, atPercent(control, dark ? 88 : 92));
      QCOMPARE(k.hoverSurface, atPercent(control, dark ? 90 : 96));
      QCOMPARE(k.selectedFill, atPercent(k.accent, dark ? 22 : 14));
      QCOMPARE(k.accentHover, atPercent(k.accent, 88));
      QCOMPARE(k.accentActive, atPercent(k.accent, 78));
      QCOMPARE(k.toggleThumb, QColor(Qt::white));
      QCOMPARE(k.primaryButtonText, QColor(Qt::white));
    }
  }

  // Essential status colours are monochrome whatever the colour-vision settings.
  void essentialStatusColoursIgnoreColourVision_data() {
    QTest::addColumn<bool>("redGreen");
    QTest::addColumn<bool>("blueYellow");
    QTest::newRow("no mode") << false << false;
    QTest::newRow("red-green") << true << false;
    QTest::newRow("blue-yellow") << false << true;
  }
  void essentialStatusColoursIgnoreColourVision() {
    QFETCH(bool, redGreen);
    QFETCH(bool, blueYellow);
    ColorVisionSettings s;
    s.redGreenColorblindModeEnabled = redGreen;
    s.blueYellowColorblindModeEnabled = blueYellow;
    setColorVisionSettingsSource([s] { return s; });
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
      const auto k = resolved(QuilloraUITheme::essential, scheme);
      const QColor secondary = ThemeSystemColors::secondary(scheme), primary = ThemeSystemColors::primary(scheme);
      QCOMPARE(k.success, secondary);
      QCOMPARE(k.error, primary);
      QCOMPARE(k.warning, atPercent(secondary, 72));
      QCOMPARE(k.recordingPulse, primary);
      QCOMPARE(k.accent, secondary);  // every accent shade is grey
    }
  }

  void highContrastUsesThePalette() {
    const QVSemanticColorPalette p = QVSemanticColorPalette::highContrast();
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
      const auto d = QuilloraUIThemes::definition(QuilloraUITheme::highContrast, scheme);
      const auto k = QuilloraSemanticThemeColors::resolve(d, scheme);
      QCOMPARE(k.toggleThumb, d.colors.primaryText);
      QCOMPARE(k.sliderThumb, d.colors.primaryText);
      QCOMPARE(k.primaryButtonText, d.colors.windowBackground);
      QCOMPARE(k.toggleThumbOnAccent, QColor("#0B0D0F"));
      QCOMPARE(k.toggleOff, p.border);
      QCOMPARE(k.toggleOn, p.accent);
      QCOMPARE(k.surface3, p.surface3);
      QCOMPARE(k.hoverSurface, p.surfaceHover);
      QCOMPARE(k.activeSurface, p.surfaceActive);
      QCOMPARE(k.selectedFill, atPercent(p.accent, scheme == ColorScheme::dark ? 22 : 14));
      QCOMPARE(k.recordingOverlayBackground, atPercent(QColor("#0B0D0F"), 72));
    }
  }

  void fixedPalettesAndColours() {
    const QVSemanticColorPalette hc = QVSemanticColorPalette::highContrast();
    QCOMPARE(hc.background, QColor("#0B0D0F"));
    QCOMPARE(hc.accent, QColor("#22C55E"));
    QCOMPARE(hc.error, QColor("#FF4D4F"));
    QCOMPARE(hc.warning, QColor("#FF6B4A"));
    QCOMPARE(hc.borderSubtle, QColor("#202830"));
    QCOMPARE(highContrastBadgeForeground(), QColor("#0B0D0F"));
    QVERIFY(terraceCardFill(ColorScheme::light) != terraceCardFill(ColorScheme::dark));
    QCOMPARE(terraceCardStroke(ColorScheme::dark), QColor::fromRgbF(0.227f, 0.22f, 0.208f));

    const QVSemanticColorPalette e = QVSemanticColorPalette::essential(ColorScheme::light);
    QCOMPARE(e.surface1, ThemeSystemColors::controlBackground(ColorScheme::light));
    QCOMPARE(e.textDisabled, atPercent(ThemeSystemColors::secondary(ColorScheme::light), 45));
    QCOMPARE(e.borderSubtle, atPercent(ThemeSystemColors::separator(ColorScheme::light), 65));
    QCOMPARE(e.error, ThemeSystemColors::primary(ColorScheme::light));
  }

  void everyFieldIsNamedOnce() {
    const auto& fields = quilloraSemanticThemeColorFields();
    QCOMPARE(fields.size(), 34);
    QSet<QString> names;
    for (const auto& f : fields) names.insert(QLatin1String(f.name));
    QCOMPARE(names.size(), 34);
  }
};

QUILLORA_TEST_MAIN(SemanticColorsTest)
#include "test_semantic_colors.moc"
