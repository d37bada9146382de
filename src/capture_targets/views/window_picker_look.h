#pragma once

#include <QColor>

class QWidget;
class QPainter;
class QRectF;
class QString;

// The colours the window picker's views share, read at each paint from the widget's theme root
// and the shared settings.
namespace WindowPickerLook {

// The window highlight colour (system orange in place of a brown one), adjusted for colour vision.
QColor selectionAccent(const QWidget* widget);
QColor windowBackground(const QWidget* widget);
QColor primaryText(const QWidget* widget);
QColor secondaryText(const QWidget* widget);
bool essentialIcons(const QWidget* widget);
// Orange; the secondary colour under the essential icon mode.
QColor warningTint(const QWidget* widget);
// Blue adjusted for colour vision; the secondary colour under the essential icon mode.
QColor actionTint(const QWidget* widget);
QColor neutralTint();
QColor withAlpha(QColor colour, double alpha);
// The warning triangle: the theme's symbol when it has one, else a drawn triangle.
void paintWarningSymbol(QPainter& p, const QRectF& rect, const QColor& colour);

}  // namespace WindowPickerLook
