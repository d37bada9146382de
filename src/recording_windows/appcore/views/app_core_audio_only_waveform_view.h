#pragma once

#include "history/playback/recent_capture_playback_session.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AppCoreAudioWaveformModel;
class GlassyButton;
class QLabel;
class QStackedWidget;
class ReadyPulseAnimation;
class RecentCapturePlaybackControls;
class WaveformLaneView;
class AppCoreAudioOnlyReadyIndicator;
class AppCoreAudioOnlyRecordingDot;

// The audio-only window's content: the microphone lane over a control row that follows the
// recording (Record; Pause or Resume and Stop; playback of the finished file and Record again).
// It only reads the waveform model and calls the actions it is given; a finished file gets a
// player of its own, and dragging across the lane seeks in it.
class AppCoreAudioOnlyWaveformView : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onPauseResume;
    std::function<void()> onStop;
    std::function<void()> onRecord;
    std::function<void()> onRecordAgain;
  };

  AppCoreAudioOnlyWaveformView(AppCoreAudioWaveformModel& model, const QColor& accentColor, Actions actions,
                               QWidget* parent = nullptr);
  ~AppCoreAudioOnlyWaveformView() override;

  enum class ControlRow { finishedFile, waiting, recording };
  ControlRow controlRow() const;
  bool isShowingFinishedFile() const;
  std::optional<double> playbackProgress() const;
  bool showsIdleReady() const;

  WaveformLaneView* lane() const { return m_lane; }
  RecentCapturePlaybackSession* playback() const { return m_playback; }
  RecentCapturePlaybackControls* playbackControls() const { return m_playbackControls; }
  GlassyButton* recordButton() const { return m_record; }
  GlassyButton* pauseResumeButton() const { return m_pauseResume; }
  GlassyButton* stopButton() const { return m_stop; }
  GlassyButton* recordAgainButton() const { return m_recordAgain; }
  QLabel* elapsedLabel() const { return m_elapsed; }
  QColor recordingDotColor() const;
  bool isReadyPulsing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  void recolourTexts();
  void seekToFraction(double fraction);
  void replacePlayback(const std::optional<QUrl>& url);
  void dropPlayback();

  AppCoreAudioWaveformModel& m_model;
  QColor m_accent;
  Actions m_actions;
  std::optional<QUrl> m_shownURL;
  QPointer<RecentCapturePlaybackSession> m_playback;
  WaveformLaneView* m_lane = nullptr;
  QStackedWidget* m_rows;
  QWidget* m_finishedRow;
  RecentCapturePlaybackControls* m_playbackControls = nullptr;
  GlassyButton* m_recordAgain;
  AppCoreAudioOnlyReadyIndicator* m_ready;
  QLabel* m_deviceWaiting;
  GlassyButton* m_record;
  AppCoreAudioOnlyRecordingDot* m_dot;
  QLabel* m_elapsed;
  QLabel* m_deviceRecording;
  GlassyButton* m_pauseResume;
  GlassyButton* m_stop;
};
