#pragma once

#include "platform/foundation/service_slot.h"

// What the account model asks of the support windows when the account changes. The support
// windows implement and install it; while nothing is installed there is no support window to
// show, reload or reset, and the account model's steps go on without one.
class SupportWindowOperations : public ServiceSlot<SupportWindowOperations> {
 public:
  virtual ~SupportWindowOperations() = default;
  // After a sign-in: the account window browses the public site and comes to the front, or opens.
  virtual void showAccount() = 0;
  // After "Use a different account": a fresh sign-in page, the form pages and the live chat reload.
  virtual void reloadForAccountChange() = 0;
  // After a sign-out: the form and live-chat windows close, the account page drops the site's
  // storage and, with presentSignIn, shows the "/login" page in front.
  virtual void resetAfterSignOut(bool presentSignIn) = 0;
};
