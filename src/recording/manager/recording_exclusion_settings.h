#pragma once

#include "recording/manager/recording_exclusion_masking_controller.h"

#include <QMetaObject>
#include <memory>

class AppSettings;

// What the user leaves out of screen recordings, readable from any thread. The settings store
// lives on the interface thread; the masking controllers read their exclusions on their scan
// queues, so this keeps a copy that follows every change of the four settings as it is written.
class RecordingExclusionSettings {
 public:
  // Over the shared settings store. Created on the interface thread (the first call comes from
  // the start of a recording); never released.
  static RecordingExclusionSettings& shared();
  explicit RecordingExclusionSettings(AppSettings& settings);
  ~RecordingExclusionSettings();
  RecordingExclusionSettings(const RecordingExclusionSettings&) = delete;
  RecordingExclusionSettings& operator=(const RecordingExclusionSettings&) = delete;

  // Any thread.
  RecordingExclusionMaskingController::Settings current() const;
  // A source for the controllers: any thread, valid after this object has gone (it then keeps
  // giving the last values).
  RecordingExclusionMaskingController::SettingsSource source() const;

 private:
  struct Snapshot;
  void refresh();

  AppSettings& m_settings;
  std::shared_ptr<Snapshot> m_snapshot;
  QMetaObject::Connection m_connection;
};
