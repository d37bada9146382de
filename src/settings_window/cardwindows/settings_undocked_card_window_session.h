#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QObject>

// The state of one parked card panel while it is open: pinned above other applications (never
// stored; every panel starts unpinned). The pin controls ask for the opposite state through
// requestPinned(); the panel's controller, while it exists, answers by pinning or unpinning,
// so a request after the panel is gone changes nothing.
class SettingsUndockedCardWindowSession : public QObject {
  Q_OBJECT
 public:
  explicit SettingsUndockedCardWindowSession(SettingsPopoutCardID cardID, QObject* parent = nullptr)
      : QObject(parent), m_cardID(cardID) {}

  SettingsPopoutCardID cardID() const { return m_cardID; }
  bool isWindowPinned() const { return m_pinned; }
  void setWindowPinned(bool pinned) {
    if (m_pinned == pinned) return;
    m_pinned = pinned;
    emit isWindowPinnedChanged(pinned);
  }
  void togglePinned() { emit pinRequested(!m_pinned); }

 signals:
  void isWindowPinnedChanged(bool pinned);
  void pinRequested(bool pinned);

 private:
  SettingsPopoutCardID m_cardID;
  bool m_pinned = false;
};
