#include "history_windows/recent_capture_playback_view.h"

#include "history/playback/recent_capture_playback_session.h"
#include "history_windows/recent_capture_frames.h"
#include "history_windows/recent_capture_fullscreen_presenter.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "history_windows/recent_capture_player_layer_view.h"
#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

RecentCapturePlaybackView::RecentCapturePlaybackView(RecentCapturePlaybackSession* session, const QColor& accentColor,
                                                     bool isCompact, QWidget* parent)
    : QWidget(parent), m_session(session), m_accent(accentColor) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* frame = new RecentCaptureRoundedFrame(QColor::fromRgbF(0, 0, 0, 0.92), this);  // the video on black
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(4, 4, 4, 4);
  m_player = new RecentCapturePlayerLayerView(session, frame);
  m_player->setOnDoubleClick([this] { presentFullscreen(); });
  frameLayout->addWidget(m_player);
  stack->addWidget(frame, 1);

  auto* card = new RecentCaptureControlsCard(accentColor, this);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(isCompact ? 8 : 12, isCompact ? 8 : 10, isCompact ? 8 : 12, isCompact ? 8 : 10);
  m_controls = new RecentCapturePlaybackControls(session, accentColor, isCompact, true, [this] { presentFullscreen(); },
                                                 card);
  cardLayout->addWidget(m_controls);
  stack->addWidget(card);
}

void RecentCapturePlaybackView::presentFullscreen() {
  if (m_session) RecentCaptureFullscreenPresenter::presentPlayer(m_session, m_accent);
}

void RecentCapturePlaybackView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous() && RecentCaptureFullscreenPresenter::playerWindow())
    RecentCaptureFullscreenPresenter::dismissPlayer(true);
}
