#pragma once

#include "ui/controls/views/settings_text.h"

// The notice a card shows in place of its controls when it cannot be used where it is hosted:
// the card's own text in the secondary subheadline style, wrapped over as many lines as it needs.
class SettingsPopoutIneligibleMessage : public SettingsText {
  Q_OBJECT
 public:
  explicit SettingsPopoutIneligibleMessage(const QString& message, QWidget* parent = nullptr);
};
