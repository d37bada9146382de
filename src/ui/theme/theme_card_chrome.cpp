#include "ui/theme/theme_card_chrome.h"

#include "ui/theme/terrace_theme_colors.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/themed_surfaces.h"

#include <QPainter>
#include <cmath>

void applyThemeShadows(QPainter& p, const QPainterPath& shape, const QuilloraUIThemeShadows& shadows,
                       const QColor& accent) {
  for (auto layer = shadows.layers.crbegin(); layer != shadows.layers.crend(); ++layer) {
    const QColor base = layer->usesAccentTint ? accent : QColor(Qt::black);
    ThemePaint::shadow(p, shape, atPercent(base, layer->opacity * 100), layer->radius, layer->x, layer->y);
  }
}

QMarginsF themeShadowExtent(const QuilloraUIThemeShadows& shadows) {
  QMarginsF m;
  for (const QuilloraUIThemeShadowLayer& l : shadows.layers) {
    // The blur fades out within about 1.5 radii of the edge.
    const double blur = std::ceil(l.radius * 1.5);
    m.setLeft(std::max(m.left(), blur - l.x));
    m.setRight(std::max(m.right(), blur + l.x));
    m.setTop(std::max(m.top(), blur - l.y));
    m.setBottom(std::max(m.bottom(), blur + l.y));
  }
  return m;
}

void modernDecoratedCardBorder(QPainter& p, const QRectF& rect, const QColor& accent, double r, double w) {
  const QPainterPath shape = ThemePaint::roundedRect(rect, r);
  auto along = [&](QPointF from, QPointF to, std::initializer_list<double> opacities) {
    QLinearGradient g(from, to);
    int i = 0;
    for (double o : opacities) g.setColorAt(i++ / 2.0, atPercent(accent, o * 100));
    ThemePaint::stroke(p, shape, QBrush(g), w);
  };
  along(rect.topLeft(), rect.topRight(), {0.8, 0.6, 0.4});
  along(rect.topRight(), rect.bottomRight(), {0.6, 0.8, 0.6});
  along(rect.bottomLeft(), rect.bottomRight(), {0.4, 0.6, 0.8});
  along(rect.topLeft(), rect.bottomLeft(), {0.6, 0.8, 0.6});
}

void themeCardBorderOverlay(QPainter& p, const QRectF& rect, QuilloraUIThemeChromeProfile profile,
                            const QuilloraUIThemeDefinition& d, ColorScheme scheme, const QColor& accent, double r) {
  using Profile = QuilloraUIThemeChromeProfile;
  const double w = d.borders.cardStrokeWidth;
  switch (profile) {
    case Profile::modernDecorated: modernDecoratedCardBorder(p, rect, accent, r, w); return;
    case Profile::classicDecorated: ThemePaint::stroke(p, ThemePaint::roundedRect(rect, r), d.colors.border, w); return;
    case Profile::folioEditorial: {
      ThemePaint::innerStroke(p, rect, r, d.colors.border, w);
      p.save();
      p.setClipPath(ThemePaint::roundedRect(rect, r), Qt::IntersectClip);
      p.fillRect(QRectF(rect.left(), rect.top() + 1, 4, std::max(0.0, rect.height() - 2)), accent);
      p.restore();
      return;
    }
    case Profile::flatAccent:
    case Profile::essentialOutline: ThemePaint::innerStroke(p, rect, r, d.colors.border, w); return;
    case Profile::terraceLayered: ThemePaint::innerStroke(p, rect, r, TerraceThemeColor::border(scheme), w); return;
    case Profile::highContrast: HighContrastThemeStyle::HighContrastCardOverlay::paint(p, rect, r, d); return;
  }
}
