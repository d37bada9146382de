#pragma once

#include <QString>

// How the chosen audio input stands: none chosen, usable, silent, gone, being looked up, or not
// known.
enum class AudioInputDeviceHealthState { notSelected, ready, noSignal, unavailable, checking, unknown };

// What a state offers under the device row.
enum class AudioInputDeviceHealthAction { none, troubleshoot, refreshDevices };

// The case name ("ready", "unavailable" …), for logs and tests.
QString audioInputDeviceHealthStateName(AudioInputDeviceHealthState state);
// The status pill's label.
QString audioInputDeviceHealthPillLabel(AudioInputDeviceHealthState state);
// The line under the device name; empty for `ready`.
QString audioInputDeviceHealthExplanation(AudioInputDeviceHealthState state);
AudioInputDeviceHealthAction audioInputDeviceHealthAction(AudioInputDeviceHealthState state);
