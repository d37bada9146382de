#pragma once

#include "ui/theme/quillora_semantic_theme_colors.h"

#include <QColor>
#include <QFont>
#include <QObject>

class QPainter;
class QRectF;
class QWidget;

// The text styles the tool windows name, in device-independent pixels of the widget's font.
enum class ToolsTextStyle { title3, headline, body, callout, subheadline, caption };
QFont toolsFont(const QWidget* widget, ToolsTextStyle style, QFont::Weight weight = QFont::Normal);

// The theme's semantic palette for the widget's theme and scheme, looked up afresh at each call
// so that a theme or appearance change shows at the next paint.
QuilloraSemanticThemeColors toolsPalette(const QWidget* widget);
double toolsControlStrokeWidth(const QWidget* widget);
// `colour` (its hue kept) darkened or lightened until text in it reads at 4.5:1, 7:1 under high
// contrast, on the window's ground and on a panel's.
QColor toolsReadableText(const QWidget* widget, const QColor& colour);
// The same for a control's edge or symbol, which needs 3:1 in every theme.
QColor toolsReadableGraphic(const QWidget* widget, const QColor& colour);

// A rounded rectangle stroked inside its edge.
void toolsStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width);

// The background of a tool window or one of its regions: the level's palette colour painted
// behind the widget's own drawing. Installed on a widget, it stays for the widget's life.
class ToolsSurfaceBackgroundStyle : public QObject {
  Q_OBJECT
 public:
  enum class Level { window, chrome, panel, dropZone };
  static ToolsSurfaceBackgroundStyle* apply(QWidget* widget, Level level);
  static QColor colour(const QWidget* widget, Level level);
  Level level() const { return m_level; }
  void setLevel(Level level);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ToolsSurfaceBackgroundStyle(QWidget* widget, Level level);
  Level m_level;
};

// A grouped panel: a rounded rectangle of the palette's second surface behind the widget, and its
// subtle border stroked inside the edge at the theme's control stroke width. The kit's blocks use
// corner radius 10.
class ToolsGroupedPanelStyle : public QObject {
  Q_OBJECT
 public:
  static ToolsGroupedPanelStyle* apply(QWidget* widget, double cornerRadius = 10);
  static void paint(QPainter& painter, const QWidget* widget, const QRectF& rect, double cornerRadius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ToolsGroupedPanelStyle(QWidget* widget, double cornerRadius);
  double m_cornerRadius;
};
