#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cardwindows/views/settings_card_window_controller.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class SettingsCardSliceWindows;
class SettingsParkedCardModelessPromptController;
class SettingsParkedCompanionsStore;
class SettingsUndockedCardWindowController;
class QWidget;

// The parked cards: a card shown in its slice window can be parked as a small floating panel of
// its own (the slice window hides) and popped back in (the panel closes and the card docks in
// its slice window again, shown or not). A card has at most one panel; which cards are parked
// lives only as long as the process, and the store lists them by title after every change.
// Main thread only.
class SettingsUndockedCardWindows : public QObject {
  Q_OBJECT
 public:
  SettingsUndockedCardWindows(SettingsCardSliceWindows& slices, SettingsParkedCompanionsStore& store,
                              SettingsParkedCardModelessPromptController& prompts, QObject* parent = nullptr);
  ~SettingsUndockedCardWindows() override;
  // Over the shared slice windows, store and prompts.
  static SettingsUndockedCardWindows& shared();

  // Parks the card from its open slice window; nothing without one. An already parked card only
  // hides its slice window again and comes forward.
  void park(SettingsPopoutCardID card);
  void bringToFrontIfParked(SettingsPopoutCardID card);
  SettingsUndockedCardWindowController* parkedController(SettingsPopoutCardID card) const;
  bool isParked(SettingsPopoutCardID card) const { return parkedController(card) != nullptr; }
  // The panel's own pop-in: the pinned notice when pinned panels may not pop in, the
  // confirmation when the user asks for one, else at once.
  void requestPopIn(SettingsPopoutCardID card, QWidget* anchorWindow);
  void popIn(SettingsPopoutCardID card, bool showSliceWindow);
  // Shows the slice window unless the user keeps it hidden on pop-in.
  void popIn(SettingsPopoutCardID card);
  void popInFromManager(SettingsPopoutCardID card);
  // The manager's pop-in of several cards, in order: with asking on, one prompt per card, the
  // next after the previous answer (Cancel leaves that card parked); otherwise all at once.
  // Cards no longer parked when their turn comes are passed over.
  void popInFromManager(const QList<SettingsPopoutCardID>& cards, QWidget* anchorWindow);
  SettingsParkedCardModelessPromptController& prompts() const { return m_prompts; }
  // The parked cards, by title.
  QList<SettingsPopoutCardID> parkedCardIDs() const;
  void unpin(SettingsPopoutCardID card);
  void unpinAll();
  // Docks every parked card without showing a slice window.
  void popInAll();

 private:
  void panelClosing(SettingsUndockedCardWindowController* controller);
  void refreshStore();
  void askNextPopIn(QList<SettingsPopoutCardID> remaining, QPointer<QWidget> anchorWindow);

  SettingsCardSliceWindows& m_slices;
  SettingsParkedCompanionsStore& m_store;
  SettingsParkedCardModelessPromptController& m_prompts;
  QHash<SettingsPopoutCardID, QPointer<SettingsUndockedCardWindowController>> m_controllers;
};
