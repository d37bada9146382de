#include "recording/engine/sck/sck_start_environment.h"

#include "hardware/memory_pressure_monitor.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/manager/recording_exclusion_settings.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QCursor>

SCKStartEnvironment SCKStartEnvironment::current() {
  SCKStartEnvironment env;
  env.screens = ScreenDescriptions::current();
  env.pointer = QCursor::pos();
  AppSettings& settings = AppSettings::shared();
  env.recordingTarget = settings.recordingTarget();
  env.exclusions = RecordingExclusionSettings::shared().current();
  env.exclusionSettings = RecordingExclusionSettings::shared().source();
  env.showCursor = settings.showCursorInRecording();
  env.memoryPressure = MemoryPressureMonitor::shared().currentPressure();
  env.microphones = MobilityCoreCaptureEngine::availableMicrophones();
  env.processID = QCoreApplication::applicationPid();
  return env;
}

const ScreenDescription* SCKStartEnvironment::screen(quint32 displayID) const {
  for (const ScreenDescription& s : screens)
    if (s.displayID && *s.displayID == displayID) return &s;
  return nullptr;
}
