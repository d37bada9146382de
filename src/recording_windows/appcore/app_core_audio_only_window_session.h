#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// What the audio-only window's chrome observes: whether the window is pinned, and the way back
// to its controller for the pin toggle (gone once the controller is).
class AppCoreAudioOnlyWindowSession : public QObject {
  Q_OBJECT
 public:
  using PinUpdate = std::function<void(bool pinned)>;
  explicit AppCoreAudioOnlyWindowSession(QObject* parent = nullptr) : QObject(parent) {}

  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned) {
    if (m_isWindowPinned == pinned) return;
    m_isWindowPinned = pinned;
    emit isWindowPinnedChanged(pinned);
  }

  void setController(QObject* controller, PinUpdate updatePinState) {
    m_controller = controller;
    m_updatePinState = std::move(updatePinState);
  }
  // The pin toggle: the controller, while it exists, takes the opposite of the current state.
  void togglePin() {
    if (m_controller && m_updatePinState) m_updatePinState(!m_isWindowPinned);
  }

 signals:
  void isWindowPinnedChanged(bool pinned);

 private:
  QPointer<QObject> m_controller;
  PinUpdate m_updatePinState;
  bool m_isWindowPinned = false;
};
