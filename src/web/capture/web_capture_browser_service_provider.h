#pragma once

#include "settings/store/web_capture_browser_services.h"

#include <functional>

class UserDefaults;

// What the settings store asks of the web-capture browser. Installed before the settings load,
// so that a stored theme id is checked against the real catalogue.
class WebCaptureBrowserServiceProvider final : public WebCaptureBrowserServices {
 public:
  explicit WebCaptureBrowserServiceProvider(UserDefaults& defaults);

  static WebCaptureBrowserServiceProvider& shared();

  // Closes the tabbed capture windows through the window controller, which start-up installs.
  void closeAllWindows() override;
  std::function<void()> closeWindows;
  // Removes the remembered tabs of the primary capture window.
  void clearSavedSession() override;
  bool isKnownThemeID(const QString& themeID) const override;

 private:
  UserDefaults& m_defaults;
};
