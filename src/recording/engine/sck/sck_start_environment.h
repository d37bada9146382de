#pragma once

#include "hardware/system_memory_pressure.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/media/microphone_source_watcher.h"
#include "recording/manager/recording_exclusion_masking_controller.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

// What a screen recording's start reads of the interface thread's world, taken there once at the
// start and handed to the engine's own threads: the screens, the pointer, the settings the
// pipelines use and the memory pressure level.
struct SCKStartEnvironment {
  QList<ScreenDescription> screens;
  QPointF pointer;  // global, device-independent pixels, y down
  QString recordingTarget;
  SystemMemoryPressure memoryPressure = SystemMemoryPressure::normal;
  RecordingExclusionMaskingController::Settings exclusions;
  // The same settings as they change during the recording; none: `exclusions` throughout.
  RecordingExclusionMaskingController::SettingsSource exclusionSettings;
  bool showCursor = true;
  std::vector<MicrophoneSourceWatcher::Source> microphones;
  qint64 processID = 0;

  // Main thread only.
  static SCKStartEnvironment current();

  const ScreenDescription* screen(quint32 displayID) const;
};
