#pragma once

#include "web/capture/web_capture_browser_services.h"

class UserDefaults;

// What the settings store asks of the web-capture browser. Installed before the settings load,
// so that a stored theme id is checked against the real catalogue.
class WebCaptureBrowserServiceProvider final : public WebCaptureBrowserServices {
 public:
  explicit WebCaptureBrowserServiceProvider(UserDefaults& defaults);

  static WebCaptureBrowserServiceProvider& shared();

  // No tabbed capture window exists in this build yet; the window controller takes this over.
  void closeAllWindows() override;
  // Removes the remembered tabs of the primary capture window.
  void clearSavedSession() override;
  bool isKnownThemeID(const QString& themeID) const override;

 private:
  UserDefaults& m_defaults;
};
