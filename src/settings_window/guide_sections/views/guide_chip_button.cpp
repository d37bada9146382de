#include "settings_window/guide_sections/views/guide_chip_button.h"

#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <QPainterPath>

namespace guide_chip_button_detail {

constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 5;
constexpr int kIconSpacing = 6;
constexpr int kPixelSize = 12;

}  // namespace guide_chip_button_detail

using namespace guide_chip_button_detail;

GuideChipButton::GuideChipButton(const QString& label, const QString& systemImage, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_tint(tint) {
  setText(label);
  setToolTip(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GuideChipButton::setIconMode(QuilloraSettingsIconMode mode) {
  if (mode == m_iconMode) return;
  m_iconMode = mode;
  update();
}

QFont GuideChipButton::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(kPixelSize);
  font.setWeight(QFont::Medium);
  return font;
}

QSize GuideChipButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  const int content = kPixelSize + kIconSpacing + metrics.horizontalAdvance(text());
  return {content + 2 * kHorizontalPadding, std::max(metrics.height(), kPixelSize) + 2 * kVerticalPadding};
}

void GuideChipButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A disabled chip (Quick setup during a recording) stays in place at half strength.
  if (!isEnabled()) painter.setOpacity(0.5);
  const QRectF bounds = QRectF(rect());
  const double radius = bounds.height() / 2;
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, radius, radius);
  QColor fill = m_tint;
  fill.setAlphaF(float(fillOpacity()));
  painter.fillPath(capsule, fill);
  QColor border = m_tint;
  border.setAlphaF(float(kBorderOpacity));
  QPainterPath inner;
  const QRectF inset = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
  inner.addRoundedRect(inset, inset.height() / 2, inset.height() / 2);
  painter.setPen(QPen(border, 1));
  painter.drawPath(inner);

  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  const QColor symbolColour =
      m_iconMode == QuilloraSettingsIconMode::essential ? ThemeSystemColors::secondary(scheme) : m_tint;
  const QRectF symbolRect(kHorizontalPadding, (height() - kPixelSize) / 2.0, kPixelSize, kPixelSize);
  ThemeSymbol::paint(painter, symbolRect, m_systemImage, kPixelSize, symbolColour);
  painter.setFont(labelFont());
  painter.setPen(ThemeSystemColors::primary(scheme));
  const QRectF textRect(kHorizontalPadding + kPixelSize + kIconSpacing, 0,
                        width() - 2 * kHorizontalPadding - kPixelSize - kIconSpacing, height());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
