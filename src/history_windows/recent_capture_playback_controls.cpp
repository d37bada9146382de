#include "history_windows/recent_capture_playback_controls.h"

#include "history/playback/recent_capture_playback_session.h"
#include "history_windows/capture_symbol.h"
#include "ui/theme/views/themed_slider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

CaptureSymbolButton::CaptureSymbolButton(const QString& symbol, double pointSize, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_pointSize(pointSize), m_colour(colour) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CaptureSymbolButton::setSymbol(const QString& symbol) {
  if (symbol == m_symbol) return;
  m_symbol = symbol;
  update();
}

void CaptureSymbolButton::setColour(const QColor& colour) {
  m_colour = colour;
  update();
}

QSize CaptureSymbolButton::sizeHint() const {
  const int side = int(m_pointSize) + 6;
  return {side, side};
}

void CaptureSymbolButton::click() {
  if (isEnabled()) emit clicked();
}

void CaptureSymbolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!isEnabled()) p.setOpacity(0.4);
  QColor colour = m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText);
  paintCaptureSymbol(p, rect(), m_symbol, m_pointSize, colour);
}

void CaptureSymbolButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void CaptureSymbolButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) click();
  else QWidget::keyPressEvent(event);
}

namespace {

QColor playbackSecondary(const QWidget* widget) {
  QColor c = widget->palette().color(QPalette::WindowText);
  c.setAlphaF(0.6);
  return c;
}

QFont timeFont(const QFont& base, bool compact) {
  QFont f = base;
  f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(compact ? 10 : 11);
  f.setWeight(QFont::Medium);
  return f;
}

}  // namespace

RecentCapturePlaybackControls::RecentCapturePlaybackControls(RecentCapturePlaybackSession* session,
                                                             const QColor& accentColor, bool isCompact,
                                                             bool showsFullscreenButton,
                                                             std::function<void()> onFullscreen, QWidget* parent)
    : QWidget(parent), m_session(session), m_compact(isCompact) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(isCompact ? 8 : 12);

  m_play = new CaptureSymbolButton(QStringLiteral("play.circle.fill"), isCompact ? 22 : 26, accentColor, this);
  connect(m_play, &CaptureSymbolButton::clicked, this, [this] {
    if (!m_session) return;
    if (m_session->isPlaying()) m_session->pause();
    else m_session->play();
  });
  row->addWidget(m_play, 0, Qt::AlignVCenter);

  auto* column = new QWidget(this);
  m_sliderColumn = new QVBoxLayout(column);
  m_sliderColumn->setContentsMargins(0, 0, 0, 0);
  m_sliderColumn->setSpacing(4);
  auto* times = new QHBoxLayout;
  m_elapsed = new QLabel(column);
  m_total = new QLabel(column);
  for (QLabel* label : {m_elapsed, m_total}) {
    label->setFont(timeFont(font(), isCompact));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, playbackSecondary(this));
    label->setPalette(pal);
  }
  times->addWidget(m_elapsed);
  times->addStretch(1);
  times->addWidget(m_total);
  m_sliderColumn->addLayout(times);
  row->addWidget(column, 1);

  m_mute = new CaptureSymbolButton(QStringLiteral("speaker.wave.2.fill"), isCompact ? 14 : 16, playbackSecondary(this), this);
  connect(m_mute, &CaptureSymbolButton::clicked, this, [this] {
    if (m_session) m_session->toggleMute();
  });
  row->addWidget(m_mute, 0, Qt::AlignVCenter);

  if (showsFullscreenButton && onFullscreen) {
    m_fullscreen = new CaptureSymbolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), isCompact ? 14 : 16,
                                           accentColor, this);
    m_fullscreen->setAccessibleName(QStringLiteral("Fullscreen"));
    m_fullscreen->setToolTip(QStringLiteral("Fullscreen preview"));
    connect(m_fullscreen, &CaptureSymbolButton::clicked, this, [onFullscreen] { onFullscreen(); });
    row->addWidget(m_fullscreen, 0, Qt::AlignVCenter);
  }

  if (session) {
    connect(session, &RecentCapturePlaybackSession::isPlayingChanged, this, &RecentCapturePlaybackControls::refresh);
    connect(session, &RecentCapturePlaybackSession::isMutedChanged, this, &RecentCapturePlaybackControls::refresh);
    connect(session, &RecentCapturePlaybackSession::currentTimeChanged, this, [this] {
      refresh();
      if (m_slider) m_slider->reload();
    });
    connect(session, &RecentCapturePlaybackSession::durationChanged, this, [this] {
      rebuildSlider();
      refresh();
    });
  }
  rebuildSlider();
  refresh();
}

double RecentCapturePlaybackControls::sliderUpperBound() const { return m_sliderUpper; }

void RecentCapturePlaybackControls::rebuildSlider() {
  // The range follows the duration, which is known only once the file is read.
  const double upper = std::max(m_session ? m_session->duration() : 0.0, 0.01);
  if (m_slider && upper == m_sliderUpper) return;
  if (m_editing) return;  // the drag keeps its slider; the next change rebuilds it
  m_sliderUpper = upper;
  delete m_slider;
  QPointer<RecentCapturePlaybackSession> session = m_session;
  DoubleBinding binding{
      [session] { return session ? session->currentTime() : 0.0; },
      [this, session](double value) {
        if (!session) return;
        // A change outside a drag (a tap on the track) is a seek, not a value the next tick undoes.
        if (m_editing) session->setScrubTime(value);
        else session->seek(value);
      }};
  m_slider = new ThemedSlider(binding, 0, upper, std::nullopt, palette().color(QPalette::Highlight),
                              [this, session](bool editing) {
                                if (!session) return;
                                m_editing = editing;
                                if (editing) session->beginScrubbing();
                                else session->endScrubbing(session->currentTime());
                              });
  m_sliderColumn->insertWidget(0, m_slider);
}

void RecentCapturePlaybackControls::refresh() {
  const bool playing = m_session && m_session->isPlaying();
  const bool muted = m_session && m_session->isMuted();
  m_play->setSymbol(playing ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"));
  m_play->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
  m_mute->setSymbol(muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"));
  m_mute->setAccessibleName(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
  const double duration = m_session ? m_session->duration() : 0.0;
  if (m_slider) m_slider->setEnabled(duration > 0);
  m_elapsed->setText(formatPlaybackTime(m_session ? m_session->currentTime() : 0.0));
  m_total->setText(formatPlaybackTime(duration));
}
