#include "settings_window/cards/views/settings_popout_gated_card.h"

#include "ui/theme/views/settings_card_host.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

SettingsPopoutGatedCard::SettingsPopoutGatedCard(AppSettings& settings, QList<SettingId> watched, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  connect(&settings, &AppSettings::settingChanged, this, [this, watched = std::move(watched)](SettingId id) {
    if (watched.contains(id)) scheduleReload();
  });
}

bool SettingsPopoutGatedCard::hostIsSeparateWindow() const {
  return SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings;
}

bool SettingsPopoutGatedCard::event(QEvent* event) {
  // The host (settings window or a window of its own) is known once the card is placed.
  if (event->type() == QEvent::ParentChange) scheduleReload();
  return QWidget::event(event);
}

void SettingsPopoutGatedCard::scheduleReload() {
  if (m_reloadPending) return;
  m_reloadPending = true;
  QTimer::singleShot(0, this, &SettingsPopoutGatedCard::reload);
}

void SettingsPopoutGatedCard::reload() {
  m_reloadPending = false;
  delete m_shown.data();
  m_shown = makeShownView();
  if (m_shown) layout()->addWidget(m_shown);
}
