#include "tools/floating_toolkit/views/floating_toolkit_button.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

FloatingToolkitButton::FloatingToolkitButton(const QString& symbol, double symbolPointSize,
                                             const QString& accessibleLabel, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_symbolPointSize(symbolPointSize) {
  setAccessibleName(accessibleLabel);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setPopupMode(QToolButton::InstantPopup);
  setToolTip(QString());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FloatingToolkitButton::setCaption(const QString& caption, Caption placement) {
  m_caption = caption;
  m_placement = placement;
  setText(caption);
  updateGeometry();
  update();
}

QColor FloatingToolkitButton::toolkitForeground(const QWidget* widget) {
  if (ThemeEnvironment::colorScheme(widget) == ColorScheme::dark) return Qt::white;
  return widget->palette().color(QPalette::WindowText);
}

QSize FloatingToolkitButton::sizeHint() const {
  if (m_fixedFace.isValid()) return m_fixedFace;
  if (m_placement != Caption::beside) return QSize(28, 28);
  QFont captionFont = font();
  captionFont.setPointSizeF(9.5);
  captionFont.setWeight(QFont::Medium);
  const int textWidth = QFontMetrics(captionFont).horizontalAdvance(m_caption);
  int width = 4 + 16 + 4 + textWidth + 4;
  if (!m_trailingSymbol.isEmpty()) width += 4 + 10;
  return QSize(width, 28);
}

void FloatingToolkitButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(m_contentOpacity * (isEnabled() ? 1.0 : 0.5));
  if (underMouse() || isDown()) {
    QColor hover = toolkitForeground(this);
    hover.setAlphaF(isDown() ? 0.16 : 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(hover);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  }
  const QColor foreground = toolkitForeground(this);
  const QColor symbolColor = m_symbolColor.isValid() ? m_symbolColor : foreground;
  QFont captionFont = font();
  captionFont.setWeight(QFont::Medium);
  if (m_placement == Caption::below) {
    // The record button: a 20 × 20 symbol above a small caption, with the dot at its top right.
    const QRectF symbolRect((width() - 20) / 2.0, (height() - 20 - 2 - 11) / 2.0, 20, 20);
    ThemeSymbol::paint(p, symbolRect, m_symbol, m_symbolPointSize, symbolColor);
    if (m_recordingDot) {
      p.setPen(Qt::NoPen);
      p.setBrush(colorblindAdjustedColor(QColor(255, 59, 48)));
      p.drawEllipse(QRectF(symbolRect.right() - 3.5 + 4, symbolRect.top() - 3.5 - 4 + 3.5, 7, 7));
    }
    captionFont.setPointSizeF(7);
    p.setFont(captionFont);
    p.setPen(foreground);
    p.drawText(QRectF(0, symbolRect.bottom() + 2, width(), 11), Qt::AlignHCenter | Qt::AlignTop, m_caption);
    return;
  }
  if (m_placement == Caption::beside) {
    captionFont.setPointSizeF(9.5);
    p.setFont(captionFont);
    const QRectF symbolRect(4, (height() - 16) / 2.0, 16, 16);
    ThemeSymbol::paint(p, symbolRect, m_symbol, m_symbolPointSize, symbolColor);
    p.setPen(foreground);
    const int trailing = m_trailingSymbol.isEmpty() ? 0 : 14;
    p.drawText(QRectF(24, 0, width() - 24 - 4 - trailing, height()), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    if (trailing) {
      QColor dim = foreground;
      dim.setAlphaF(0.65);
      ThemeSymbol::paint(p, QRectF(width() - 4 - 10, (height() - 10) / 2.0, 10, 10), m_trailingSymbol, 8, dim);
    }
    return;
  }
  const double side = std::min(18.0, double(std::min(width(), height())));
  ThemeSymbol::paint(p, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_symbol,
                     m_symbolPointSize, symbolColor);
}
