#include "recording/appcore/views/waveform_lane_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

class WaveformLevelMeter : public QWidget {
 public:
  explicit WaveformLevelMeter(QWidget* parent) : QWidget(parent) { setFixedSize(72, 4); }
  float level = 0;
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor track = color;
    track.setAlphaF(0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    const double filled = std::clamp<double>(level, 0, 1) * width();
    if (filled > 0) {
      p.setBrush(color);
      p.drawRoundedRect(QRectF(0, 0, filled, height()), 2, 2);
    }
  }
};

class WaveformLaneCanvas : public QWidget {
 public:
  explicit WaveformLaneCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(24);
  }
  std::vector<AppCoreWaveformBucket> buckets;
  QColor color = Qt::red;
  std::optional<double> progress;
  std::function<void(double)> onSeekFraction;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double mid = h / 2;
    if (buckets.empty()) {
      QColor line = color;
      line.setAlphaF(0.25);
      p.setPen(QPen(line, 1));
      p.drawLine(QPointF(0, mid), QPointF(w, mid));
      return;
    }
    const double slot = w / static_cast<double>(buckets.size());
    const double barWidth = std::max(0.5, slot * 0.7);
    const double playhead = progress ? *progress * w : -1;
    QColor played = color;
    played.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    for (size_t i = 0; i < buckets.size(); ++i) {
      const double centre = slot * (static_cast<double>(i) + 0.5);
      const double top = mid - std::clamp<double>(buckets[i].max, -1, 1) * mid;
      const double bottom = mid - std::clamp<double>(buckets[i].min, -1, 1) * mid;
      double barTop = std::min(top, bottom);
      double barHeight = std::abs(bottom - top);
      if (barHeight < 1) {
        barTop = (top + bottom) / 2 - 0.5;
        barHeight = 1;
      }
      p.setBrush(progress && centre <= playhead ? played : color);
      p.drawRoundedRect(QRectF(centre - barWidth / 2, barTop, barWidth, barHeight), barWidth / 2, barWidth / 2);
    }
    if (progress) {
      QColor white(Qt::white);
      white.setAlphaF(0.85);
      p.setPen(QPen(white, 1.5));
      p.drawLine(QPointF(playhead, 0), QPointF(playhead, h));
    }
  }
  void mousePressEvent(QMouseEvent* event) override { seekAt(event->position().x()); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) seekAt(event->position().x());
  }

 private:
  void seekAt(double x) {
    if (!onSeekFraction || width() <= 0) return;
    onSeekFraction(std::clamp<double>(x, 0, width()) / width());
  }
};

WaveformLaneView::WaveformLaneView(QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  m_title = new QLabel(this);
  QFont semibold = m_title->font();
  semibold.setWeight(QFont::DemiBold);
  m_title->setFont(semibold);
  m_meter = new WaveformLevelMeter(this);
  titleRow->addWidget(m_title);
  titleRow->addWidget(m_meter);
  titleRow->addStretch(1);
  stack->addLayout(titleRow);
  m_canvas = new WaveformLaneCanvas(this);
  stack->addWidget(m_canvas, 1);
  m_idle = new QLabel(tr("Listening…"), m_canvas);
  m_idle->setAlignment(Qt::AlignCenter);
  m_idle->hide();
  updateTitleRow();
}

void WaveformLaneView::setBuckets(std::vector<AppCoreWaveformBucket> buckets) {
  m_canvas->buckets = std::move(buckets);
  m_canvas->update();
}

void WaveformLaneView::setLevel(float level) {
  m_meter->level = level;
  m_meter->update();
}

void WaveformLaneView::setColor(const QColor& color) {
  m_canvas->color = color;
  m_meter->color = color;
  update();
}

void WaveformLaneView::setTitle(const QString& title) { m_title->setText(title); }

void WaveformLaneView::setProgress(std::optional<double> progress) {
  m_canvas->progress = progress;
  updateTitleRow();
  m_canvas->update();
}

void WaveformLaneView::setShowsIdleReady(bool shows) {
  m_idle->setVisible(shows);
  if (shows) m_idle->setGeometry(m_canvas->rect());
}

// The ready pulse belongs to live capture; a lane of a finished file passes false and shows none.
void WaveformLaneView::setReadyPulse(bool) {}

void WaveformLaneView::setOnSeekFraction(std::function<void(double)> action) {
  m_canvas->onSeekFraction = std::move(action);
}

const std::vector<AppCoreWaveformBucket>& WaveformLaneView::buckets() const { return m_canvas->buckets; }
std::optional<double> WaveformLaneView::progress() const { return m_canvas->progress; }
QWidget* WaveformLaneView::canvas() const { return m_canvas; }

void WaveformLaneView::updateTitleRow() { m_meter->setVisible(!m_canvas->progress.has_value()); }
