#include "ui/kit/views/tools_label.h"

#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QPainter>
#include <QStringList>

ToolsLabel::ToolsLabel(const QString& text, ToolsTextStyle style, QFont::Weight weight, Foreground foreground,
                       QWidget* parent)
    : QLabel(parent), m_style(style), m_weight(weight), m_foreground(foreground) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  restyle();
}

void ToolsLabel::setElideMode(Qt::TextElideMode mode) {
  m_elide = mode;
  setWordWrap(mode == Qt::ElideNone);
  updateGeometry();
  update();
}

void ToolsLabel::setMaximumLines(int lines) {
  m_maximumLines = lines;
  restyle();
}

void ToolsLabel::setColour(const std::optional<QColor>& colour) {
  m_colour = colour;
  restyle();
}

void ToolsLabel::setForeground(Foreground foreground) {
  m_foreground = foreground;
  restyle();
}

void ToolsLabel::restyle() {
  setFont(toolsFont(this, m_style, m_weight));
  if (m_maximumLines > 0) {
    // Measured as the label measures its own text: the lines' bounding box, not lines × spacing,
    // which leaves the last line's descenders out.
    const QString lines = QStringList(m_maximumLines, QStringLiteral("Xg")).join(QLatin1Char('\n'));
    const QMargins margins = contentsMargins();
    setMaximumHeight(fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::TextWordWrap, lines).height() +
                     margins.top() + margins.bottom() + 2 * margin());
  }
  const QuilloraSemanticThemeColors palette = toolsPalette(this);
  QColor colour = palette.textPrimary;
  if (m_foreground == Foreground::secondary) colour = palette.textSecondary;
  if (m_foreground == Foreground::tertiary) colour = palette.textMuted;
  if (m_colour) colour = *m_colour;
  colour = toolsReadableText(this, colour);
  QPalette own = this->palette();
  own.setColor(QPalette::WindowText, colour);
  own.setColor(QPalette::Text, colour);
  setPalette(own);
}

bool ToolsLabel::event(QEvent* event) {
  if (event->type() == QEvent::Polish || event->type() == ThemedRoot::themeChangeEventType()) restyle();
  return QLabel::event(event);
}

QString ToolsLabel::shownText() const {
  if (m_elide == Qt::ElideNone) return text();
  const QRect area = contentsRect();
  return fontMetrics().elidedText(text(), m_elide, area.width() > 0 ? area.width() : sizeHint().width());
}

QSize ToolsLabel::minimumSizeHint() const {
  if (m_elide == Qt::ElideNone) return QLabel::minimumSizeHint();
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3 + margins.left() + margins.right(),
          fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize ToolsLabel::sizeHint() const {
  if (m_elide == Qt::ElideNone) return QLabel::sizeHint();
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right(),
          fontMetrics().height() + margins.top() + margins.bottom()};
}

void ToolsLabel::paintEvent(QPaintEvent* event) {
  if (m_elide == Qt::ElideNone) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), int(alignment() | Qt::AlignVCenter) & ~Qt::AlignTop, shownText());
}
