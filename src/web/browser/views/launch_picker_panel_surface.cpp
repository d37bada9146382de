#include "web/browser/views/launch_picker_panel_surface.h"

#include "settings/store/system_colors.h"
#include "ui/theme/theme_system_colors.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

void paintLaunchPickerRoundedSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                                     const QColor& outline) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  painter.fillPath(path, fill);
  QPen pen(outline, 1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.strokePath(path, pen);
  painter.restore();
}

LaunchPickerPanelSurface::LaunchPickerPanelSurface(QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content) {
  setMinimumSize(420, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kInset, kInset, kInset, kInset);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
}

void LaunchPickerPanelSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  QColor outline = ThemeSystemColors::secondary(scheme);
  outline.setAlphaF(0.25);
  paintLaunchPickerRoundedSurface(painter, QRectF(rect()), kCornerRadius, ThemeSystemColors::windowBackground(scheme),
                                  outline);
}

void paintLaunchPickerCardBackground(QPainter& painter, const QAbstractButton& card) {
  const ColorScheme scheme = ThemeSystemColors::schemeOf(card.palette());
  QColor outline = ThemeSystemColors::secondary(scheme);
  outline.setAlphaF(0.25);
  QColor fill = ThemeSystemColors::controlBackground(scheme);
  if (card.isDown()) fill = fill.darker(108);
  paintLaunchPickerRoundedSurface(painter, QRectF(card.rect()), 10, fill, outline);
  if (card.hasFocus()) {
    QColor focus = SystemColors::blue();
    focus.setAlphaF(0.5);
    paintLaunchPickerRoundedSurface(painter, QRectF(card.rect()).adjusted(1, 1, -1, -1), 9, Qt::transparent, focus);
  }
}
