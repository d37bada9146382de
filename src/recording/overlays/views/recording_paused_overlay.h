#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QRegion>
#include <QWidget>
#include <functional>

class QLabel;
class Scheduler;

// The panel shown while a screen recording is paused: a pulsing pause symbol, "Recording Paused",
// how long it has been paused, a hint on how to resume and a Resume button. The symbol and texts
// are its drag handle. 360 × 104.
class RecordingPausedOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 104;

  // `pauseShortcut`: the display text of the pause hot key, empty when none.
  RecordingPausedOverlay(Scheduler& scheduler, const QString& pauseShortcut, std::function<void()> resume);

  static QString hintText(const QString& pauseShortcut);
  QString clockText() const;
  QString hint() const;
  QAbstractButton* resumeButton() const { return m_resume; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void tick();
  void cutWindowToPanel();
  QRegion m_windowMask;

  Scheduler& m_scheduler;
  qint64 m_pausedAtMs;
  QLabel* m_clock = nullptr;
  QLabel* m_hint = nullptr;
  QAbstractButton* m_resume = nullptr;
  QWidget* m_symbol = nullptr;
  bool m_pulseLow = false;
};
