#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QObject>

// The state of one slice window while it is open: pinned above other applications (never
// stored; every new window starts unpinned) and whether its card is parked elsewhere.
class SettingsCardWindowSession : public QObject {
  Q_OBJECT
 public:
  explicit SettingsCardWindowSession(SettingsPopoutCardID cardID, QObject* parent = nullptr)
      : QObject(parent), m_cardID(cardID) {}

  SettingsPopoutCardID cardID() const { return m_cardID; }
  bool isWindowPinned() const { return m_pinned; }
  bool isCardUndocked() const { return m_undocked; }
  void setWindowPinned(bool pinned) {
    if (m_pinned == pinned) return;
    m_pinned = pinned;
    emit isWindowPinnedChanged(pinned);
  }
  void setCardUndocked(bool undocked) {
    if (m_undocked == undocked) return;
    m_undocked = undocked;
    emit isCardUndockedChanged(undocked);
  }

 signals:
  void isWindowPinnedChanged(bool pinned);
  void isCardUndockedChanged(bool undocked);

 private:
  SettingsPopoutCardID m_cardID;
  bool m_pinned = false;
  bool m_undocked = false;
};
