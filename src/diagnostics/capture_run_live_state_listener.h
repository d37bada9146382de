#pragma once

#include "diagnostics/capture_run.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class CaptureRunObserver;
class CaptureRunSettings;
class RecordingManager;
class Scheduler;

// While a capture run is open, writes a configuration line into it for each of four values
// (microphone, camera, recording target, recording state) whenever it changes; each run begins
// with all four.
class CaptureRunLiveStateListener : public QObject {
  Q_OBJECT
 public:
  struct Snapshot {
    bool microphoneOn = false;
    bool cameraOn = false;
    QString target;
    QString recordingState;
    bool operator==(const Snapshot&) const = default;
  };

  // settings null: CaptureRunSettings::current() at each use.
  CaptureRunLiveStateListener(CaptureRunObserver& observer, CaptureRunSettings* settings,
                              RecordingManager& manager, Scheduler& scheduler, QObject* parent = nullptr);
  static CaptureRunLiveStateListener& shared();

  // Subscribes once to the settings, the recording manager and the observer; later calls do nothing.
  void start();
  void refresh();
  int subscriptionCount() const { return int(m_subscriptions.size()); }

  static QString recordingStateSummary(const RecordingManager& manager);

 private:
  CaptureRunSettings& settings() const;
  void scheduleRefresh();
  Snapshot currentValues(CaptureRunKind* kind) const;

  CaptureRunObserver& m_observer;
  CaptureRunSettings* m_settings;
  RecordingManager& m_manager;
  Scheduler& m_scheduler;
  bool m_started = false;
  std::vector<QMetaObject::Connection> m_subscriptions;
  std::optional<Snapshot> m_last;
};
