#pragma once

#include "history/history_file_store.h"
#include "platform/desktop/user_notification_center.h"

// A history file that could be read only in part is repaired at load (the damaged file set aside,
// the whole records kept); the user hears of it once, in a banner.
namespace CaptureHistoryDamageNotice {

UserNotificationContent content(const HistoryFileStore::DamageNotice& notice);
// Shows the banner when the store was repaired at load; at most once per store.
void presentIfRepaired(HistoryFileStore& store, UserNotificationCenter& center);

}  // namespace CaptureHistoryDamageNotice
