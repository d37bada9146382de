#include "settings_window/cards/views/settings_card_pop_in_control.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

SettingsCardPopInControl::SettingsCardPopInControl(AppSettings& appSettings, std::function<void()> onPopIn,
                                                   QWidget* parent)
    : ArchiverCompactIconButton(QStringLiteral("arrow.down.left.square"), parent), m_settings(appSettings) {
  setObjectName(QStringLiteral("SettingsCardPopInControl"));
  setProminent(false);
  setToolTip(tr("Return this card to the Settings slice"));
  setAccessibleName(tr("Return to slice"));
  setAccessibleDescription(tr("Puts this settings card back in its slice window."));
  setFocusPolicy(Qt::StrongFocus);
  applyAccent();
  connect(&appSettings, &AppSettings::settingChanged, this, [this](SettingId) { applyAccent(); });
  connect(this, &QAbstractButton::clicked, this, [onPopIn = std::move(onPopIn)] {
    if (onPopIn) onPopIn();
  });
}

void SettingsCardPopInControl::applyAccent() {
  const QColor base = m_settings.blueYellowColorblindModeEnabled() ? SystemColors::orange() : SystemColors::blue();
  setAccent(colorblindAdjustedColor(base));
}
