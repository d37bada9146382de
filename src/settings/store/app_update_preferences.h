#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// The update checker's schedule and channel, written through the checker so that its own change
// handling runs (it stores a changed value under "AppUpdateSchedule" / "AppUpdateChannel" and
// reschedules the next check once started). The update checker implements and installs it.
class AppUpdatePreferences : public ServiceSlot<AppUpdatePreferences> {
 public:
  static inline const QString kScheduleKey = QStringLiteral("AppUpdateSchedule");
  static inline const QString kChannelKey = QStringLiteral("AppUpdateChannel");

  virtual ~AppUpdatePreferences() = default;
  // Case names: "never", "daily", "weekly", "monthly", "automatic".
  virtual void setSchedule(const QString& schedule) = 0;
  // "stable" or "beta".
  virtual void setChannel(const QString& channel) = 0;
  // The case names in force, also when nothing is stored (the checker's defaults); empty from an
  // implementation that does not say.
  virtual QString scheduleName() const { return {}; }
  virtual QString channelName() const { return {}; }
};
