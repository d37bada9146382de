#include "settings_window/support_cards/support_settings_palette.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_text.h"
#include "support/backend/support_service_configuration.h"
#include "ui/theme/views/themed_buttons.h"

#include <QVBoxLayout>

namespace SupportSettingsPalette {

QColor color(Role role) {
  switch (role) {
    case Role::application: return colorblindAdjustedColor(SystemColors::green());
    case Role::help: return colorblindAdjustedColor(SystemColors::blue());
    case Role::diagnostics: return colorblindAdjustedColor(SystemColors::indigo());
    case Role::factoryDefaults: return colorblindAdjustedColor(SystemColors::yellow());
    case Role::security: return colorblindAdjustedColor(SystemColors::orange());
    case Role::legal:
    case Role::licenses: return colorblindAdjustedColor(SystemColors::teal());
  }
  return colorblindAdjustedColor(SystemColors::blue());
}

}  // namespace SupportSettingsPalette

const QString SupportResourceRow::kButtonHint =
    QStringLiteral("Opens in your default web browser. Quillora does not load this page.");

SupportResourceRow::SupportResourceRow(const SupportCardsEnvironment& environment, const QString& title,
                                       const QString& description, const std::optional<QString>& notice,
                                       const QString& buttonTitle, SupportSettingsPalette::Role accent,
                                       SupportDestination destination, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_accent(accent), m_destination(destination) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(new SettingsText(title, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary));
  column->addWidget(
      new SettingsText(description, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  if (notice)
    column->addWidget(new SettingsText(*notice, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
  m_button = SettingsCardParts::optionButton(buttonTitle, SupportSettingsPalette::color(accent), true, [this] {
    if (m_environment.openUrl) m_environment.openUrl(destinationUrl());
  });
  m_button->setAccessibleName(buttonTitle);
  m_button->setAccessibleDescription(kButtonHint);
  m_button->setToolTip(kButtonHint);
  column->addWidget(m_button);
  if (m_environment.settings) colorVisionChangeObserver(*m_environment.settings, this, [this] { refreshColors(); });
}

QUrl SupportResourceRow::destinationUrl() const {
  return m_environment.configuration ? SupportDestinations::url(m_destination, *m_environment.configuration)
                                     : SupportDestinations::url(m_destination);
}

void SupportResourceRow::refreshColors() { m_button->setAccentColor(SupportSettingsPalette::color(m_accent)); }
