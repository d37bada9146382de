#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// The windows of settings cards opened outside the settings window (parked and popped out). The
// settings views implement and install it; card identifiers are the cards' raw names.
class SettingsCardWindows : public ServiceSlot<SettingsCardWindows> {
 public:
  virtual ~SettingsCardWindows() = default;

  virtual void closeUndockedCardWindow(const QString& cardID) = 0;
  virtual void closePoppedOutCardWindow(const QString& cardID) = 0;
};
