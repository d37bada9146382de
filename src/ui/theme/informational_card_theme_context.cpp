#include "ui/theme/informational_card_theme_context.h"

#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"

#include <QFontMetricsF>
#include <QPainter>

using Profile = QuilloraUIThemeChromeProfile;
using ThemePaint::diagonalGradient;
using ThemePaint::fill;
using ThemePaint::horizontalGradient;
using ThemePaint::innerStroke;
using ThemePaint::roundedRect;
using ThemePaint::stroke;


void InformationalCardThemeContext::cardBackground(QPainter& p, const QRectF& rect, const QColor& a, double r) const {
  const auto& d = definition;
  const QPainterPath shape = roundedRect(rect, r);
  switch (profile()) {
    case Profile::modernDecorated:
      fill(p, shape, atPercent(a, 5));
      stroke(p, shape, atPercent(a, 15), 1);
      return;
    case Profile::folioEditorial:
      fill(p, shape, atPercent(a, 6));
      innerStroke(p, rect, r, d.colors.border, d.borders.insetStrokeWidth);
      return;
    case Profile::terraceLayered:
      fill(p, shape, terraceCardFill(colorScheme));
      innerStroke(p, rect, r, terraceCardStroke(colorScheme), d.borders.insetStrokeWidth);
      return;
    case Profile::highContrast:
      fill(p, shape, d.colors.cardBackground);
      innerStroke(p, rect, r, d.colors.border, d.borders.insetStrokeWidth);
      return;
    default:
      fill(p, shape, d.colors.cardBackground);
      stroke(p, shape, d.colors.border, 1);
      return;
  }
}

void InformationalCardThemeContext::headerBackground(QPainter& p, const QRectF& rect, const QColor& a,
                                                     double r) const {
  const auto& d = definition;
  const QPainterPath shape = roundedRect(rect, r);
  switch (profile()) {
    case Profile::modernDecorated:
      fill(p, shape, diagonalGradient(rect, {atPercent(a, 10), atPercent(a, 5)}));
      stroke(p, shape, atPercent(a, 25), 1);
      return;
    case Profile::folioEditorial:
      fill(p, shape, atPercent(a, 6));
      innerStroke(p, rect, r, d.colors.border, d.borders.insetStrokeWidth);
      return;
    case Profile::terraceLayered:
      fill(p, shape, terraceCardFill(colorScheme));
      innerStroke(p, rect, r, terraceCardStroke(colorScheme), d.borders.insetStrokeWidth);
      return;
    case Profile::highContrast:
      fill(p, shape, atPercent(a, 10));
      innerStroke(p, rect, r, d.colors.border, d.borders.insetStrokeWidth);
      return;
    default:
      fill(p, shape, atPercent(a, 6));
      stroke(p, shape, d.colors.border, 1);
      return;
  }
}

void InformationalCardThemeContext::metricBackground(QPainter& p, const QRectF& rect, const QColor& a,
                                                     double r) const {
  const auto& d = definition;
  const QPainterPath shape = roundedRect(rect, r);
  switch (profile()) {
    case Profile::modernDecorated:
      fill(p, shape, diagonalGradient(rect, {atPercent(a, 8), atPercent(a, 3)}));
      stroke(p, shape, atPercent(a, 15), 0.5);
      return;
    case Profile::folioEditorial:
    case Profile::terraceLayered:
      fill(p, shape, atPercent(a, 8));
      stroke(p, shape, d.colors.border, 0.5);
      return;
    case Profile::highContrast:
      fill(p, shape, atPercent(a, 8));
      innerStroke(p, rect, r, d.colors.border, d.borders.insetStrokeWidth);
      return;
    default:
      fill(p, shape, atPercent(a, 6));
      stroke(p, shape, d.colors.border, 0.5);
      return;
  }
}

InformationalCardThemeContext::TextStyle InformationalCardThemeContext::titleText(const QFont& base,
                                                                                  const QRectF& rect) const {
  const QColor primary = definition.colors.primaryText;
  switch (profile()) {
    case Profile::modernDecorated: {
      const QColor label = ThemeSystemColors::primary(colorScheme);
      return {std::nullopt, horizontalGradient(rect, {label, atPercent(label, 80)})};
    }
    case Profile::folioEditorial: return {themedFont(base, 17, QFont::Black), primary};
    case Profile::terraceLayered: return {themedFont(base, 15, QFont::DemiBold), primary};
    case Profile::highContrast: return {themedFont(base, 17, QFont::Bold), primary};
    default: return {std::nullopt, primary};
  }
}

void InformationalCardThemeContext::paintTitle(QPainter& p, const QRectF& rect, const QString& title,
                                               const QFont& base) const {
  const TextStyle style = titleText(base, rect);
  p.save();
  p.setFont(style.font.value_or(base));
  p.setPen(QPen(style.brush, 1));
  p.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, title);
  p.restore();
}

std::optional<double> InformationalCardThemeContext::iconBadgeCornerRadius(double z) const {
  if (definition.effects.settingsIconMode == QuilloraSettingsIconMode::essential) return std::nullopt;
  switch (profile()) {
    case Profile::highContrast: return std::max(4 * z / 32, 2.0);
    case Profile::terraceLayered: return std::max(6 * z / 32, 4.0);
    case Profile::folioEditorial: return 2.0;
    default: return std::nullopt;
  }
}

void InformationalCardThemeContext::iconBadge(QPainter& p, const QRectF& rect, const QString& symbol,
                                              const QColor& a, double f, double z) const {
  const auto& d = definition;
  const QRectF badge(rect.center() - QPointF(z / 2, z / 2), QSizeF(z, z));
  const auto symbolIn = [&](const QColor& color) { ThemeSymbol::paint(p, badge, symbol, f, color); };
  if (d.effects.settingsIconMode == QuilloraSettingsIconMode::essential) {
    symbolIn(ThemeSystemColors::secondary(colorScheme));
    return;
  }
  switch (profile()) {
    case Profile::highContrast: {
      const double radius = *iconBadgeCornerRadius(z);
      fill(p, roundedRect(badge, radius), a);
      innerStroke(p, badge, radius, d.colors.border, 2);
      symbolIn(highContrastBadgeForeground());
      return;
    }
    case Profile::terraceLayered:
      fill(p, roundedRect(badge, *iconBadgeCornerRadius(z)), a);
      symbolIn(Qt::white);
      return;
    case Profile::folioEditorial:
      fill(p, roundedRect(badge, 2), a);
      symbolIn(Qt::white);
      return;
    default: break;
  }
  if (d.effects.settingsIconMode == QuilloraSettingsIconMode::performance) {
    symbolIn(a);
    return;
  }
  if (profile() == Profile::modernDecorated) {
    QPainterPath outer, middle, inner;
    outer.addEllipse(badge);
    middle.addEllipse(badge.adjusted(2, 2, -2, -2));
    inner.addEllipse(badge.adjusted(4, 4, -4, -4));
    fill(p, outer, diagonalGradient(badge, {atPercent(a, 25), atPercent(a, 8)}));
    fill(p, middle, diagonalGradient(middle.boundingRect(), {atPercent(Qt::white, 40), QColor(Qt::transparent)}));
    stroke(p, inner, ThemePaint::verticalGradient(inner.boundingRect(), {atPercent(a, 40), atPercent(a, 10)}), 2);
    symbolIn(a);  // the symbol's a → a at 80 % gradient is within a tint of its own colour
    return;
  }
  QPainterPath circle;
  circle.addEllipse(badge);
  fill(p, circle, atPercent(a, 12));
  symbolIn(a);
}

QFont InformationalCardThemeContext::tagPillFont(const QFont& base) const {
  switch (profile()) {
    case Profile::folioEditorial:
    case Profile::highContrast: return themedFont(base, 12, QFont::Bold);
    case Profile::terraceLayered: return themedFont(base, 12, QFont::DemiBold);
    default: return base;
  }
}

QSizeF InformationalCardThemeContext::tagPillSize(const QString& label, const QFont& base, double h, double v) const {
  const QFontMetricsF m(tagPillFont(base));
  return {std::ceil(m.horizontalAdvance(label) + 2 * h), std::ceil(m.height() + 2 * v)};
}

void InformationalCardThemeContext::tagPill(QPainter& p, const QRectF& rect, const QString& label, const QColor& c,
                                            const QFont& base) const {
  const auto& d = definition;
  // On the pill's own fill over the header (its tint, the card's accent, is the pill's).
  const QColor header = cardSurface(c);
  const auto onFill = [&](const QColor& fillColour) { return accentText(c, ThemePaint::composited(fillColour, header)); };
  QBrush text = onFill(atPercent(c, 10));
  switch (profile()) {
    case Profile::modernDecorated: {
      const QPainterPath shape = ThemePaint::capsule(rect);
      fill(p, shape, diagonalGradient(rect, {atPercent(c, 15), atPercent(c, 5)}));
      stroke(p, shape, atPercent(c, 20), 1);
      const QColor ground = ThemePaint::composited(atPercent(c, 15), header);
      const QColor start = accentText(c, ground);
      text = horizontalGradient(rect, {start, accentText(ThemePaint::composited(atPercent(start, 80), ground), ground)});
      break;
    }
    case Profile::folioEditorial:
      fill(p, roundedRect(rect, 2), atPercent(c, 10));
      stroke(p, roundedRect(rect, 2), atPercent(c, 45), 1);
      break;
    case Profile::terraceLayered:
      fill(p, roundedRect(rect, 8), terraceCardFill(colorScheme));
      stroke(p, roundedRect(rect, 8), d.colors.border, 1);
      break;
    case Profile::highContrast:
      fill(p, roundedRect(rect, 6), atPercent(c, 10));
      stroke(p, roundedRect(rect, 6), d.colors.border, d.borders.insetStrokeWidth);
      break;
    default: {
      const QPainterPath shape = ThemePaint::capsule(rect);
      fill(p, shape, atPercent(c, 10));
      stroke(p, shape, atPercent(c, 25), 1);
      break;
    }
  }
  ThemePaint::label(p, rect, label, tagPillFont(base), text);
}

void InformationalCardThemeContext::accentDivider(QPainter& p, const QRectF& rect, const QColor& a) const {
  const QRectF line(rect.left(), rect.center().y() - 0.5, rect.width(), 1);
  switch (profile()) {
    case Profile::modernDecorated:
      p.fillRect(line, horizontalGradient(line, {QColor(Qt::transparent), atPercent(a, 40), QColor(Qt::transparent)}));
      return;
    case Profile::folioEditorial: p.fillRect(line, atPercent(a, colorScheme == ColorScheme::dark ? 45 : 55)); return;
    case Profile::terraceLayered: p.fillRect(line, a); return;
    default: p.fillRect(line, definition.colors.divider); return;
  }
}

QColor InformationalCardThemeContext::cardSurface(const QColor& a) const {
  const auto& d = definition;
  const QColor window = d.colors.windowBackground;
  // The header's tint is the deepest a card's text sits on: text that reads there reads on the
  // card's plainer parts too.
  switch (profile()) {
    case Profile::modernDecorated: return ThemePaint::composited(atPercent(a, 10), window);
    case Profile::folioEditorial: return ThemePaint::composited(atPercent(a, 6), window);
    case Profile::terraceLayered: return ThemePaint::composited(terraceCardFill(colorScheme), window);
    case Profile::highContrast:
      return ThemePaint::composited(atPercent(a, 10), ThemePaint::composited(d.colors.cardBackground, window));
    default: return ThemePaint::composited(atPercent(a, 6), ThemePaint::composited(d.colors.cardBackground, window));
  }
}

QColor InformationalCardThemeContext::metricSurface(const QColor& a, const QColor& cardAccent) const {
  const double percent = profile() == Profile::modernDecorated || profile() == Profile::folioEditorial ||
                                 profile() == Profile::terraceLayered || profile() == Profile::highContrast
                             ? 8
                             : 6;
  return ThemePaint::composited(atPercent(a, percent), cardSurface(cardAccent));
}

QColor InformationalCardThemeContext::accentText(const QColor& a, const QColor& ground) const {
  // With a margin: the tints of the tiles and headers a text crosses are a shade or two off the
  // modelled surface.
  return ThemePaint::readableText(a, ground, (profile() == Profile::highContrast ? 7.0 : 4.5) * 1.12);
}

QBrush InformationalCardThemeContext::accentValueStyle(const QColor& a, const QRectF& rect, const QColor& ground) const {
  if (definition.effects.settingsIconMode == QuilloraSettingsIconMode::essential)
    return ThemeSystemColors::secondary(colorScheme);
  const QColor text = accentText(a, ground);
  // The gradient's faded end reads too.
  if (profile() == Profile::modernDecorated)
    return horizontalGradient(rect, {text, accentText(ThemePaint::composited(atPercent(text, 80), ground), ground)});
  return text;
}

QBrush InformationalCardThemeContext::accentEmphasisStyle(const QColor& a, const QRectF& rect, const QColor& ground) const {
  const QColor text = accentText(a, ground);
  if (profile() == Profile::modernDecorated)
    return diagonalGradient(rect, {text, accentText(ThemePaint::composited(atPercent(text, 80), ground), ground)});
  return text;
}
