#pragma once

#include "recording/engine/core/recording_target_windows.h"

// What the recording engines ask of the capture targets, answered by the own-window resolver and
// the window picker. The start-up wiring installs the shared one.
class RecordingTargetWindowsService final : public RecordingTargetWindows {
 public:
  static RecordingTargetWindowsService& shared();

  std::optional<qint32> ownerProcessID(quint32 windowID) const override;
  std::optional<QRectF> windowBounds(quint32 windowID) const override;
  void dismissOpenWindowPicker() override;
};
