#include "web/browser/views/launch_picker_option_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "web/browser/views/launch_picker_panel_surface.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kCardInset = 12;
constexpr int kCardSymbolWidth = 32;
constexpr int kCardSpacing = 12;

QFont optionCardTitleFont(QFont font) {
  font.setBold(true);
  return font;
}

QFont optionCardDetailFont(QFont font) {
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  return font;
}

}  // namespace

LaunchPickerOptionCard::LaunchPickerOptionCard(const QString& title, const QString& detail, const QString& systemImage,
                                               QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_detail(detail), m_systemImage(systemImage) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
  setAccessibleDescription(detail);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int LaunchPickerOptionCard::heightForWidth(int width) const {
  const int textWidth = std::max(40, width - 2 * kCardInset - kCardSymbolWidth - kCardSpacing);
  const QFontMetrics title(optionCardTitleFont(font()));
  const QFontMetrics detail(optionCardDetailFont(font()));
  const QRect detailRect = detail.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_detail);
  return 2 * kCardInset + std::max(kCardSymbolWidth, title.height() + 4 + detailRect.height());
}

QSize LaunchPickerOptionCard::sizeHint() const { return {380, heightForWidth(380)}; }

void LaunchPickerOptionCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  paintLaunchPickerCardBackground(painter, *this);

  const QRect inner = rect().adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
  const QColor blue = colorblindAdjustedColor(SystemColors::blue());
  ThemeSymbol::paint(painter, QRectF(inner.left(), inner.top(), kCardSymbolWidth, 28), m_systemImage, 22, blue);

  const int textLeft = inner.left() + kCardSymbolWidth + kCardSpacing;
  const QRect textRect(textLeft, inner.top(), inner.right() - textLeft, inner.height());
  painter.setPen(ThemeSystemColors::primary(scheme));
  painter.setFont(optionCardTitleFont(font()));
  const QFontMetrics title(painter.font());
  painter.drawText(QRect(textRect.left(), textRect.top(), textRect.width(), title.height()), Qt::AlignLeft, m_title);
  painter.setPen(ThemeSystemColors::secondary(scheme));
  painter.setFont(optionCardDetailFont(font()));
  painter.drawText(textRect.adjusted(0, title.height() + 4, 0, 0), Qt::AlignLeft | Qt::TextWordWrap, m_detail);
}
