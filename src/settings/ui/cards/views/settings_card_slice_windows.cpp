#include "settings/ui/cards/views/settings_card_slice_windows.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/settings_card_host.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

SettingsCardSliceWindows::SettingsCardSliceWindows(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

SettingsCardSliceWindows::~SettingsCardSliceWindows() {
  for (const QPointer<QWidget>& window : std::as_const(m_windows))
    if (window) delete window.data();
}

SettingsCardSliceWindows& SettingsCardSliceWindows::shared() {
  static SettingsCardSliceWindows* windows = new SettingsCardSliceWindows(AppSettings::shared());
  return *windows;
}

void SettingsCardSliceWindows::registerCard(SettingsPopoutCardID id, CardBuilder builder) {
  m_builders.insert(id, std::move(builder));
}

bool SettingsCardSliceWindows::isPopOutEligible(const QString& cardID, const AppSettings& settings) const {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  return id && m_builders.contains(*id) && SettingsPopoutCardIDs::isEligibleForPopout(*id, settings);
}

void SettingsCardSliceWindows::showCard(const QString& cardID) {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  if (!id || !isPopOutEligible(cardID, m_settings)) {
    qlog(QStringLiteral("🚫 SettingsCardWindows: card '") + cardID + QStringLiteral("' cannot open in a window of its own"));
    return;
  }
  if (QWidget* open = m_windows.value(*id)) {
    open->showNormal();
    open->raise();
    open->activateWindow();
    return;
  }
  QWidget* card = m_builders.value(*id)();
  if (!card) return;
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setObjectName(QStringLiteral("settingsCardWindow:") + cardID);
  window->setWindowTitle(SettingsPopoutCardIDs::title(*id));
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(window);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget(scroll);
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(16, 16, 16, 16);
  holderColumn->addWidget(card);
  holderColumn->addStretch(1);
  SettingsCardHost::setHostMode(holder, SettingsCardPopoutHostMode::sliceUndocked);
  SettingsCardHost::setHostedCardID(holder, cardID);
  scroll->setWidget(holder);
  column->addWidget(scroll);
  window->resize(560, 520);
  m_windows.insert(*id, window);
  window->show();
  window->raise();
  window->activateWindow();
}

void SettingsCardSliceWindows::closeUndockedCardWindow(const QString& cardID) {
  if (const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID))
    if (QWidget* window = m_windows.value(*id)) window->close();
}

void SettingsCardSliceWindows::closePoppedOutCardWindow(const QString& cardID) { closeUndockedCardWindow(cardID); }

QWidget* SettingsCardSliceWindows::windowFor(const QString& cardID) const {
  const std::optional<SettingsPopoutCardID> id = SettingsPopoutCardIDs::fromRawValue(cardID);
  return id ? m_windows.value(*id).data() : nullptr;
}
