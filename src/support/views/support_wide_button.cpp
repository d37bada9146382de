#include "support/views/support_wide_button.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

#include <QSizePolicy>

SupportWideButton::SupportWideButton(const QString& title, bool prominent, bool disabled, std::function<void()> action,
                                     QWidget* parent)
    : GlassyButton(title, parent), m_action(std::move(action)) {
  setProminent(prominent);
  setCompact(false);
  setEnabled(!disabled);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refreshColor();
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (isEnabled() && m_action) m_action();
  });
}

void SupportWideButton::refreshColor() { setColor(colorblindAdjustedColor(SystemColors::blue())); }
