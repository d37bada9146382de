#pragma once

#include "ui/theme/quillora_ui_theme.h"

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <optional>

class QPainter;

// A definition paired with the effective scheme, from which informational cards take their
// themed pieces. Each builder paints into the rectangle the caller gives.
struct InformationalCardThemeContext {
  QuilloraUIThemeDefinition definition;
  ColorScheme colorScheme = ColorScheme::light;

  static InformationalCardThemeContext make(QuilloraUITheme theme, ColorScheme scheme) {
    return {QuilloraUIThemes::definition(theme, scheme), scheme};
  }
  QuilloraUIThemeChromeProfile profile() const { return definition.chromeProfile; }

  void cardBackground(QPainter& p, const QRectF& rect, const QColor& accent, double radius) const;
  void headerBackground(QPainter& p, const QRectF& rect, const QColor& accent, double radius) const;
  void metricBackground(QPainter& p, const QRectF& rect, const QColor& accent, double radius) const;

  // The title line: the font (none: the caller's) and the paint of its text over `rect`.
  struct TextStyle {
    std::optional<QFont> font;
    QBrush brush;
  };
  TextStyle titleText(const QFont& base, const QRectF& rect) const;
  void paintTitle(QPainter& p, const QRectF& rect, const QString& title, const QFont& base) const;

  // The symbol alone or on a z × z badge, centred in `rect`; the symbol at font size f.
  void iconBadge(QPainter& p, const QRectF& rect, const QString& symbol, const QColor& accent, double fontSize,
                 double badgeSize) const;
  // The corner radius of the square badges (high contrast, terrace, folio); none for round or bare.
  std::optional<double> iconBadgeCornerRadius(double badgeSize) const;

  QFont tagPillFont(const QFont& base) const;
  QSizeF tagPillSize(const QString& label, const QFont& base, double h, double v) const;
  void tagPill(QPainter& p, const QRectF& rect, const QString& label, const QColor& color, const QFont& base) const;

  void accentDivider(QPainter& p, const QRectF& rect, const QColor& accent) const;
  // What a card's text sits on: the card's fill (tinted by the card's accent) over the window,
  // and a figure's tile (tinted by the figure's accent) over that.
  QColor cardSurface(const QColor& cardAccent) const;
  QColor metricSurface(const QColor& accent, const QColor& cardAccent) const;
  // The accent as text on `ground`: kept where it reads, else darkened or lightened (hue kept)
  // until it reads at the theme's ratio, 7:1 under High Contrast and 4.5:1 elsewhere.
  QColor accentText(const QColor& accent, const QColor& ground) const;
  QBrush accentValueStyle(const QColor& accent, const QRectF& rect, const QColor& ground) const;
  QBrush accentEmphasisStyle(const QColor& accent, const QRectF& rect, const QColor& ground) const;
};
