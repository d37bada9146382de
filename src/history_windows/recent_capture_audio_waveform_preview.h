#pragma once

#include "history/playback/recent_capture_playback_session.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QProgressBar;
class QStackedLayout;
class RecentCapturePlaybackControls;
class WaveformLaneView;

// The preview of an audio-only recording: its waveform above the shared playback controls. A
// press or drag in the waveform seeks. The peaks are read on a worker thread; only the result
// for the file currently shown is kept.
class RecentCaptureAudioWaveformPreview : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureAudioWaveformPreview(RecentCapturePlaybackSession* session, const QString& path,
                                    const QColor& accentColor, bool isCompact, QWidget* parent = nullptr);

  // Starts reading the peaks of another file; the waveform shown stays until they arrive.
  void setPath(const QString& path);
  QString path() const { return m_path; }
  bool isLoadingBuckets() const { return m_loading; }
  WaveformLaneView* lane() const { return m_lane; }
  RecentCapturePlaybackControls* controls() const { return m_controls; }

  // Current time over duration, clamped to 0 … 1; none while the duration is unknown.
  std::optional<double> playedFraction() const;
  void seekToFraction(double fraction);

 signals:
  void bucketsLoaded();

 private:
  void startLoad();
  void refreshProgress();

  QPointer<RecentCapturePlaybackSession> m_session;
  QString m_path;
  quint64 m_generation = 0;
  bool m_loading = true;
  QStackedLayout* m_box;
  QWidget* m_spinnerPage;
  WaveformLaneView* m_lane;
  RecentCapturePlaybackControls* m_controls;
};
