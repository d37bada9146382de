#include "ui/theme/quillora_ui_theme.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_system_colors.h"

namespace {

using Profile = QuilloraUIThemeChromeProfile;
using Toggle = QuilloraUIThemeTogglePresentation;
using IconMode = QuilloraSettingsIconMode;

struct ThemeStructure {
  Profile profile;
  QuilloraUIThemeSpacing spacing;
  QuilloraUIThemeBorders borders;  // controlStrokeWidth of the light scheme
  bool transparencyGradientsAnimations;
  bool decorativeIcons;
  bool boldSectionHeaders;
  Toggle toggle;
  bool classicIconBadge;
  IconMode iconMode;
};

const ThemeStructure& structureOf(QuilloraUITheme theme) {
  static const ThemeStructure table[] = {
      {Profile::modernDecorated, {24, 24, 24, 12, 16, 28}, {3, 1, 1.5, 3, false}, true, true, false, Toggle::pill,
       false, IconMode::decorated},
      {Profile::classicDecorated, {24, 24, 24, 14, 16, 28}, {1, 1.25, 2.5, 0, false}, true, true, false,
       Toggle::classicPill, true, IconMode::decorated},
      {Profile::folioEditorial, {28, 24, 4, 2, 3, 6}, {1, 1, 1, 0, false}, false, true, true, Toggle::pill, false,
       IconMode::decorated},
      {Profile::flatAccent, {24, 24, 24, 12, 16, 28}, {1, 1, 1, 0, false}, false, false, false, Toggle::pill, false,
       IconMode::performance},
      {Profile::essentialOutline, {24, 24, 10, 8, 8, 16}, {0.5, 0.5, 1, 0, true}, false, false, false, Toggle::pill,
       false, IconMode::essential},
      {Profile::terraceLayered, {24, 24, 14, 8, 8, 16}, {1, 1, 1.5, 0, false}, false, true, false, Toggle::rectTrack,
       false, IconMode::decorated},
      {Profile::highContrast, {24, 24, 8, 6, 4, 12}, {2, 2, 2, 0, false}, false, true, true, Toggle::borderedSwitch,
       false, IconMode::performance},
  };
  return table[int(theme)];
}

QList<QuilloraUIThemeShadowLayer> shadowsOf(QuilloraUITheme theme, ColorScheme scheme) {
  switch (theme) {
    case QuilloraUITheme::modern:
      return {{0.15, 12, 0, 6, true}, {0.08, 4, 0, 2, false}, {0.10, 2, 0, 1, false}};
    case QuilloraUITheme::classic:
      if (scheme == ColorScheme::dark) return {{0.42, 22, 0, 10, false}, {0.18, 4, 0, 2, false}};
      return {{0.26, 18, 0, 8, false}, {0.10, 4, 0, 2, false}};
    case QuilloraUITheme::folio: return {{0.12, 0, 1, 1, false}};
    case QuilloraUITheme::terrace: return {{0.10, 6, 0, 3, false}};
    case QuilloraUITheme::highContrast: return {{0.35, 2, 0, 1, false}, {0.45, 18, 0, 6, false}};
    case QuilloraUITheme::performance:
    case QuilloraUITheme::essential: return emptyShadowLayers();
  }
  return emptyShadowLayers();
}

QColor adjusted(const QColor& c) { return colorblindAdjustedColor(c); }

double byScheme(ColorScheme s, double light, double dark) { return s == ColorScheme::dark ? dark : light; }

QuilloraUIThemeColors systemColorSet(ColorScheme s, const QColor& accent, const QColor& toggle) {
  using namespace ThemeSystemColors;
  QuilloraUIThemeColors c;
  c.windowBackground = windowBackground(s);
  c.sidebarBackground = c.cardBackground = controlBackground(s);
  c.primaryText = primary(s);
  c.secondaryText = secondary(s);
  c.accent = accent;
  c.toggleOn = toggle;
  c.sidebarSelectionFill = atPercent(accent, byScheme(s, 18, 28));
  c.sidebarSelectionText = accent;
  c.border = c.divider = separator(s);
  return c;
}

struct FixedColors {
  QColor window, sidebar, card, primary, secondary, border, divider;
};

QuilloraUIThemeColors fixedColorSet(const FixedColors& f) {
  QuilloraUIThemeColors c;
  c.windowBackground = f.window;
  c.sidebarBackground = f.sidebar;
  c.cardBackground = f.card;
  c.primaryText = f.primary;
  c.secondaryText = f.secondary;
  c.border = f.border;
  c.divider = f.divider;
  return c;
}

// The folio paper and rule colours, shared with its ruled-paper backdrop.
const QColor& folioPaper(ColorScheme s) {
  static const QColor light = srgb(0.96, 0.94, 0.90), dark = srgb(0.11, 0.10, 0.09);
  return s == ColorScheme::dark ? dark : light;
}
const QColor& folioRule(ColorScheme s) {
  static const QColor light = srgb(0.78, 0.74, 0.68), dark = srgb(0.32, 0.29, 0.26);
  return s == ColorScheme::dark ? dark : light;
}

QuilloraUIThemeColors colorsOf(QuilloraUITheme theme, ColorScheme s) {
  const bool dark = s == ColorScheme::dark;
  switch (theme) {
    case QuilloraUITheme::modern:
      return systemColorSet(s, adjusted(SystemColors::blue()), atPercent(adjusted(SystemColors::orange()), 80));
    case QuilloraUITheme::classic:
      return systemColorSet(s, adjusted(SystemColors::orange()), classicToggleOnColor());
    case QuilloraUITheme::essential: {
      using namespace ThemeSystemColors;
      QuilloraUIThemeColors c = systemColorSet(s, secondary(s), atPercent(secondary(s), 80));
      c.cardBackground = windowBackground(s);
      return c;
    }
    case QuilloraUITheme::folio: {
      QuilloraUIThemeColors c =
          dark ? fixedColorSet({folioPaper(s), srgb(0.14, 0.13, 0.11), srgb(0.17, 0.16, 0.14), srgb(0.94, 0.92, 0.88),
                                srgb(0.62, 0.58, 0.52), folioRule(s), folioRule(s)})
               : fixedColorSet({folioPaper(s), srgb(0.94, 0.91, 0.86), srgb(0.99, 0.98, 0.96), srgb(0.14, 0.12, 0.10),
                                srgb(0.42, 0.38, 0.34), folioRule(s), folioRule(s)});
      const QColor a = adjusted(SystemColors::orange());
      c.accent = a;
      c.toggleOn = a;
      c.sidebarSelectionFill = atPercent(a, dark ? 22 : 14);
      c.sidebarSelectionText = a;
      c.sectionHeaderForeground = c.primaryText;
      return c;
    }
    case QuilloraUITheme::performance: {
      QuilloraUIThemeColors c =
          dark ? fixedColorSet({srgb(0.09, 0.09, 0.10), srgb(0.12, 0.12, 0.13), srgb(0.16, 0.16, 0.17),
                                srgb(0.94, 0.94, 0.96), srgb(0.58, 0.58, 0.62), srgb(0.28, 0.28, 0.28),
                                srgb(0.24, 0.24, 0.24)})
               : fixedColorSet({srgb(0.96, 0.96, 0.97), srgb(0.98, 0.98, 0.99), srgb(1, 1, 1), srgb(0.10, 0.10, 0.12),
                                srgb(0.40, 0.40, 0.43), srgb(0.85, 0.86, 0.88), srgb(0.88, 0.89, 0.91)});
      const QColor a = adjusted(SystemColors::blue());
      const QColor b = dark ? atPercent(a, 85) : a;
      c.accent = b;
      c.toggleOn = b;
      c.sidebarSelectionFill = atPercent(b, dark ? 22 : 14);
      c.sidebarSelectionText = b;
      return c;
    }
    case QuilloraUITheme::terrace: return terraceThemeColors(s, adjusted(SystemColors::purple()));
    case QuilloraUITheme::highContrast: {
      const QVSemanticColorPalette p = QVSemanticColorPalette::highContrast();
      QuilloraUIThemeColors c = fixedColorSet({p.background, p.surface1, p.surface2, p.textPrimary, p.textSecondary,
                                               p.border, p.divider});
      c.accent = c.toggleOn = p.accent;
      c.sidebarSelectionFill = atPercent(p.accent, dark ? 28 : 18);
      c.sidebarSelectionText = c.primaryText;
      c.sectionHeaderForeground = c.primaryText;
      return c;
    }
  }
  return {};
}

}  // namespace

namespace QuilloraUIThemes {

QList<QuilloraUITheme> allCases() {
  return {QuilloraUITheme::modern,    QuilloraUITheme::classic, QuilloraUITheme::folio,
          QuilloraUITheme::performance, QuilloraUITheme::essential, QuilloraUITheme::terrace,
          QuilloraUITheme::highContrast};
}

QString rawValue(QuilloraUITheme theme) { return caseName(theme); }

std::optional<QuilloraUITheme> fromRawValue(const QString& raw) { return caseNamed<QuilloraUITheme>(raw); }

QuilloraUITheme fromStoredValue(const QString& stored) {
  return fromRawValue(AppearanceSettings::themeFromStoredValue(stored)).value_or(QuilloraUITheme::modern);
}

bool supportsColorblindMode(QuilloraUITheme theme) {
  return AppearanceSettings::themeSupportsColorblindMode(rawValue(theme));
}

QuilloraUIThemeDefinition definition(QuilloraUITheme theme, ColorScheme scheme) {
  const ThemeStructure& s = structureOf(theme);
  QuilloraUIThemeDefinition d;
  d.chromeProfile = s.profile;
  d.colors = colorsOf(theme, scheme);
  d.spacing = s.spacing;
  d.borders = s.borders;
  if (theme == QuilloraUITheme::modern && scheme == ColorScheme::dark) d.borders.controlStrokeWidth = 2;
  d.shadows.layers = shadowsOf(theme, scheme);
  d.effects.usesTransparency = d.effects.usesGradients = d.effects.usesAnimations = s.transparencyGradientsAnimations;
  d.effects.showsDecorativeIcons = s.decorativeIcons;
  d.effects.usesBoldSectionHeaders = s.boldSectionHeaders;
  d.effects.togglePresentation = s.toggle;
  d.effects.usesClassicIconBadge = s.classicIconBadge;
  d.effects.settingsIconMode = s.iconMode;
  return d;
}

QString rawValue(QuilloraUIThemeChromeProfile profile) {
  static const char* names[] = {"modernDecorated", "classicDecorated", "folioEditorial", "flatAccent",
                                "essentialOutline", "terraceLayered",  "highContrast"};
  return QString::fromLatin1(names[int(profile)]);
}

QString rawValue(QuilloraUIThemeTogglePresentation presentation) {
  static const char* names[] = {"pill", "classicPill", "rectTrack", "borderedSwitch"};
  return QString::fromLatin1(names[int(presentation)]);
}

QString rawValue(QuilloraSettingsIconMode mode) {
  static const char* names[] = {"decorated", "performance", "essential"};
  return QString::fromLatin1(names[int(mode)]);
}

QString rawValue(ColorScheme scheme) {
  return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

}  // namespace QuilloraUIThemes

QColor classicToggleOnColor() {
  static const QColor color = atPercent(colorblindAdjustedColor(SystemColors::orange()), 80);
  return color;
}

QColor folioPaperColor(ColorScheme scheme) { return folioPaper(scheme); }
QColor folioRuleColor(ColorScheme scheme) { return folioRule(scheme); }
