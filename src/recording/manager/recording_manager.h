#pragma once

#include "recording/engine/mobility_core_state.h"
#include "recording/manager/recording_activity.h"

#include "platform/foundation/notification_center.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class AppSettings;

// The recording control centre. Today it publishes the recording state that the rest of the
// application reads (is anything recording, what the screen engine is doing); the engines and
// the start/stop orchestration plug into it as they are built.
class RecordingManager : public QObject, public RecordingActivity {
  Q_OBJECT
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
 public:
  enum class RecordingSource { menu, hotkey, showCaptureWindow, floatingToolkit };
  enum class CameraCoreState { idle, preparing, recording, paused, finalizing };

  explicit RecordingManager(NotificationCenter& center, QObject* parent = nullptr);
  static RecordingManager& shared();

  bool isRecording() const override { return m_isRecording; }
  MobilityCoreState mobilityCoreState() const { return m_mobilityCoreState; }
  bool isWebRecordingPaused() const { return m_isWebRecordingPaused; }
  bool isCameraCoreWindowVisible() const { return m_isCameraCoreWindowVisible; }
  std::optional<CameraCoreState> cameraCoreState() const { return m_cameraCoreState; }

  // Set by the engines and recorders as their state moves; each change is announced.
  void setRecording(bool recording);                  // posts "RecordingStateChanged" (object: the flag)
  // The screen engine's state follows the integration's "MobilityCoreStateChanged" (object: the
  // state); this only records it and tells the observers of this object.
  void setMobilityCoreState(MobilityCoreState state);
  void setWebRecordingPaused(bool paused);            // posts "WebRecordingStateChanged"
  void setCameraCoreWindowVisible(bool visible);
  void setCameraCoreState(std::optional<CameraCoreState> state);

  // False, with its log line, while a camera window is up or any capture runs.
  bool canChangeEngine() const override;

  // Whether the running recording is paused, by the engine and target settings: a web-tab
  // recording by its own flag, the screen engine by its state, a camera recording by its window
  // (none open: not paused). False while nothing records.
  bool isCurrentRecordingPaused() const;

  // The orchestration the menu and the hot keys call. The recording engines are not part of
  // this build yet: each refuses with a log line and changes nothing.
  void startScreenRecording(RecordingSource source);
  void stopRecording();
  void pauseRecording();
  void resumeRecording();

  // The open guide windows' controllers, each once, in the order they were first presented.
  void registerGuideWindowController(QObject* controller);
  void unregisterGuideWindowController(QObject* controller);
  QList<QObject*> guideWindowControllers() const;

  // Where the engine and target settings are read; null: the shared settings.
  void setSettings(AppSettings* settings) { m_settings = settings; }

 signals:
  void isRecordingChanged(bool recording);
  void stateChanged();  // any published field changed

 private:
  NotificationCenter& m_center;
  NotificationObserverSet m_observers;
  AppSettings* m_settings = nullptr;
  bool m_isRecording = false;
  MobilityCoreState m_mobilityCoreState = MobilityCoreState::idle;
  bool m_isWebRecordingPaused = false;
  bool m_isCameraCoreWindowVisible = false;
  std::optional<CameraCoreState> m_cameraCoreState;
  QList<QPointer<QObject>> m_guideWindowControllers;
};
