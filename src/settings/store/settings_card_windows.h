#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

class AppSettings;

// Where a settings card's view is hosted: the full settings window, the card's own slice window
// (docked or undocked) or its parked panel. The card windows set it on their content.
enum class SettingsCardPopoutHostMode { fullSettings, sliceDocked, sliceUndocked, undockedCompanion };

// The windows of settings cards opened outside the settings window (parked and popped out). The
// settings views implement and install it; card identifiers are the cards' raw names.
class SettingsCardWindows : public ServiceSlot<SettingsCardWindows> {
 public:
  virtual ~SettingsCardWindows() = default;

  virtual void closeUndockedCardWindow(const QString& cardID) = 0;
  virtual void closePoppedOutCardWindow(const QString& cardID) = 0;

  // Opens the card alone in its slice window (or brings its parked panel forward); refuses cards
  // whose placement or eligibility does not allow it.
  virtual void showCard(const QString& cardID) { Q_UNUSED(cardID); }
  // Parks the card's open slice window as a movable panel; nothing when no slice window is open.
  virtual void parkCard(const QString& cardID) { Q_UNUSED(cardID); }
  // Whether the card may open in its own window under the current settings. Changes nothing.
  virtual bool isPopOutEligible(const QString& cardID, const AppSettings& settings) const {
    Q_UNUSED(cardID);
    Q_UNUSED(settings);
    return false;
  }
};
