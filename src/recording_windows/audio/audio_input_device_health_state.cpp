#include "recording_windows/audio/audio_input_device_health_state.h"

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

QString audioInputDeviceHealthPillLabel(AudioInputDeviceHealthState state) {
  switch (state) {
    case AudioInputDeviceHealthState::notSelected: return QStringLiteral("Not selected");
    case AudioInputDeviceHealthState::ready: return QStringLiteral("Ready");
    case AudioInputDeviceHealthState::noSignal: return QStringLiteral("No signal detected");
    case AudioInputDeviceHealthState::unavailable: return QStringLiteral("Device unavailable");
    case AudioInputDeviceHealthState::checking: return QStringLiteral("Checking…");
    case AudioInputDeviceHealthState::unknown: break;
  }
  return QStringLiteral("Unknown status");
}

QString audioInputDeviceHealthExplanation(AudioInputDeviceHealthState state) {
  switch (state) {
    case AudioInputDeviceHealthState::notSelected:
      return QStringLiteral("Choose an audio input device for application audio capture.");
    case AudioInputDeviceHealthState::ready: return {};
    case AudioInputDeviceHealthState::noSignal:
      return QStringLiteral(
          "Quillora cannot hear input from this device. Choose another device or check that it is not muted.");
    case AudioInputDeviceHealthState::unavailable:
      return QStringLiteral("This device is no longer available. Choose another input device.");
    case AudioInputDeviceHealthState::checking: return QStringLiteral("Quillora is checking this input device.");
    case AudioInputDeviceHealthState::unknown: break;
  }
  return QStringLiteral("Quillora could not confirm this device’s status.");
}

AudioInputDeviceHealthAction audioInputDeviceHealthAction(AudioInputDeviceHealthState state) {
  switch (state) {
    case AudioInputDeviceHealthState::noSignal:
    case AudioInputDeviceHealthState::unknown: return AudioInputDeviceHealthAction::troubleshoot;
    case AudioInputDeviceHealthState::unavailable: return AudioInputDeviceHealthAction::refreshDevices;
    default: return AudioInputDeviceHealthAction::none;
  }
}
