#pragma once

#include <functional>

// Capture permissions. X11 has none to ask for: every check answers granted. The calls stay so
// that a desktop-portal backend can answer them later without touching the callers.
namespace MobilityCorePermissions {

// Answers on a background thread, exactly once.
void ensureMicAuthorized(bool requestIfNeeded, std::function<void(bool)> completion);
bool hasScreenRecordingAccess();
bool requestScreenRecordingAccess();
// There is no screen-recording privacy pane on this desktop: logged as skipped.
void openScreenRecordingSettings();

}  // namespace MobilityCorePermissions
