#include "settings/ui/audio/audio_input_device_health_state.h"

QString audioInputDeviceHealthStateName(AudioInputDeviceHealthState state) {
  switch (state) {
    case AudioInputDeviceHealthState::notSelected: return QStringLiteral("notSelected");
    case AudioInputDeviceHealthState::ready: return QStringLiteral("ready");
    case AudioInputDeviceHealthState::noSignal: return QStringLiteral("noSignal");
    case AudioInputDeviceHealthState::unavailable: return QStringLiteral("unavailable");
    case AudioInputDeviceHealthState::checking: return QStringLiteral("checking");
    case AudioInputDeviceHealthState::unknown: break;
  }
  return QStringLiteral("unknown");
}

QString audioInputDeviceHealthStateText(AudioInputDeviceHealthState state) {
  switch (state) {
    case AudioInputDeviceHealthState::notSelected: return QStringLiteral("Not selected");
    case AudioInputDeviceHealthState::ready: return QStringLiteral("Ready");
    case AudioInputDeviceHealthState::noSignal: return QStringLiteral("No signal");
    case AudioInputDeviceHealthState::unavailable: return QStringLiteral("Unavailable");
    case AudioInputDeviceHealthState::checking: return QStringLiteral("Checking…");
    case AudioInputDeviceHealthState::unknown: break;
  }
  return QStringLiteral("Unknown");
}
