#include "recording/appcore/views/waveform_lane_view.h"

#include "recording/appcore/waveform_lane_geometry.h"

#include <QEasingCurve>
#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

QColor whiteReadingOnBlack(int alpha, double ratio) {
  // A grey's relative luminance, and the contrast of two greys.
  const auto luminance = [](double grey) { return grey <= 0.04045 ? grey / 12.92 : std::pow((grey + 0.055) / 1.055, 2.4); };
  const double black = 20 / 255.0;
  for (int a = std::clamp(alpha, 0, 255);; a = std::min(255, a + 5)) {
    const double t = a / 255.0;
    const double contrast = (luminance(t + (1 - t) * black) + 0.05) / (luminance(black) + 0.05);
    if (a == 255 || contrast >= ratio + 0.05) return QColor(255, 255, 255, a);
  }
}

ReadyPulseAnimation::ReadyPulseAnimation(QObject* parent) : QVariantAnimation(parent) {
  setStartValue(0.0);
  setEndValue(1.0);
  setDuration(1100);
  setEasingCurve(QEasingCurve::InOutQuad);
  // Ping-pong: each leg ends by turning round and running again.
  connect(this, &QAbstractAnimation::finished, this, [this] {
    if (!m_pulsing) return;
    setDirection(direction() == Forward ? Backward : Forward);
    start();
  });
}

void ReadyPulseAnimation::setPulsing(bool pulsing) {
  if (m_pulsing == pulsing) return;
  m_pulsing = pulsing;
  stop();
  setDirection(Forward);
  if (pulsing) start();
  else setCurrentTime(0);
}

double ReadyPulseAnimation::amount() const { return m_pulsing ? currentValue().toDouble() : 0.0; }

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) { setFixedSize(72, 4); }

void LevelMeter::setLevel(float level) {
  if (m_level == level) return;
  m_level = level;
  update();
}

void LevelMeter::setColor(const QColor& color) {
  m_color = color;
  update();
}

double LevelMeter::filledWidth(float level, double width) { return width * std::clamp<double>(level, 0, 1); }

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double radius = height() / 2.0;
  p.setBrush(QColor(255, 255, 255, 31));
  p.drawRoundedRect(QRectF(rect()), radius, radius);
  const double filled = filledWidth(m_level, width());
  if (filled > 0) {
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(0, 0, filled, height()), std::min(radius, filled / 2), radius);
  }
}

class WaveformLaneCanvas : public QWidget {
 public:
  explicit WaveformLaneCanvas(QWidget* parent) : QWidget(parent), pulse(this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(24);
    QObject::connect(&pulse, &QVariantAnimation::valueChanged, this, [this] {
      if (showsIdleReady) update();
    });
  }
  std::vector<AppCoreWaveformBucket> buckets;
  QColor color = Qt::red;
  std::optional<double> progress;
  bool showsIdleReady = false;
  double textContrast = 4.5;
  ReadyPulseAnimation pulse;
  std::function<void(double)> onSeekFraction;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawRoundedRect(area, 10, 10);
    const double w = width();
    const double h = height();
    if (buckets.empty()) {
      QColor line = color;
      line.setAlphaF(0.25);
      p.setPen(QPen(line, 1));
      p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    } else {
      QColor played = color;
      played.setAlphaF(0.4);
      p.setPen(Qt::NoPen);
      for (const WaveformLaneBar& bar : waveformLaneBars(buckets, w, h, progress)) {
        p.setBrush(bar.played ? played : color);
        p.drawRoundedRect(bar.rect, bar.cornerRadius, bar.cornerRadius);
      }
      if (progress) {
        const double x = *progress * w;
        p.setPen(QPen(QColor(255, 255, 255, 217), 1.5));
        p.drawLine(QPointF(x, 0), QPointF(x, h));
      }
    }
    if (showsIdleReady) paintListening(p);
  }
  void mousePressEvent(QMouseEvent* event) override { seekAt(event->position().x()); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) seekAt(event->position().x());
  }

 private:
  void paintListening(QPainter& p) {
    QFont font = this->font();
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    const QString text = QStringLiteral("Listening…");
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double rowWidth = 6 + 5 + textWidth;
    const double x = (width() - rowWidth) / 2;
    const double mid = height() / 2.0;
    // Strong (0.9) at rest, faint (0.3) at the far end of each breath.
    QColor dot = color;
    dot.setAlphaF(0.85 * (0.9 - 0.6 * pulse.amount()));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QRectF(x, mid - 3, 6, 6));
    p.setFont(font);
    p.setPen(whiteReadingOnBlack(102, textContrast));
    p.drawText(QRectF(x + 11, mid - metrics.height() / 2, textWidth + 1, metrics.height()), Qt::AlignVCenter, text);
  }
  void seekAt(double x) {
    if (!onSeekFraction) return;
    if (const std::optional<double> fraction = waveformLaneSeekFraction(x, width())) onSeekFraction(*fraction);
  }
};

WaveformLaneView::WaveformLaneView(QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  m_title = new QLabel(this);
  QFont semibold = m_title->font();
  semibold.setPointSizeF(10);
  semibold.setWeight(QFont::DemiBold);
  m_title->setFont(semibold);
  m_meter = new LevelMeter(this);
  titleRow->addWidget(m_title);
  titleRow->addStretch(1);
  titleRow->addWidget(m_meter);
  stack->addLayout(titleRow);
  m_canvas = new WaveformLaneCanvas(this);
  stack->addWidget(m_canvas, 1);
  updateTitleRow();
  setTextContrast(4.5);
}

void WaveformLaneView::setTextContrast(double ratio) {
  const QColor title = whiteReadingOnBlack(140, ratio);
  if (m_title->palette().color(QPalette::WindowText) != title) {
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, title);
    m_title->setPalette(titlePalette);
  }
  if (m_canvas->textContrast == ratio) return;
  m_canvas->textContrast = ratio;
  m_canvas->update();
}

void WaveformLaneView::setBuckets(std::vector<AppCoreWaveformBucket> buckets) {
  m_canvas->buckets = std::move(buckets);
  m_canvas->update();
}

void WaveformLaneView::setLevel(float level) { m_meter->setLevel(level); }

void WaveformLaneView::setColor(const QColor& color) {
  m_canvas->color = color;
  m_meter->setColor(color);
  m_canvas->update();
}

void WaveformLaneView::setTitle(const QString& title) { m_title->setText(title); }

void WaveformLaneView::setProgress(std::optional<double> progress) {
  m_canvas->progress = progress;
  updateTitleRow();
  m_canvas->update();
}

void WaveformLaneView::setShowsIdleReady(bool shows) {
  if (m_canvas->showsIdleReady == shows) return;
  m_canvas->showsIdleReady = shows;
  m_canvas->update();
}

void WaveformLaneView::setReadyPulse(bool pulse) { m_canvas->pulse.setPulsing(pulse); }

void WaveformLaneView::setOnSeekFraction(std::function<void(double)> action) {
  m_canvas->onSeekFraction = std::move(action);
}

const std::vector<AppCoreWaveformBucket>& WaveformLaneView::buckets() const { return m_canvas->buckets; }
std::optional<double> WaveformLaneView::progress() const { return m_canvas->progress; }
bool WaveformLaneView::showsIdleReady() const { return m_canvas->showsIdleReady; }
QWidget* WaveformLaneView::canvas() const { return m_canvas; }

void WaveformLaneView::updateTitleRow() { m_meter->setVisible(!m_canvas->progress.has_value()); }
