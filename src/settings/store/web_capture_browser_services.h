#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>

// What the settings store needs of the web-capture browser when web capture networking is
// switched off, and of its theme catalogue at load. The browser implements and installs it.
class WebCaptureBrowserServices : public ServiceSlot<WebCaptureBrowserServices> {
 public:
  virtual ~WebCaptureBrowserServices() = default;

  // Closes every tabbed web-capture browser window.
  virtual void closeAllWindows() = 0;
  // Forgets the saved browser session and removes its stored key.
  virtual void clearSavedSession() = 0;
  // Whether the browser-theme catalogue knows this identifier.
  virtual bool isKnownThemeID(const QString& themeID) const = 0;
};
