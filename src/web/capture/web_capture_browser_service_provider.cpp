#include "web/capture/web_capture_browser_service_provider.h"

#include "platform/foundation/user_defaults.h"
#include "web/browser/web_capture_browser_theme.h"

WebCaptureBrowserServiceProvider::WebCaptureBrowserServiceProvider(UserDefaults& defaults) : m_defaults(defaults) {}

WebCaptureBrowserServiceProvider& WebCaptureBrowserServiceProvider::shared() {
  static WebCaptureBrowserServiceProvider provider(UserDefaults::standard());
  return provider;
}

void WebCaptureBrowserServiceProvider::closeAllWindows() {}

void WebCaptureBrowserServiceProvider::clearSavedSession() {
  m_defaults.remove(QStringLiteral("Quillora.WebCapture.Session.v1"));
}

bool WebCaptureBrowserServiceProvider::isKnownThemeID(const QString& themeID) const {
  return WebCaptureBrowserTheme::isKnownID(themeID);
}
