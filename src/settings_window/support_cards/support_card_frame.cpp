#include "settings_window/support_cards/support_card_frame.h"

#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"

#include <QVBoxLayout>

SupportCardFrame::SupportCardFrame(const SupportCardsEnvironment& environment, SettingsPopoutCardID cardID,
                                   const QString& title, const QString& icon, const QColor& color,
                                   const std::optional<QString>& subtitle, int spacing, QWidget* parent)
    : QWidget(parent), m_environment(environment) {
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(spacing);
  m_box = new ModernGroupBox(title, icon, color, content);
  m_box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(cardID));
  m_box->setSubtitle(subtitle);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_box);
}

void SupportCardFrame::followColorVision(std::function<void()> refresh) {
  if (m_environment.settings) colorVisionChangeObserver(*m_environment.settings, this, std::move(refresh));
}

GlassyButton* supportGlassyButton(const QString& title, const QColor& color, bool prominent, std::function<void()> onTap,
                                  QWidget* parent) {
  auto* button = new GlassyButton(title, parent);
  button->setColor(color);
  button->setProminent(prominent);
  button->setCompact(false);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setAccessibleName(title);
  QObject::connect(button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return button;
}
