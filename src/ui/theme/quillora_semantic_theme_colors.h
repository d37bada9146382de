#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>

// The 34 named colours controls and surfaces draw from, derived from a definition and a scheme.
struct QuilloraSemanticThemeColors {
  QColor background, surface1, surface2, surface3;
  QColor textPrimary, textSecondary, textMuted, textDisabled;
  QColor accent, accentHover, accentActive;
  QColor border, borderSubtle, borderStrong;
  QColor hoverSurface, activeSurface, focusRing, selectedFill;
  QColor success, error, warning;
  QColor toggleOff, toggleOn, toggleThumb, toggleThumbOnAccent;
  QColor sliderTrack, sliderFill, sliderThumb, sliderThumbOnAccent;
  QColor iconDefault, iconHover;
  QColor recordingOverlayBackground, recordingPulse, primaryButtonText;
  bool operator==(const QuilloraSemanticThemeColors&) const = default;

  // Pure but for the colour-vision mapping, applied at the call.
  static QuilloraSemanticThemeColors resolve(const QuilloraUIThemeDefinition& definition, ColorScheme colorScheme);
};

// Field names in declaration order with a getter each, for dumps and table tests.
struct QuilloraSemanticThemeColorField {
  const char* name;
  QColor QuilloraSemanticThemeColors::*member;
};
const QList<QuilloraSemanticThemeColorField>& quilloraSemanticThemeColorFields();
