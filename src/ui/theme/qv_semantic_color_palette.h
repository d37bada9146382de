#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>

// The fixed 20-colour palettes some themes are drawn from.
struct QVSemanticColorPalette {
  QColor background, surface1, surface2, surface3;
  QColor textPrimary, textSecondary, textMuted, textDisabled;
  QColor accent, accentHover, accentActive;
  QColor border, borderSubtle, borderStrong;
  QColor surfaceHover, surfaceActive;
  QColor success, error, warning;
  QColor divider;
  bool operator==(const QVSemanticColorPalette&) const = default;

  // The same in both schemes; accent and status colours pass through the colour-vision mapping.
  static QVSemanticColorPalette highContrast();
  // From the system colours of the scheme.
  static QVSemanticColorPalette essential(ColorScheme scheme);
};

// The high-contrast background #0B0D0F, parsed once; also the symbol colour on its badges.
QColor highContrastBackground();
QColor highContrastBadgeForeground();
// The terrace theme's informational card and notice fill and outline: its inset surface and border.
QColor terraceCardFill(ColorScheme scheme);
QColor terraceCardStroke(ColorScheme scheme);
