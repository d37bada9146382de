#pragma once

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/notification_center.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/overlays/recording_control_bar_text.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class QLabel;
class RecordingControlsHelpPopover;
class RecordingManager;
class Scheduler;

// What the control bar reads and calls: the settings, the manager whose published engine state
// it shows, the engine facade's own state (the pause button resumes when either says paused),
// the manager's pause, resume and stop, and the bar controller's hide.
struct RecordingControlBarContext {
  AppSettings* settings = nullptr;
  NotificationCenter* center = nullptr;
  Scheduler* scheduler = nullptr;
  RecordingManager* manager = nullptr;
  // Where the bar's help is left out of captures, as the bar is (the shared registry if unset).
  CaptureExclusionRegistry* exclusions = nullptr;
  std::function<MobilityCoreState()> facadeState;
  std::function<void()> pauseRecording;
  std::function<void()> resumeRecording;
  std::function<void()> stopRecording;
  std::function<void()> hideControlBar;
};

// One of the bar's two wide buttons: symbol and text on a rounded plate.
class RecordingControlBarButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Kind { pauseResume, stop };
  RecordingControlBarButton(Kind kind, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol) { m_symbol = symbol; update(); }
  QSize sizeHint() const override { return {240, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind m_kind;
  QString m_symbol;
};

// The content of the recording control bar (isSizePreview false) and of its size preview (true:
// the label "Sample", no clock, buttons that do nothing). It shows the recording indicator, what
// is recorded, the microphone setting, the elapsed time without paused time, a help button and
// the pause/resume and stop buttons; its status row is the handle the bar is dragged by. For
// region targets it draws nothing, and a later change of target takes the bar down.
class MobilityCoreRecordingOverlayView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClockIntervalMs = 100;

  MobilityCoreRecordingOverlayView(RecordingControlBarContext context, bool isSizePreview, QWidget* parent = nullptr);
  ~MobilityCoreRecordingOverlayView() override;

  bool isSizePreview() const { return m_isSizePreview; }
  bool isEmptyForRegionTarget() const { return m_empty; }
  QString targetLabel() const;
  // The label's lines as the bar's width lets it show them: targetLabel() on one line, or broken
  // between words onto two, each cut with "…" only where even that does not fit.
  QStringList shownTargetLines() const;
  QString formattedDuration() const;
  std::optional<bool> microphoneState() const;
  bool isPaused() const;
  QString pauseResumeText() const;
  bool isHelpRequested() const { return m_showRecordingControlsHelp; }
  RecordingControlsHelpPopover* helpPopover() const;

  QAbstractButton* pauseResumeButton() const { return m_pauseResume; }
  QAbstractButton* stopButton() const { return m_stop; }
  QAbstractButton* helpButton() const { return m_help; }

  // The button actions, as a click runs them.
  void togglePauseResume();
  void stopFromBar();
  void toggleHelp();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The card's corner radius in the current theme.
  double cardRadius() const;
  // Without a compositing manager the window's transparent corners show black: it is cut to the
  // card's rounded shape instead, so the screen shows there.
  void cutWindowToCard();
  void buildContent();
  void refresh();
  void startTimer();
  // The state the bar shows: the screen engine's, or a recording browser's tabs', which run no
  // screen engine (recording while any tab records, paused when every one is).
  MobilityCoreState recordingState() const;
  void scheduleTick();
  void handleEngineStateChange();
  void settingChanged();
  QRegion m_windowMask;
  QTimer m_shapeWatch;
  void setHelpRequested(bool requested);
  void presentHelp();
  void showHelpPopover();
  QString activeDisplayName(quint32 displayID) const;

  RecordingControlBarContext m_ctx;
  bool m_isSizePreview;
  bool m_empty = false;
  QString m_shownTarget;
  NotificationObserverSet m_observers;
  RecordingControlBarClock m_clock;
  double m_recordingDuration = 0;
  bool m_isPulsing = false;
  std::optional<quint32> m_activeDisplayID;
  std::optional<QString> m_memoryPressureHint;
  MobilityCoreState m_lastState = MobilityCoreState::idle;
  bool m_lastPauseHeld = false;
  bool m_showRecordingControlsHelp = false;
  bool m_isPresentingHelp = false;
  bool m_tickScheduled = false;
  QPointer<RecordingControlsHelpPopover> m_popover;

  QWidget* m_statusRow = nullptr;
  QWidget* m_indicator = nullptr;
  QLabel* m_label = nullptr;
  QWidget* m_micIcon = nullptr;
  QLabel* m_time = nullptr;
  QAbstractButton* m_help = nullptr;
  RecordingControlBarButton* m_pauseResume = nullptr;
  RecordingControlBarButton* m_stop = nullptr;
};
