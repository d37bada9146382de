#include "settings_window/cardwindows/views/settings_undocked_card_windows.h"

#include "settings/store/app_settings.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cardwindows/settings_card_title_order.h"
#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/cardwindows/settings_undocked_card_window_session.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_parked_card_modeless_prompt.h"
#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"


SettingsUndockedCardWindows::SettingsUndockedCardWindows(SettingsCardSliceWindows& slices,
                                                         SettingsParkedCompanionsStore& store,
                                                         SettingsParkedCardModelessPromptController& prompts,
                                                         QObject* parent)
    : QObject(parent), m_slices(slices), m_store(store), m_prompts(prompts) {
  SettingsCardWindowEnvironment& env = m_slices.environment();
  env.isCardParked = [this](SettingsPopoutCardID card) { return isParked(card); };
  env.bringParkedPanelToFront = [this](SettingsPopoutCardID card) { bringToFrontIfParked(card); };
  env.popIn = [this](SettingsPopoutCardID card, bool showSliceWindow) { popIn(card, showSliceWindow); };
  m_slices.setUndockedCardWindows(this);
}

SettingsUndockedCardWindows::~SettingsUndockedCardWindows() {
  m_slices.setUndockedCardWindows(nullptr);
  SettingsCardWindowEnvironment& env = m_slices.environment();
  env.isCardParked = {};
  env.bringParkedPanelToFront = {};
  env.popIn = {};
  for (const QPointer<SettingsUndockedCardWindowController>& controller : std::as_const(m_controllers))
    if (controller) delete controller.data();
}

SettingsUndockedCardWindows& SettingsUndockedCardWindows::shared() {
  static auto* windows = new SettingsUndockedCardWindows(
      SettingsCardSliceWindows::shared(), SettingsParkedCompanionsStore::shared(),
      SettingsParkedCardModelessPromptController::shared());
  return *windows;
}

void SettingsUndockedCardWindows::park(SettingsPopoutCardID card) {
  SettingsCardWindowController* slice = m_slices.controller(card);
  if (!slice) return;
  slice->setCardUndocked(true);
  SettingsUndockedCardWindowController* controller = parkedController(card);
  if (!controller) {
    controller = new SettingsUndockedCardWindowController(
        card, slice->window(), m_slices.environment(),
        [this, card, self = QPointer<SettingsUndockedCardWindows>(this)] {
          if (!self) return;
          SettingsUndockedCardWindowController* open = parkedController(card);
          requestPopIn(card, open ? open->panel() : nullptr);
        });
    m_controllers.insert(card, controller);
    connect(controller, &SettingsUndockedCardWindowController::closing, this, &SettingsUndockedCardWindows::panelClosing);
  }
  slice->hideWindow();
  controller->present();
  refreshStore();
}

void SettingsUndockedCardWindows::bringToFrontIfParked(SettingsPopoutCardID card) {
  if (SettingsUndockedCardWindowController* controller = parkedController(card)) controller->present();
}

SettingsUndockedCardWindowController* SettingsUndockedCardWindows::parkedController(SettingsPopoutCardID card) const {
  return m_controllers.value(card).data();
}

void SettingsUndockedCardWindows::requestPopIn(SettingsPopoutCardID card, QWidget* anchorWindow) {
  AppSettings& settings = *m_slices.environment().settings;
  SettingsUndockedCardWindowController* controller = parkedController(card);
  const bool pinned = controller && controller->session().isWindowPinned();
  if (pinned && settings.dontPopInParkedCardWhilePinned()) {
    m_prompts.showPinnedNotice(anchorWindow);
    return;
  }
  if (!settings.askBeforePoppingParkedCardIn()) {
    popIn(card);
    return;
  }
  QPointer<SettingsUndockedCardWindows> self(this);
  m_prompts.showPopInConfirmation(SettingsPopoutCardIDs::title(card), anchorWindow, [self, card] {
    if (self) self->popIn(card);
  });
}

void SettingsUndockedCardWindows::popIn(SettingsPopoutCardID card, bool showSliceWindow) {
  QPointer<SettingsUndockedCardWindowController> controller = m_controllers.take(card);
  if (controller) {
    controller->close();
    if (showSliceWindow) m_slices.dockAndPresent(card);
    else m_slices.setCardUndocked(card, false);
  } else {
    m_slices.setCardUndocked(card, false);
  }
  refreshStore();
}

void SettingsUndockedCardWindows::popIn(SettingsPopoutCardID card) {
  popIn(card, !m_slices.environment().settings->hideSliceWindowWhenPoppingCardIn());
}

void SettingsUndockedCardWindows::popInFromManager(SettingsPopoutCardID card) {
  if (m_slices.environment().settings->dontPopInParkedCardWhilePinned()) unpin(card);
  popIn(card);
}

void SettingsUndockedCardWindows::popInFromManager(const QList<SettingsPopoutCardID>& cards, QWidget* anchorWindow) {
  if (!m_slices.environment().settings->askBeforePoppingParkedCardIn()) {
    for (SettingsPopoutCardID card : cards)
      if (isParked(card)) popInFromManager(card);
    return;
  }
  askNextPopIn(cards, anchorWindow);
}

// The one prompt window serves one question at a time, so each card is asked after the answer
// for the one before it.
void SettingsUndockedCardWindows::askNextPopIn(QList<SettingsPopoutCardID> remaining,
                                               QPointer<QWidget> anchorWindow) {
  while (!remaining.isEmpty()) {
    const SettingsPopoutCardID card = remaining.takeFirst();
    if (!isParked(card)) continue;
    QPointer<SettingsUndockedCardWindows> self(this);
    m_prompts.showPopInConfirmation(
        SettingsPopoutCardIDs::title(card), anchorWindow,
        [self, card, remaining, anchorWindow] {
          if (!self) return;
          self->popInFromManager(card);
          self->askNextPopIn(remaining, anchorWindow);
        },
        [self, remaining, anchorWindow] {
          if (self) self->askNextPopIn(remaining, anchorWindow);
        });
    return;
  }
}

QList<SettingsPopoutCardID> SettingsUndockedCardWindows::parkedCardIDs() const {
  QList<SettingsPopoutCardID> ids;
  for (auto it = m_controllers.cbegin(); it != m_controllers.cend(); ++it)
    if (it.value()) ids << it.key();
  return SettingsCardTitleOrder::sorted(ids);
}

void SettingsUndockedCardWindows::unpin(SettingsPopoutCardID card) {
  if (SettingsUndockedCardWindowController* controller = parkedController(card)) controller->setPinned(false);
}

void SettingsUndockedCardWindows::unpinAll() {
  for (const QPointer<SettingsUndockedCardWindowController>& controller : std::as_const(m_controllers))
    if (controller) controller->setPinned(false);
}

void SettingsUndockedCardWindows::popInAll() {
  if (m_slices.environment().settings->dontPopInParkedCardWhilePinned()) unpinAll();
  const QList<SettingsPopoutCardID> parked = m_controllers.keys();
  for (SettingsPopoutCardID card : parked) {
    QPointer<SettingsUndockedCardWindowController> controller = m_controllers.take(card);
    if (controller) controller->close();
    m_slices.setCardUndocked(card, false);
    refreshStore();
  }
}

// Every close of a panel, whoever asked for it, docks its card; its slice window stays hidden.
void SettingsUndockedCardWindows::panelClosing(SettingsUndockedCardWindowController* controller) {
  const SettingsPopoutCardID card = controller->cardID();
  if (m_controllers.value(card) == controller) m_controllers.remove(card);
  m_slices.setCardUndocked(card, false);
  refreshStore();
}

void SettingsUndockedCardWindows::refreshStore() { m_store.setOpenCardIDs(parkedCardIDs()); }
