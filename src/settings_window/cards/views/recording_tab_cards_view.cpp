#include "settings_window/cards/views/recording_tab_cards_view.h"

#include "platform/foundation/notification_center.h"
#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"

#include <QPropertyAnimation>
#include <algorithm>
#include <QScrollBar>
#include <QVBoxLayout>

RecordingTabCardsView::RecordingTabCardsView(AppSettings& settings, RecordingManager& recordingManager,
                                             NotificationCenter& center, QWidget* parent)
    : QScrollArea(parent), m_center(center) {
  setObjectName(QStringLiteral("recording"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(20);
  m_engine = new SettingsPopoutEngineAndQualityCard(settings, recordingManager, {}, page);
  m_target = new SettingsPopoutRecordingTargetCard(settings, page);
  column->addWidget(m_engine);
  column->addWidget(m_target);
  column->addStretch(1);
  setWidget(page);
  m_observer = center.addObserver(QStringLiteral("QuilloraScrollToRecordingTargetCard"),
                                  [this](const Notification&) {
                                    QMetaObject::invokeMethod(this, &RecordingTabCardsView::scrollToRecordingTargetCard,
                                                              Qt::QueuedConnection);
                                  },
                                  nullptr, this);
}

RecordingTabCardsView::~RecordingTabCardsView() { m_center.removeObserver(m_observer); }

void RecordingTabCardsView::scrollToRecordingTargetCard() {
  QScrollBar* bar = verticalScrollBar();
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(350);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setStartValue(bar->value());
  animation->setEndValue(std::min(m_target->y(), bar->maximum()));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}
