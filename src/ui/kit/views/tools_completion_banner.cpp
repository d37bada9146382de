#include "ui/kit/views/tools_completion_banner.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

QColor ToolsCompletionBanner::kindColour(ToolsCompletionKind kind) {
  switch (kind) {
    case ToolsCompletionKind::success: return colorblindAdjustedColor(QColor(52, 199, 89));
    case ToolsCompletionKind::warning: return colorblindAdjustedColor(QColor(255, 149, 0));
    case ToolsCompletionKind::error: return colorblindAdjustedColor(QColor(255, 59, 48));
  }
  return {};
}

QString ToolsCompletionBanner::kindSymbol(ToolsCompletionKind kind) {
  switch (kind) {
    case ToolsCompletionKind::success: return QStringLiteral("checkmark.circle.fill");
    case ToolsCompletionKind::warning: return QStringLiteral("exclamationmark.triangle.fill");
    case ToolsCompletionKind::error: return QStringLiteral("xmark.octagon.fill");
  }
  return {};
}

QColor ToolsCompletionBanner::kindTint(ToolsCompletionKind kind, bool dark) {
  QColor tint = kindColour(kind);
  tint.setAlphaF(dark ? 0.18f : 0.12f);
  return tint;
}

QString ToolsCompletionBanner::accessibilityLabel(const QString& title, const std::optional<QString>& message) {
  return message && !message->isEmpty() ? title + QStringLiteral(", ") + *message : title;
}

ToolsCompletionBanner::ToolsCompletionBanner(ToolsCompletionKind kind, const QString& title,
                                             const std::optional<QString>& message,
                                             const std::optional<QString>& actionTitle, std::function<void()> action,
                                             QWidget* parent)
    : QWidget(parent), m_kind(kind) {
  setAccessibleName(accessibilityLabel(title, message));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  row->setAlignment(Qt::AlignTop);
  m_symbol = new ToolsSymbolView(kindSymbol(kind), 15, this);
  m_symbol->setColour(kindColour(kind));
  row->addWidget(m_symbol, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(new ToolsLabel(title, ToolsTextStyle::subheadline, QFont::DemiBold, ToolsLabel::Foreground::primary, this));
  if (message && !message->isEmpty()) {
    auto* messageLabel = new ToolsLabel(*message, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, this);
    messageLabel->setObjectName(QStringLiteral("bannerMessage"));
    texts->addWidget(messageLabel);
  }
  if (actionTitle && action) {
    m_action = new SelectableOptionButton(*actionTitle, this);
    m_action->setSelected(false);
    m_action->setAccentColor(colorblindAdjustedColor(QColor(142, 142, 147)));
    m_action->setCornerRadius(10);
    m_action->setCompact(true);
    m_action->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
    m_action->setShowsAccentFill(true);
    connect(m_action, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    texts->addSpacing(2);
    texts->addWidget(m_action, 0, Qt::AlignLeft);
  }
  row->addLayout(texts, 1);
}

bool ToolsCompletionBanner::event(QEvent* event) {
  // A colour-vision change arrives with the theme's: the kind's colour is mapped again.
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    m_symbol->setColour(kindColour(m_kind));
    if (m_action) m_action->setAccentColor(colorblindAdjustedColor(QColor(142, 142, 147)));
  }
  return QWidget::event(event);
}

void ToolsCompletionBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  const bool dark = ThemeEnvironment::colorScheme(this) == ColorScheme::dark;
  painter.setPen(Qt::NoPen);
  painter.setBrush(kindTint(m_kind, dark));
  painter.drawRoundedRect(area, 10, 10);
  QColor border = kindColour(m_kind);
  border.setAlphaF(0.35f);
  toolsStrokeInside(painter, area, 10, border, 1);
}
