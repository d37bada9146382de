#include "capture_targets/views/window_picker_look.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace WindowPickerLook {

QColor selectionAccent(const QWidget* widget) {
  AppSettings* settings = ThemeEnvironment::settings(widget);
  QColor colour = AppearanceSettings::windowHighlightColor(settings ? *settings : AppSettings::shared());
  if (isBrownColor(colour)) colour = SystemColors::orange();
  return colorblindAdjustedNSColor(colour);
}

QColor windowBackground(const QWidget* widget) { return ThemeEnvironment::context(widget).d.colors.windowBackground; }

QColor primaryText(const QWidget* widget) { return ThemeEnvironment::context(widget).d.colors.primaryText; }

QColor secondaryText(const QWidget* widget) { return ThemeEnvironment::context(widget).d.colors.secondaryText; }

bool essentialIcons(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

QColor warningTint(const QWidget* widget) {
  return essentialIcons(widget) ? secondaryText(widget) : SystemColors::orange();
}

QColor actionTint(const QWidget* widget) {
  return essentialIcons(widget) ? secondaryText(widget) : colorblindAdjustedColor(SystemColors::blue());
}

QColor neutralTint() { return colorblindAdjustedColor(SystemColors::gray()); }

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(colour.alphaF() * alpha));
  return colour;
}

void paintWarningSymbol(QPainter& p, const QRectF& rect, const QColor& colour) {
  if (ThemeSymbol::exists(QStringLiteral("exclamationmark.triangle.fill")) &&
      ThemeSymbol::paint(p, rect, QStringLiteral("exclamationmark.triangle.fill"), rect.height(), colour))
    return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(rect.center().x(), rect.top() + 1);
  triangle.lineTo(rect.right() - 1, rect.bottom() - 1);
  triangle.lineTo(rect.left() + 1, rect.bottom() - 1);
  triangle.closeSubpath();
  p.fillPath(triangle, colour);
  p.setPen(QPen(Qt::white, 1.6));
  const double x = rect.center().x();
  p.drawLine(QPointF(x, rect.top() + rect.height() * 0.38), QPointF(x, rect.top() + rect.height() * 0.68));
  p.drawPoint(QPointF(x, rect.top() + rect.height() * 0.80));
  p.restore();
}

}  // namespace WindowPickerLook
