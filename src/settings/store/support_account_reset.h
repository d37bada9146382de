#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>
#include <functional>

// What the settings store's factory reset asks of the support account. The support component
// implements and installs it.
class SupportAccountReset : public ServiceSlot<SupportAccountReset> {
 public:
  virtual ~SupportAccountReset() = default;
  // The signed-in account's access token, read under the token store's lock; empty when none.
  virtual QString currentAccessToken() const = 0;
  // Signs the account out; with resetWindows the support windows are reset once it is done.
  virtual void signOut(bool resetWindows) = 0;
  // Removes the stored data of the support website, then runs `completion` once.
  virtual void wipeSupportWebsiteData(std::function<void()> completion) = 0;
  virtual void resetSupportWindowsAfterSignOut(bool reload) = 0;
};
