#pragma once

#include "platform/foundation/service_slot.h"

#include <QColor>

// The menu-bar manager's tint of the status item icon, as the settings store's factory reset
// applies it. The menu-bar manager implements and installs it.
class MenuBarIconColour : public ServiceSlot<MenuBarIconColour> {
 public:
  virtual ~MenuBarIconColour() = default;
  virtual void applyCustomIconColor(const QColor& color) = 0;
};
