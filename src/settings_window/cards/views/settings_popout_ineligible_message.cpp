#include "settings_window/cards/views/settings_popout_ineligible_message.h"

SettingsPopoutIneligibleMessage::SettingsPopoutIneligibleMessage(const QString& message, QWidget* parent)
    : SettingsText(message, SettingsTextStyle::subheadline, QFont::Normal, Tone::secondary, parent) {
  setObjectName(QStringLiteral("SettingsPopoutIneligibleMessage"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeading | Qt::AlignTop);
  setContentsMargins(16, 16, 16, 16);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}
