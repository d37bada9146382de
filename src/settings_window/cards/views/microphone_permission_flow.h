#pragma once

#include "settings/store/app_settings.h"

#include <QString>

// The microphone permission check of a microphone switch, once per change however many views of
// the switch are shown: held while at least one such view exists, it watches the setting and
// answers a change to on by the permission status. Denied or restricted: the setting goes back
// off, then "Microphone Permission Required" is shown with `message`. Not yet asked: the user is
// asked on a later turn, and a refusal turns the setting off without an alert. Turning the switch
// off, or showing it, checks nothing.
namespace MicrophonePermissionFlow {

void retain(AppSettings& settings, SettingId setting, const QString& message);
void release(const AppSettings& settings, SettingId setting);

}  // namespace MicrophonePermissionFlow
