#pragma once

#include "recording_windows/appcore/app_core_audio_only_window_session.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

struct RecordingManagerEnvironment;

class AppCoreAudioInputMonitor;
class AppCoreAudioOnlyWaveformView;
class AppCoreAudioOnlyWindowChrome;
class AppCoreAudioWaveformModel;
class AppCoreAudioOnlyWindowController;

// The audio-only window itself: frameless, resized from its edges by the window manager, and
// never closed: a close hides it and tears the session down.
class AppCoreAudioOnlyWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AppCoreAudioOnlyWindow(AppCoreAudioOnlyWindowController& controller);
  static constexpr int kResizeMargin = 4;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Qt::Edges edgesAt(const QPoint& point) const;
  AppCoreAudioOnlyWindowController& m_controller;
};

// Owns the one audio-only window: made once, brought forward on every record command while the
// AppCore engine records audio only, showing the microphone live while it waits, driving the
// recording through the recording manager and the engine, and hiding with a teardown instead of
// closing. Main thread.
class AppCoreAudioOnlyWindowController : public QObject {
  Q_OBJECT
 public:
  // What the window reaches outside itself; the shared controller uses the recording manager,
  // the capture engine, the permissions and the alert presenter.
  struct Services {
    // True from the moment a start is asked for: the engine's first word (the model's recording)
    // comes before the manager counts the recording, and the level monitor must not take the
    // window over in between.
    std::function<bool()> isRecording;
    // The recording (or its start) is ending already and no start waits behind it: a close has
    // nothing left to stop.
    std::function<bool()> isStopping;
    std::function<bool()> isAudioOnlyCapture;
    std::function<void()> stopRecording;
    std::function<void()> startEngineRecording;
    // Resumes the AppCore engine when `paused`, else pauses it; nothing for another engine.
    std::function<void(bool paused)> pauseOrResumeEngine;
    // Answers once, on any thread.
    std::function<void(std::function<void(bool granted)>)> ensureMicAuthorized;
    std::function<void()> showMicrophonePermissionAlert;
  };
  static Services standardServices();
  // The recording manager's hooks for this window: record commands open it, a started recording
  // brings it forward, a stop of any other capture closes it, and a recording's files removed as
  // nothing worth keeping leave it.
  static void installRecordingHooks(RecordingManagerEnvironment& env);

  AppCoreAudioOnlyWindowController(AppCoreAudioWaveformModel& model, AppCoreAudioInputMonitor& monitor,
                                   Services services, QObject* parent = nullptr);
  ~AppCoreAudioOnlyWindowController() override;
  static AppCoreAudioOnlyWindowController& shared();

  static constexpr int kWidth = 560;
  static constexpr int kHeight = 360;
  static constexpr int kMinWidth = 380;
  static constexpr int kMinHeight = 240;

  // Presents the window; without a recording or a finished file, asks for the microphone and
  // starts the level monitor when it is not running.
  void showWindow();
  // Brings the window forward (centred when it was hidden), above others when pinned.
  void presentWindow();
  void updatePinState(bool pinned);
  // Hides the window, then tears the session down.
  void closeWindow();
  // The window's close button: hidden at once, torn down just after; the window stays.
  void windowShouldClose();

  // The four actions of the waveform view.
  void togglePauseResume();
  void stop();
  void record();
  void recordAgain();

  void showMicrophonePermissionAlert();
  // Files of a recording removed as nothing worth keeping (stopped before it began, too short):
  // the window showing one of them as finished goes back to listening.
  void recordingFilesDiscarded(const QList<QUrl>& files);

  AppCoreAudioOnlyWindowSession& session() { return m_session; }
  AppCoreAudioOnlyWindow* window() const { return m_window; }
  AppCoreAudioOnlyWaveformView* waveformView() const { return m_view; }
  AppCoreAudioOnlyWindowChrome* chrome() const { return m_chrome; }
  bool isPerformingCloseTeardown() const { return m_isPerformingCloseTeardown; }

 private:
  void applyPinnedBehaviour();
  void performCloseTeardown();
  void postOwnWindowsVisibilityChanged();

  AppCoreAudioWaveformModel& m_model;
  AppCoreAudioInputMonitor& m_monitor;
  Services m_services;
  AppCoreAudioOnlyWindowSession m_session;
  bool m_isPerformingCloseTeardown = false;
  QPointer<AppCoreAudioOnlyWindow> m_window;
  AppCoreAudioOnlyWindowChrome* m_chrome = nullptr;
  AppCoreAudioOnlyWaveformView* m_view = nullptr;
};
