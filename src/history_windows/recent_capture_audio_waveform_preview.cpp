#include "history_windows/recent_capture_audio_waveform_preview.h"

#include "history_windows/recent_capture_playback_controls.h"
#include "platform/media/audio_peaks.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// The waveform on black at 0.92, clipped to a rounded frame.
class WaveformPreviewBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.92));
  }
};

// The control row's themed card background.
class WaveformControlsCard : public QWidget {
 public:
  WaveformControlsCard(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    InformationalCardThemeContext::make(ctx.theme, ctx.scheme).cardBackground(p, rect(), m_accent, 8);
  }

 private:
  QColor m_accent;
};

constexpr int kWaveformTargetBuckets = 1200;

}  // namespace

RecentCaptureAudioWaveformPreview::RecentCaptureAudioWaveformPreview(RecentCapturePlaybackSession* session,
                                                                     const QString& path, const QColor& accentColor,
                                                                     bool isCompact, QWidget* parent)
    : QWidget(parent), m_session(session), m_path(path) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* box = new WaveformPreviewBox(this);
  m_box = new QStackedLayout(box);
  m_spinnerPage = new QWidget(box);
  auto* spinnerLayout = new QVBoxLayout(m_spinnerPage);
  auto* spinner = new QProgressBar(m_spinnerPage);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(48, 6);
  spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
  m_box->addWidget(m_spinnerPage);
  auto* lanePage = new QWidget(box);
  auto* laneLayout = new QVBoxLayout(lanePage);
  laneLayout->setContentsMargins(12, 12, 12, 12);
  m_lane = new WaveformLaneView(lanePage);
  m_lane->setLevel(0);
  m_lane->setColor(accentColor);
  m_lane->setTitle(tr("Audio"));
  m_lane->setShowsIdleReady(false);
  m_lane->setReadyPulse(false);
  m_lane->setOnSeekFraction([this](double fraction) { seekToFraction(fraction); });
  laneLayout->addWidget(m_lane);
  m_box->addWidget(lanePage);
  stack->addWidget(box, 1);

  auto* card = new WaveformControlsCard(accentColor, this);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(isCompact ? 8 : 12, isCompact ? 8 : 10, isCompact ? 8 : 12, isCompact ? 8 : 10);
  m_controls = new RecentCapturePlaybackControls(session, accentColor, isCompact, false, {}, card);
  cardLayout->addWidget(m_controls);
  stack->addWidget(card);

  if (session) {
    connect(session, &RecentCapturePlaybackSession::currentTimeChanged, this, [this] { refreshProgress(); });
    connect(session, &RecentCapturePlaybackSession::durationChanged, this, [this] { refreshProgress(); });
  }
  refreshProgress();
  startLoad();
}

void RecentCaptureAudioWaveformPreview::setPath(const QString& path) {
  if (path == m_path) return;
  m_path = path;
  startLoad();
}

void RecentCaptureAudioWaveformPreview::startLoad() {
  m_loading = true;
  m_box->setCurrentWidget(m_spinnerPage);
  const quint64 generation = ++m_generation;
  QPointer<RecentCaptureAudioWaveformPreview> self(this);
  const QString path = m_path;
  QThreadPool::globalInstance()->start([self, path, generation] {
    std::vector<WaveformBucket> buckets = AudioPeaks::loadAudioPeaks(path, kWaveformTargetBuckets);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, buckets = std::move(buckets)]() mutable {
          // A load for a file this view no longer shows is dropped.
          if (!self || generation != self->m_generation) return;
          self->m_lane->setBuckets(std::move(buckets));
          self->m_loading = false;
          self->m_box->setCurrentIndex(1);
          emit self->bucketsLoaded();
        },
        Qt::QueuedConnection);
  });
}

std::optional<double> RecentCaptureAudioWaveformPreview::playedFraction() const {
  if (!m_session || m_session->duration() <= 0) return std::nullopt;
  return std::clamp(m_session->currentTime() / m_session->duration(), 0.0, 1.0);
}

void RecentCaptureAudioWaveformPreview::seekToFraction(double fraction) {
  if (!m_session || m_session->duration() <= 0) return;
  m_session->seek(fraction * m_session->duration());
}

void RecentCaptureAudioWaveformPreview::refreshProgress() { m_lane->setProgress(playedFraction()); }
