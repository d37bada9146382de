#pragma once

#include "settings_window/cardwindows/settings_parked_companion_chrome.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;

// A parked panel's pin control (showing and toggling the session's pin) and its pop-in control,
// side by side, drawn at `scale`.
QWidget* makeParkedCardControlsRow(AppSettings& settings, SettingsUndockedCardWindowSession* session,
                                   std::function<void()> onPopIn, double scale = 1.0);

// The parked panel's pin and pop-in controls inside a camera card's own header. It takes the
// panel's chrome from where it is placed: inside a parked panel it shows the two controls
// (the pin toggles that panel, pop-in asks that panel to pop the card in), anywhere else it
// shows nothing. It looks again whenever it is moved to another parent or shown.
class SettingsParkedCameraCaptureHeaderControls : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsParkedCameraCaptureHeaderControls(QWidget* parent = nullptr);
  SettingsParkedCompanionChromeBox* chrome() const { return m_chrome; }

 protected:
  bool event(QEvent* event) override;

 private:
  void resolveChrome();

  QPointer<SettingsParkedCompanionChromeBox> m_chrome;
  QPointer<QWidget> m_content;
};
