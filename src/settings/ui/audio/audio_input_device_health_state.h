#pragma once

#include <QString>

// How the chosen audio input stands: none chosen, usable, silent, gone, being looked up, or not
// known.
enum class AudioInputDeviceHealthState { notSelected, ready, noSignal, unavailable, checking, unknown };

// The case name ("ready", "unavailable" …), for logs and tests.
QString audioInputDeviceHealthStateName(AudioInputDeviceHealthState state);
// What the chooser shows for it.
QString audioInputDeviceHealthStateText(AudioInputDeviceHealthState state);
