#pragma once

#include "ui/theme/theme_context.h"

#include <QMargins>
#include <QRectF>

class QPainter;

// The frame of a settings card by chrome profile: its three layouts and its surface.
namespace GroupBoxCardStyle {

struct Layout {
  QMargins header;       // left/right, top, bottom around the header row
  int headerMinimumHeight = 0;
  bool divider = false;  // a 1-point rule between header and content
  int dividerInset = 0;
  QMargins content;
};
Layout layout(const ThemeContext& ctx);
QColor dividerColor(const ThemeContext& ctx);
// The card's corner radius: the light scheme's, in either scheme.
double cornerRadius(QuilloraUITheme theme);
// The surface under the card's content (not its border or shadows).
void paintSurface(QPainter& p, const QRectF& card, const ThemeContext& ctx, double r);

}  // namespace GroupBoxCardStyle
