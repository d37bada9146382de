#pragma once

#include <QString>
#include <optional>

// One device row of the audio input device chooser.
struct AudioInputDevicePickerRowModel {
  QString id;  // the device's unique identifier
  QString name;
  std::optional<QString> lineStatus;
  bool operator==(const AudioInputDevicePickerRowModel&) const = default;
};
