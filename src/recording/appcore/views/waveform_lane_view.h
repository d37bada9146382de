#pragma once

#include "recording/appcore/app_core_waveform_bucket.h"

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class WaveformLaneCanvas;

// The breathing of the "ready" dots: 0 → 1 → 0 … with an ease-in-out of 1.1 s each way, for as
// long as it runs; stopped, it rests at 0 (the dot at full strength).
class ReadyPulseAnimation : public QVariantAnimation {
  Q_OBJECT
 public:
  explicit ReadyPulseAnimation(QObject* parent = nullptr);
  void setPulsing(bool pulsing);
  bool isPulsing() const { return m_pulsing; }
  double amount() const;

 protected:
  void updateCurrentValue(const QVariant&) override {}

 private:
  bool m_pulsing = false;
};

// A level bar: a faint capsule, filled from the leading edge by the level (0…1) in the colour.
class LevelMeter : public QWidget {
  Q_OBJECT
 public:
  explicit LevelMeter(QWidget* parent = nullptr);
  void setLevel(float level);
  void setColor(const QColor& color);
  float level() const { return m_level; }
  // Width of the coloured capsule for a meter `width` wide.
  static double filledWidth(float level, double width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  float m_level = 0;
  QColor m_color;
};

// A waveform lane: a title row with a level meter over rounded min/max bars, one per bucket, all
// drawn in one pass. With a played fraction the played bars dim, a playhead shows and the meter
// hides; a press or drag on the bars reports the pointer's fraction of the width to the seek
// action. While it waits for the first sound it says "Listening…" beside a breathing dot.
// White at `alpha` (0…255) or as much more as it takes to read at `ratio` on the lanes' black
// (92 % black over the lightest desktop, #141414).
QColor whiteReadingOnBlack(int alpha, double ratio);

class WaveformLaneView : public QWidget {
  Q_OBJECT
 public:
  explicit WaveformLaneView(QWidget* parent = nullptr);

  void setBuckets(std::vector<AppCoreWaveformBucket> buckets);
  void setLevel(float level);
  void setColor(const QColor& color);
  void setTitle(const QString& title);
  // What its texts (the title, "Listening…") must read at on the black: 4.5 unless told.
  void setTextContrast(double ratio);
  void setProgress(std::optional<double> progress);
  void setShowsIdleReady(bool shows);
  void setReadyPulse(bool pulse);
  void setOnSeekFraction(std::function<void(double)> action);

  const std::vector<AppCoreWaveformBucket>& buckets() const;
  std::optional<double> progress() const;
  bool showsIdleReady() const;
  QWidget* canvas() const;
  LevelMeter* levelMeter() const { return m_meter; }

 private:
  void updateTitleRow();

  QLabel* m_title;
  LevelMeter* m_meter;
  WaveformLaneCanvas* m_canvas;
};
