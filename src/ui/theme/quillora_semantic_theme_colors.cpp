#include "ui/theme/quillora_semantic_theme_colors.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_system_colors.h"

QuilloraSemanticThemeColors QuilloraSemanticThemeColors::resolve(const QuilloraUIThemeDefinition& d, ColorScheme s) {
  const QuilloraUIThemeColors& c = d.colors;
  const bool dark = s == ColorScheme::dark;
  const bool hc = d.chromeProfile == QuilloraUIThemeChromeProfile::highContrast;
  const bool eo = d.chromeProfile == QuilloraUIThemeChromeProfile::essentialOutline;
  const QVSemanticColorPalette p = hc ? QVSemanticColorPalette::highContrast() : QVSemanticColorPalette{};
  const QColor white = SystemColors::white();
  const QColor control = ThemeSystemColors::controlBackground(s);

  QuilloraSemanticThemeColors k;
  k.background = c.windowBackground;
  k.surface1 = c.sidebarBackground;
  k.surface2 = c.cardBackground;
  k.surface3 = hc ? p.surface3 : atPercent(c.cardBackground, dark ? 88 : 92);
  k.textPrimary = c.primaryText;
  k.textSecondary = c.secondaryText;
  k.textMuted = hc ? p.textMuted : atPercent(c.secondaryText, 85);
  k.textDisabled = hc ? p.textDisabled : atPercent(c.secondaryText, 55);
  k.accent = hc ? p.accent : c.accent;
  k.accentHover = atPercent(k.accent, 88);
  k.accentActive = atPercent(k.accent, 78);
  k.border = c.border;
  k.borderSubtle = c.divider;
  k.borderStrong = c.border;
  k.hoverSurface = hc ? p.surfaceHover : atPercent(c.cardBackground, dark ? 90 : 96);
  k.activeSurface = hc ? p.surfaceActive : c.windowBackground;
  k.focusRing = atPercent(k.accent, 35);
  k.selectedFill = atPercent(k.accent, dark ? 22 : 14);
  const QColor green = colorblindAdjustedColor(SystemColors::green());
  const QColor red = colorblindAdjustedColor(SystemColors::red());
  const QColor orange = colorblindAdjustedColor(SystemColors::orange());
  k.success = eo ? ThemeSystemColors::secondary(s) : green;
  k.error = eo ? ThemeSystemColors::primary(s) : red;
  k.warning = eo ? atPercent(ThemeSystemColors::secondary(s), 72) : orange;
  k.toggleOff = hc ? p.border : control;
  k.toggleOn = hc ? p.accent : c.toggleOn;
  k.toggleThumb = hc ? c.primaryText : white;
  k.toggleThumbOnAccent = hc ? c.windowBackground : white;
  k.sliderTrack = hc ? p.border : control;
  k.sliderFill = k.accent;
  k.sliderThumb = hc ? c.primaryText : white;
  k.sliderThumbOnAccent = hc ? c.windowBackground : white;
  k.iconDefault = c.secondaryText;
  k.iconHover = c.primaryText;
  k.recordingOverlayBackground = hc ? atPercent(c.windowBackground, 72) : atPercent(c.cardBackground, 92);
  k.recordingPulse = eo ? ThemeSystemColors::primary(s) : red;
  k.primaryButtonText = hc ? c.windowBackground : white;
  return k;
}

const QList<QuilloraSemanticThemeColorField>& quilloraSemanticThemeColorFields() {
  using K = QuilloraSemanticThemeColors;
  static const QList<QuilloraSemanticThemeColorField> fields = {
      {"background", &K::background},
      {"surface1", &K::surface1},
      {"surface2", &K::surface2},
      {"surface3", &K::surface3},
      {"textPrimary", &K::textPrimary},
      {"textSecondary", &K::textSecondary},
      {"textMuted", &K::textMuted},
      {"textDisabled", &K::textDisabled},
      {"accent", &K::accent},
      {"accentHover", &K::accentHover},
      {"accentActive", &K::accentActive},
      {"border", &K::border},
      {"borderSubtle", &K::borderSubtle},
      {"borderStrong", &K::borderStrong},
      {"hoverSurface", &K::hoverSurface},
      {"activeSurface", &K::activeSurface},
      {"focusRing", &K::focusRing},
      {"selectedFill", &K::selectedFill},
      {"success", &K::success},
      {"error", &K::error},
      {"warning", &K::warning},
      {"toggleOff", &K::toggleOff},
      {"toggleOn", &K::toggleOn},
      {"toggleThumb", &K::toggleThumb},
      {"toggleThumbOnAccent", &K::toggleThumbOnAccent},
      {"sliderTrack", &K::sliderTrack},
      {"sliderFill", &K::sliderFill},
      {"sliderThumb", &K::sliderThumb},
      {"sliderThumbOnAccent", &K::sliderThumbOnAccent},
      {"iconDefault", &K::iconDefault},
      {"iconHover", &K::iconHover},
      {"recordingOverlayBackground", &K::recordingOverlayBackground},
      {"recordingPulse", &K::recordingPulse},
      {"primaryButtonText", &K::primaryButtonText},
  };
  return fields;
}
