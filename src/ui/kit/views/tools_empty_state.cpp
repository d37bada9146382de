#include "ui/kit/views/tools_empty_state.h"

#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"

#include <QPushButton>
#include <QVBoxLayout>

ToolsEmptyState::ToolsEmptyState(const QString& iconName, const QString& title, const QString& bodyText,
                                 const std::optional<QString>& actionTitle, std::function<void()> action,
                                 QWidget* parent)
    : QWidget(parent) {
  setAccessibleName(title.isEmpty() ? bodyText : title + QStringLiteral(", ") + bodyText);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(8);
  // Centred by stretches, not by the layout's alignment: an aligned layout sets the texts at their
  // preferred width instead of the panel's, wrapping the hint where the panel has room for it.
  column->addStretch(1);
  column->addWidget(new ToolsSymbolView(iconName, 28, this), 0, Qt::AlignHCenter);
  auto* titleLabel = new ToolsLabel(title, ToolsTextStyle::headline, QFont::DemiBold, ToolsLabel::Foreground::primary, this);
  titleLabel->setAlignment(Qt::AlignHCenter);
  titleLabel->setVisible(!title.isEmpty());
  column->addWidget(titleLabel);
  auto* body = new ToolsLabel(bodyText, ToolsTextStyle::subheadline, QFont::Normal, ToolsLabel::Foreground::secondary, this);
  body->setObjectName(QStringLiteral("emptyStateBody"));
  body->setAlignment(Qt::AlignHCenter);
  // A policy set anew drops the height-for-width flag word wrapping gave the label: without it
  // the label gets the height of its preferred shape, not of its lines at its width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  body->setSizePolicy(policy);
  column->addWidget(body);
  if (actionTitle && action) {
    m_button = new QPushButton(*actionTitle, this);
    column->addSpacing(4);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  }
  column->addStretch(1);
}
