#include "guide/panels/views/guide_explanation_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

GuideExplanationCard::GuideExplanationCard(const QString& title, const QString& detail, const QString& systemImage,
                                           QWidget* parent)
    : QWidget(parent),
      m_title(title),
      m_detail(detail),
      m_systemImage(systemImage),
      m_symbolColor(colorblindAdjustedColor(SystemColors::blue())) {
  setObjectName(QStringLiteral("GuideExplanationCard"));
  setAccessibleName(title);
  setAccessibleDescription(detail);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QFont GuideExplanationCard::titleFont() const {
  QFont font = this->font();
  font.setWeight(QFont::DemiBold);
  return font;
}

QFont GuideExplanationCard::detailFont() const {
  QFont font = this->font();
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  return font;
}

int GuideExplanationCard::heightForWidth(int width) const {
  const int textWidth = std::max(1, width - textLeft() - kPadding);
  const QFontMetrics title(titleFont());
  const QFontMetrics detail(detailFont());
  const QRect detailBox = detail.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_detail);
  const QFontMetrics symbol(font());
  return 2 * kPadding + std::max(symbol.height() + 8, title.height() + 4 + detailBox.height());
}

QSize GuideExplanationCard::sizeHint() const { return {360, heightForWidth(360)}; }

QSize GuideExplanationCard::minimumSizeHint() const { return {textLeft() + kPadding + 40, heightForWidth(200)}; }

QRect GuideExplanationCard::detailRect() const {
  const QFontMetrics title(titleFont());
  const QFontMetrics detail(detailFont());
  const int textWidth = std::max(1, width() - textLeft() - kPadding);
  const QRect box = detail.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, m_detail);
  return {textLeft(), kPadding + title.height() + 4, textWidth, box.height()};
}

void GuideExplanationCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  QColor outline = ThemeSystemColors::secondary(scheme);
  outline.setAlphaF(0.25f);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, ThemeSystemColors::controlBackground(scheme));
  painter.setPen(QPen(outline, 1));
  painter.drawPath(shape);

  const QFontMetrics symbolMetrics(font());
  const double symbolSize = symbolMetrics.height() + 4;
  ThemeSymbol::paint(painter, QRectF(kPadding, kPadding, kSymbolColumn, symbolSize), m_systemImage, symbolSize,
                     m_symbolColor);
  painter.setPen(ThemeSystemColors::primary(scheme));
  painter.setFont(titleFont());
  const QFontMetrics title(painter.font());
  const int textWidth = std::max(1, width() - textLeft() - kPadding);
  painter.drawText(QRect(textLeft(), kPadding, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m_title);
  painter.setPen(ThemeSystemColors::secondary(scheme));
  painter.setFont(detailFont());
  painter.drawText(detailRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_detail);
}

namespace GuideExplanationCards {

QWidget* stack(const QList<GuideExplanation>& records, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (const GuideExplanation& record : records) layout->addWidget(new GuideExplanationCard(record, column));
  return column;
}

QWidget* group(const QString& title, const QList<GuideExplanation>& records, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* heading = new QLabel(title, column);
  heading->setTextFormat(Qt::PlainText);
  QFont font = heading->font();
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  heading->setAccessibleDescription(QStringLiteral("Header"));
  layout->addWidget(heading);
  layout->addWidget(stack(records, column));
  return column;
}

}  // namespace GuideExplanationCards
