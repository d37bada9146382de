#pragma once

#include "settings_window/cardwindows/settings_undocked_card_window_session.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

// What a parked panel hands the card it hosts: its session (for the pin) and its pop-in request,
// so a card can carry the panel's pin and pop-in controls in its own header. Only a parked
// panel attaches one, to the content it hosts; everywhere else there is none.
class SettingsParkedCompanionChromeBox : public QObject {
  Q_OBJECT
 public:
  SettingsParkedCompanionChromeBox(SettingsUndockedCardWindowSession* session, std::function<void()> onPopIn,
                                   QObject* parent = nullptr)
      : QObject(parent), m_session(session), m_onPopIn(std::move(onPopIn)) {}

  SettingsUndockedCardWindowSession* session() const { return m_session; }
  void popIn() const {
    if (m_onPopIn) m_onPopIn();
  }

  // Attaches `box` to `host` (owned by it); what lies below `host` finds it.
  static void attach(QObject* host, SettingsParkedCompanionChromeBox* box) {
    box->setParent(host);
    host->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(box)));
  }
  // The nearest box at or above `object`; none outside a parked panel.
  static SettingsParkedCompanionChromeBox* find(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent())
      if (auto* box = qobject_cast<SettingsParkedCompanionChromeBox*>(o->property(kProperty).value<QObject*>()))
        return box;
    return nullptr;
  }

 private:
  static constexpr const char* kProperty = "settingsParkedCompanionChrome";
  QPointer<SettingsUndockedCardWindowSession> m_session;
  std::function<void()> m_onPopIn;
};
