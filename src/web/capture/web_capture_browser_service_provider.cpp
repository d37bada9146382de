#include "web/capture/web_capture_browser_service_provider.h"

#include "platform/foundation/user_defaults.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/capture/web_capture_session_store.h"

WebCaptureBrowserServiceProvider::WebCaptureBrowserServiceProvider(UserDefaults& defaults) : m_defaults(defaults) {}

WebCaptureBrowserServiceProvider& WebCaptureBrowserServiceProvider::shared() {
  static WebCaptureBrowserServiceProvider provider(UserDefaults::standard());
  return provider;
}

void WebCaptureBrowserServiceProvider::closeAllWindows() {
  if (closeWindows) closeWindows();
}

void WebCaptureBrowserServiceProvider::clearSavedSession() {
  // The shared store is the primary window's session; clearing it there also drops the snapshot
  // the next window would restore from.
  if (&m_defaults == &UserDefaults::standard()) {
    WebCaptureSessionStore::shared().clear();
  } else {
    WebCaptureSessionStore(m_defaults, WebCaptureSessionStore::kPrimaryKey).clear();
  }
}

bool WebCaptureBrowserServiceProvider::isKnownThemeID(const QString& themeID) const {
  return WebCaptureBrowserTheme::isKnownID(themeID);
}
