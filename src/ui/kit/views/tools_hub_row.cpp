#include "ui/kit/views/tools_hub_row.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

ToolsHubRow::ToolsHubRow(const QString& iconName, const QColor& accentColor, const QString& title,
                         const QString& subtitle, const QString& trailingSymbol, bool showsAccentStripe, QWidget* parent)
    : QWidget(parent), m_accent(accentColor), m_showsAccentStripe(showsAccentStripe) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title + QStringLiteral(", ") + subtitle);
  auto* row = new QHBoxLayout(this);
  // The stripe is painted in the leading 3 points; the badge starts after it and the spacing.
  row->setContentsMargins(14 + (showsAccentStripe ? 3 + 14 : 0), 12, 14, 12);
  row->setSpacing(14);
  auto* badge = new ToolsSymbolView(iconName, 16, this);
  badge->setObjectName(QStringLiteral("hubRowBadge"));
  badge->setColour(accentColor);
  badge->setBadge(36, 0.18);
  row->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new ToolsLabel(title, ToolsTextStyle::body, QFont::Medium, ToolsLabel::Foreground::primary, this);
  auto* subtitleLabel =
      new ToolsLabel(subtitle, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, this);
  subtitleLabel->setObjectName(QStringLiteral("hubRowSubtitle"));
  subtitleLabel->setMaximumLines(2);
  texts->addWidget(titleLabel);
  texts->addWidget(subtitleLabel);
  row->addLayout(texts, 1);
  row->addSpacing(4);
  auto* trailing = new ToolsSymbolView(trailingSymbol, 13, this);
  row->addWidget(trailing);
}

void ToolsHubRow::addTrailingControl(QWidget* control) {
  // The row's spacing and inner edge keep the control's ring off the trailing symbol and inside
  // the card.
  static_cast<QHBoxLayout*>(layout())->addWidget(control);
}

void ToolsHubRow::paintEvent(QPaintEvent*) {
  if (!m_showsAccentStripe) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_accent);
  painter.drawRoundedRect(QRectF(14, 0, 3, height()), 2, 2);
}

void ToolsHubRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ToolsHubRow::keyPressEvent(QKeyEvent* event) {
  // A key its own control leaves unused (Return on a tool button) is not the row's.
  if (hasFocus() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

ToolsHubCard::ToolsHubCard(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content);
  ToolsGroupedPanelStyle::apply(this, 10);
}
