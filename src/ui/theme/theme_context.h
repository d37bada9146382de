#pragma once

#include "ui/theme/quillora_semantic_theme_colors.h"
#include "ui/theme/quillora_ui_theme.h"

#include <QFont>
#include <QString>
#include <optional>

// What a control body draws from: D, the definition of the theme for the scheme, and K, the
// semantic colours derived from it, both built at each paint and never kept.
struct ThemeContext {
  QuilloraUITheme theme = QuilloraUITheme::modern;
  ColorScheme scheme = ColorScheme::light;
  QuilloraUIThemeDefinition d;
  QuilloraSemanticThemeColors k;

  static ThemeContext make(QuilloraUITheme theme, ColorScheme scheme) {
    ThemeContext c;
    c.theme = theme;
    c.scheme = scheme;
    c.d = QuilloraUIThemes::definition(theme, scheme);
    c.k = QuilloraSemanticThemeColors::resolve(c.d, scheme);
    return c;
  }
  bool dark() const { return scheme == ColorScheme::dark; }
  QuilloraUIThemeChromeProfile profile() const { return d.chromeProfile; }
};

// A control's interaction state as the widget tracks it. `pressedAmount` runs from 0 to 1 where
// a body eases its pressed look; elsewhere it equals `pressed`.
struct ControlState {
  bool pressed = false;
  bool hovered = false;
  bool enabled = true;
  double pressedAmount = 0;
};

struct GlassyButtonArgs {
  QColor color;
  bool isProminent = false;
  bool isCompact = false;
  QString label;
  QFont font;  // the context's font; bodies that set their own ignore it
  QString symbol;  // drawn before the label, 8 apart; none when empty
};

struct SegmentLayoutMetrics {
  double fontSize = 13;
  double verticalPadding = 12;
  double horizontalPadding = 10;
  double cornerRadius = 10;
};

enum class SelectableOptionButtonLayout { roundedRect, circle };

struct SelectableOptionButtonArgs {
  bool isSelected = false;
  QColor accentColor;
  double cornerRadius = 10;
  bool isCompact = false;
  std::optional<SegmentLayoutMetrics> layoutMetrics;
  SelectableOptionButtonLayout layout = SelectableOptionButtonLayout::roundedRect;
  bool showsAccentFill = true;
  QString label;
  QFont font;
};

// Pixels per point: the themes' measures are in points, drawn 1:1 in device-independent pixels.
inline QFont themedFont(const QFont& base, double pointSize, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(qMax(1, qRound(pointSize)));
  f.setWeight(weight);
  return f;
}
