#pragma once

#include "platform/foundation/service_slot.h"

#include <QColor>
#include <optional>

// The menu-bar manager's tint of the status item icon, as the settings store's factory reset and
// the Menu Bar Icon card apply it. The menu-bar manager implements and installs it.
class MenuBarIconColour : public ServiceSlot<MenuBarIconColour> {
 public:
  virtual ~MenuBarIconColour() = default;
  virtual void applyCustomIconColor(const QColor& color) = 0;
  // The colour chosen so far; nothing before any was chosen.
  virtual std::optional<QColor> selectedIconColor() const { return std::nullopt; }
  // Draws the icon again, as after a change of the colour-vision settings.
  virtual void refreshStatusItemIcon() {}
};
