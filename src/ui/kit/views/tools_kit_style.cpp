#include "ui/kit/views/tools_kit_style.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QFont toolsFont(const QWidget* widget, ToolsTextStyle style, QFont::Weight weight) {
  double size = 13;
  switch (style) {
    case ToolsTextStyle::title3: size = 15; break;
    case ToolsTextStyle::headline:
      size = 13;
      if (weight == QFont::Normal) weight = QFont::DemiBold;
      break;
    case ToolsTextStyle::body: size = 13; break;
    case ToolsTextStyle::callout: size = 12; break;
    case ToolsTextStyle::subheadline: size = 11; break;
    case ToolsTextStyle::caption: size = 10; break;
  }
  QFont font = widget ? widget->font() : QFont();
  font.setPixelSize(qRound(size));
  font.setWeight(weight);
  return font;
}

QuilloraSemanticThemeColors toolsPalette(const QWidget* widget) { return ThemeEnvironment::context(widget).k; }

namespace {

QColor readableOnToolGrounds(const QWidget* widget, const QColor& colour, double ratio) {
  const ThemeContext ctx = ThemeEnvironment::context(widget);
  const QColor ground = ThemePaint::composited(ctx.k.background, ctx.dark() ? Qt::black : Qt::white);
  QColor text = colour;
  // Every level a tool window paints, the raised tiles' surface3 among them.
  for (const QColor& surface : {ground, ThemePaint::composited(ctx.k.surface1, ground), ThemePaint::composited(ctx.k.surface2, ground),
                                ThemePaint::composited(ctx.k.surface3, ground)})
    if (ThemePaint::contrastRatio(ThemePaint::composited(text, surface), surface) < ratio)
      text = ThemePaint::readableText(ThemePaint::composited(text, surface), surface, ratio);
  return text;
}

}  // namespace

QColor toolsReadableText(const QWidget* widget, const QColor& colour) {
  const bool highContrast = ThemeEnvironment::context(widget).profile() == QuilloraUIThemeChromeProfile::highContrast;
  return readableOnToolGrounds(widget, colour, highContrast ? 7.0 : 4.5);
}

QColor toolsReadableGraphic(const QWidget* widget, const QColor& colour) { return readableOnToolGrounds(widget, colour, 3.0); }

double toolsControlStrokeWidth(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.borders.controlStrokeWidth;
}

void toolsStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
  if (width <= 0 || colour.alpha() == 0) return;
  const double half = width / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, width));
  painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), qMax(0.0, radius - half), qMax(0.0, radius - half));
  painter.restore();
}

ToolsSurfaceBackgroundStyle::ToolsSurfaceBackgroundStyle(QWidget* widget, Level level)
    : QObject(widget), m_level(level) {
  widget->installEventFilter(this);
  widget->update();
}

ToolsSurfaceBackgroundStyle* ToolsSurfaceBackgroundStyle::apply(QWidget* widget, Level level) {
  if (auto* existing = widget->findChild<ToolsSurfaceBackgroundStyle*>(QString(), Qt::FindDirectChildrenOnly)) {
    existing->setLevel(level);
    return existing;
  }
  return new ToolsSurfaceBackgroundStyle(widget, level);
}

QColor ToolsSurfaceBackgroundStyle::colour(const QWidget* widget, Level level) {
  const QuilloraSemanticThemeColors palette = toolsPalette(widget);
  switch (level) {
    case Level::window: return palette.background;
    case Level::chrome: return palette.surface1;
    case Level::panel: return palette.surface2;
    case Level::dropZone: return palette.surface3;
  }
  return palette.background;
}

void ToolsSurfaceBackgroundStyle::setLevel(Level level) {
  if (m_level == level) return;
  m_level = level;
  if (auto* widget = qobject_cast<QWidget*>(parent())) widget->update();
}

bool ToolsSurfaceBackgroundStyle::eventFilter(QObject* watched, QEvent* event) {
  // Painted before the widget's own paint handler, so its drawing lands on top.
  if (event->type() == QEvent::Paint && watched == parent()) {
    auto* widget = static_cast<QWidget*>(watched);
    QPainter painter(widget);
    painter.fillRect(widget->rect(), colour(widget, m_level));
  }
  return false;
}

ToolsGroupedPanelStyle::ToolsGroupedPanelStyle(QWidget* widget, double cornerRadius)
    : QObject(widget), m_cornerRadius(cornerRadius) {
  widget->installEventFilter(this);
  widget->update();
}

ToolsGroupedPanelStyle* ToolsGroupedPanelStyle::apply(QWidget* widget, double cornerRadius) {
  return new ToolsGroupedPanelStyle(widget, cornerRadius);
}

void ToolsGroupedPanelStyle::paint(QPainter& painter, const QWidget* widget, const QRectF& rect, double cornerRadius) {
  const QuilloraSemanticThemeColors palette = toolsPalette(widget);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.surface2);
  painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
  painter.restore();
  toolsStrokeInside(painter, rect, cornerRadius, palette.borderSubtle, toolsControlStrokeWidth(widget));
}

bool ToolsGroupedPanelStyle::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched == parent()) {
    auto* widget = static_cast<QWidget*>(watched);
    QPainter painter(widget);
    paint(painter, widget, QRectF(widget->rect()), m_cornerRadius);
  }
  return false;
}
