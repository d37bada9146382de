#include "recording_windows/appcore/views/app_core_audio_only_waveform_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "recording/appcore/waveform_lane_geometry.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

// The design's white, at its alpha, of a text on the window's black: raised where the theme asks
// more contrast of it.
constexpr char kWhiteAlphaProperty[] = "quilloraWhiteAlpha";

// The waiting row's "Ready" dot, breathing between full strength and 35 %.
class AppCoreAudioOnlyReadyIndicator : public QWidget {
 public:
  AppCoreAudioOnlyReadyIndicator(const QColor& accent, QWidget* parent) : QWidget(parent), pulse(this), m_accent(accent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0);  // room for the dot
    row->setSpacing(6);
    auto* text = new QLabel(QStringLiteral("Ready"), this);
    QFont font = text->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 140));
    text->setPalette(palette);
    text->setProperty(kWhiteAlphaProperty, 140);
    row->addWidget(text);
    setAccessibleName(QStringLiteral("Ready for input"));
    connect(&pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  ReadyPulseAnimation pulse;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor dot = m_accent;
    dot.setAlphaF(1.0 - 0.65 * pulse.amount());
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QRectF(0, height() / 2.0 - 4, 8, 8));
  }

 private:
  QColor m_accent;
};

// The recording row's dot: red while recording, grey while paused.
class AppCoreAudioOnlyRecordingDot : public QWidget {
 public:
  explicit AppCoreAudioOnlyRecordingDot(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(rect()));
  }
};

namespace {

QLabel* audioOnlyLabel(QWidget* parent, double pointSize, QFont::Weight weight, int alpha, bool fixed = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
  label->setPalette(palette);
  label->setProperty(kWhiteAlphaProperty, alpha);
  return label;
}

GlassyButton* audioOnlyButton(const QString& title, const QColor& color, QWidget* parent) {
  auto* button = new GlassyButton(title, parent);
  button->setColor(color);
  button->setProminent(true);
  button->setCompact(true);
  QFont font = button->font();
  font.setPointSizeF(13);
  font.setWeight(QFont::DemiBold);
  button->setFont(font);
  return button;
}

// The window is black in every theme (its 92 % black over the lightest desktop is #141414), but a
// theme may turn the accent colours dark (Essential makes them near-black): a graphic drawn in
// one is lightened toward white until it reads at 3:1 on that black.
QColor readableOnBlack(const QColor& color) {
  const QColor black(20, 20, 20);
  QColor shown = color.toRgb();
  for (int step = 1; step <= 10 && ThemePaint::contrastRatio(shown, black) < 3; ++step) {
    const double t = step / 10.0;
    const QColor c = color.toRgb();
    shown = QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                             float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
  }
  return shown;
}

QWidget* audioOnlyTimeColumn(QWidget* parent, QLabel* time, QLabel* device) {
  auto* column = new QWidget(parent);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  time->setParent(column);
  device->setParent(column);
  stack->addWidget(time);
  stack->addWidget(device);
  return column;
}

}  // namespace

AppCoreAudioOnlyWaveformView::AppCoreAudioOnlyWaveformView(AppCoreAudioWaveformModel& model, const QColor& accentColor,
                                                           Actions actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_accent(accentColor), m_actions(std::move(actions)) {
  setAutoFillBackground(false);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* laneArea = new QWidget(this);
  auto* laneStack = new QVBoxLayout(laneArea);
  laneStack->setContentsMargins(16, 16, 16, 16);
  laneStack->setSpacing(12);
  m_lane = new WaveformLaneView(laneArea);
  m_lane->setTitle(QStringLiteral("Microphone"));
  m_lane->setColor(readableOnBlack(colorblindAdjustedColor(SystemColors::orange())));
  m_lane->setOnSeekFraction([this](double fraction) { seekToFraction(fraction); });
  laneStack->addWidget(m_lane, 1);
  stack->addWidget(laneArea, 1);

  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, QColor(255, 255, 255, int(0.35 * 0.25 * 255)));
  divider->setPalette(dividerPalette);
  stack->addWidget(divider);

  // The margin is the holder's: a stacked widget lays its rows over its whole rectangle.
  auto* rowsHolder = new QWidget(this);
  auto* rowsLayout = new QVBoxLayout(rowsHolder);
  rowsLayout->setContentsMargins(16, 12, 16, 16);
  m_rows = new QStackedWidget(rowsHolder);
  rowsLayout->addWidget(m_rows);
  const QColor red = colorblindAdjustedColor(SystemColors::red());
  const QColor orange = colorblindAdjustedColor(SystemColors::orange());

  m_finishedRow = new QWidget(m_rows);
  auto* finished = new QHBoxLayout(m_finishedRow);
  finished->setContentsMargins(0, 0, 0, 0);
  finished->setSpacing(16);
  m_recordAgain = audioOnlyButton(QStringLiteral("Record again"), red, m_finishedRow);
  connect(m_recordAgain, &QAbstractButton::clicked, this, [this] {
    if (m_actions.onRecordAgain) m_actions.onRecordAgain();
  });
  finished->addWidget(m_recordAgain);

  auto* waitingRow = new QWidget(m_rows);
  auto* waiting = new QHBoxLayout(waitingRow);
  waiting->setContentsMargins(0, 0, 0, 0);
  waiting->setSpacing(16);
  m_ready = new AppCoreAudioOnlyReadyIndicator(m_accent, waitingRow);
  waiting->addWidget(m_ready);
  QLabel* zero = audioOnlyLabel(waitingRow, 22, QFont::DemiBold, 128, true);
  zero->setText(formatElapsedTime(0));
  m_deviceWaiting = audioOnlyLabel(waitingRow, 11, QFont::Medium, 153);
  waiting->addWidget(audioOnlyTimeColumn(waitingRow, zero, m_deviceWaiting));
  waiting->addStretch(1);
  m_record = audioOnlyButton(QStringLiteral("Record"), red, waitingRow);
  connect(m_record, &QAbstractButton::clicked, this, [this] {
    if (m_actions.onRecord) m_actions.onRecord();
  });
  waiting->addWidget(m_record);

  auto* recordingRow = new QWidget(m_rows);
  auto* recording = new QHBoxLayout(recordingRow);
  recording->setContentsMargins(0, 0, 0, 0);
  recording->setSpacing(16);
  m_dot = new AppCoreAudioOnlyRecordingDot(recordingRow);
  recording->addWidget(m_dot);
  m_elapsed = audioOnlyLabel(recordingRow, 22, QFont::DemiBold, 255, true);
  m_deviceRecording = audioOnlyLabel(recordingRow, 11, QFont::Medium, 153);
  recording->addWidget(audioOnlyTimeColumn(recordingRow, m_elapsed, m_deviceRecording));
  recording->addStretch(1);
  m_pauseResume = audioOnlyButton(QStringLiteral("Pause"), orange, recordingRow);
  connect(m_pauseResume, &QAbstractButton::clicked, this, [this] {
    if (m_actions.onPauseResume) m_actions.onPauseResume();
  });
  recording->addWidget(m_pauseResume);
  m_stop = audioOnlyButton(QStringLiteral("Stop"), m_accent, recordingRow);
  connect(m_stop, &QAbstractButton::clicked, this, [this] {
    if (m_actions.onStop) m_actions.onStop();
  });
  recording->addWidget(m_stop);

  m_rows->addWidget(m_finishedRow);
  m_rows->addWidget(waitingRow);
  m_rows->addWidget(recordingRow);
  stack->addWidget(rowsHolder);

  m_shownURL = m_model.finalizedURL();
  connect(&m_model, &AppCoreAudioWaveformModel::changed, this, &AppCoreAudioOnlyWaveformView::refresh);
  refresh();
}

AppCoreAudioOnlyWaveformView::~AppCoreAudioOnlyWaveformView() { dropPlayback(); }

bool AppCoreAudioOnlyWaveformView::isShowingFinishedFile() const {
  return m_model.finalizedURL().has_value() && !m_model.isActive();
}

std::optional<double> AppCoreAudioOnlyWaveformView::playbackProgress() const {
  if (!isShowingFinishedFile() || !m_playback || !(m_playback->duration() > 0)) return std::nullopt;
  return std::clamp(m_playback->currentTime() / m_playback->duration(), 0.0, 1.0);
}

bool AppCoreAudioOnlyWaveformView::showsIdleReady() const {
  return m_model.isMonitoring() && !m_model.isActive() && m_model.micBuckets().empty();
}

AppCoreAudioOnlyWaveformView::ControlRow AppCoreAudioOnlyWaveformView::controlRow() const {
  if (isShowingFinishedFile() && m_playback) return ControlRow::finishedFile;
  if (!m_model.isActive()) return ControlRow::waiting;
  return ControlRow::recording;
}

QColor AppCoreAudioOnlyWaveformView::recordingDotColor() const { return m_dot->color; }
bool AppCoreAudioOnlyWaveformView::isReadyPulsing() const { return m_ready->pulse.isPulsing(); }

void AppCoreAudioOnlyWaveformView::recolourTexts() {
  // Every text reads on the black at 4.5:1, 7:1 under high contrast.
  if (!m_lane) return;
  const double ratio = ThemeEnvironment::context(this).profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  m_lane->setTextContrast(ratio);
  for (QLabel* label : findChildren<QLabel*>()) {
    const QVariant alpha = label->property(kWhiteAlphaProperty);
    if (!alpha.isValid()) continue;
    const QColor colour = whiteReadingOnBlack(alpha.toInt(), ratio);
    if (label->palette().color(QPalette::WindowText) == colour) continue;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
}

bool AppCoreAudioOnlyWaveformView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange) recolourTexts();
  return QWidget::event(event);
}

void AppCoreAudioOnlyWaveformView::refresh() {
  recolourTexts();
  if (m_model.finalizedURL() != m_shownURL) {
    m_shownURL = m_model.finalizedURL();
    replacePlayback(m_shownURL);
  }
  m_lane->setBuckets(m_model.micBuckets());
  m_lane->setLevel(m_model.micLevel());
  m_lane->setProgress(playbackProgress());
  const bool idle = showsIdleReady();
  m_lane->setShowsIdleReady(idle);
  m_lane->setReadyPulse(idle);
  m_ready->setVisible(idle);
  m_ready->pulse.setPulsing(idle);

  m_deviceWaiting->setText(m_model.deviceLabel());
  m_deviceRecording->setText(m_model.deviceLabel());
  m_elapsed->setText(formatElapsedTime(m_model.elapsed()));
  QColor grey(Qt::gray);
  grey.setAlphaF(0.6);
  m_dot->color = m_model.isPaused() ? grey : readableOnBlack(colorblindAdjustedColor(SystemColors::red()));
  m_dot->update();
  m_pauseResume->setText(m_model.isPaused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  m_pauseResume->setColor(colorblindAdjustedColor(SystemColors::orange()));

  switch (controlRow()) {
    case ControlRow::finishedFile: m_rows->setCurrentWidget(m_finishedRow); break;
    case ControlRow::waiting: m_rows->setCurrentIndex(1); break;
    case ControlRow::recording: m_rows->setCurrentIndex(2); break;
  }
}

void AppCoreAudioOnlyWaveformView::seekToFraction(double fraction) {
  if (!isShowingFinishedFile() || !m_playback || !(m_playback->duration() > 0)) return;
  m_playback->seek(fraction * m_playback->duration());
}

void AppCoreAudioOnlyWaveformView::replacePlayback(const std::optional<QUrl>& url) {
  dropPlayback();
  if (!url) return;
  m_playback = new RecentCapturePlaybackSession(url->toLocalFile(), this);
  for (auto signal : {&RecentCapturePlaybackSession::currentTimeChanged, &RecentCapturePlaybackSession::durationChanged})
    connect(m_playback, signal, this, &AppCoreAudioOnlyWaveformView::refresh);
  m_playbackControls = new RecentCapturePlaybackControls(m_playback, m_accent, false, false, {}, m_finishedRow);
  static_cast<QHBoxLayout*>(m_finishedRow->layout())->insertWidget(0, m_playbackControls, 1);
}

void AppCoreAudioOnlyWaveformView::dropPlayback() {
  if (m_playbackControls) {
    m_playbackControls->hide();
    m_playbackControls->deleteLater();
    m_playbackControls = nullptr;
  }
  if (m_playback) {
    m_playback->disconnect(this);
    m_playback->pause();
    m_playback->tearDown();
    m_playback->deleteLater();
    m_playback = nullptr;
  }
}

void AppCoreAudioOnlyWaveformView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, int(0.92 * 255)));
}

void AppCoreAudioOnlyWaveformView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A finished file that arrived while the window was away gets its player now.
  if (isShowingFinishedFile() && !m_playback) replacePlayback(m_model.finalizedURL());
  refresh();
}

void AppCoreAudioOnlyWaveformView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  dropPlayback();
  m_ready->pulse.setPulsing(false);
  m_lane->setReadyPulse(false);
}
