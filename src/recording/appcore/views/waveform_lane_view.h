#pragma once

#include "recording/appcore/app_core_waveform_bucket.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class WaveformLaneCanvas;
class WaveformLevelMeter;

// A waveform lane: a title row over rounded min/max bars, one per bucket. With a played
// fraction the played bars dim and a playhead shows; a press or drag on the bars reports the
// pointer's fraction of the width to the seek action.
class WaveformLaneView : public QWidget {
  Q_OBJECT
 public:
  explicit WaveformLaneView(QWidget* parent = nullptr);

  void setBuckets(std::vector<AppCoreWaveformBucket> buckets);
  void setLevel(float level);
  void setColor(const QColor& color);
  void setTitle(const QString& title);
  void setProgress(std::optional<double> progress);
  void setShowsIdleReady(bool shows);
  void setReadyPulse(bool pulse);
  void setOnSeekFraction(std::function<void(double)> action);

  const std::vector<AppCoreWaveformBucket>& buckets() const;
  std::optional<double> progress() const;
  QWidget* canvas() const;

 private:
  void updateTitleRow();

  QLabel* m_title;
  WaveformLevelMeter* m_meter;
  WaveformLaneCanvas* m_canvas;
  QLabel* m_idle;
};
