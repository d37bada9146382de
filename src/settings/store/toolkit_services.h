#pragma once

#include "platform/foundation/service_slot.h"

#include <QString>
#include <QStringList>

// What the toolkit and launcher settings ask of areas above the store. The application installs
// an implementation that forwards to the hot-key registry, the tools launcher and the archiver.
class ToolkitSettingServices : public ServiceSlot<ToolkitSettingServices> {
 public:
  virtual ~ToolkitSettingServices() = default;
  // Registers the global hot key of the action again (its availability follows a setting).
  virtual void reapplyHotkey(const QString& actionID) = 0;
  // Closes the tools launcher window when it exists and is visible.
  virtual void closeToolsLauncher() = 0;
  // Forgets where the 7-Zip executable was found, so the next archive operation looks it up
  // (and validates it) again.
  virtual void resetSevenZipExecutableLookup() = 0;
};
