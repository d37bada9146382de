#pragma once

#include "guide/catalog/quillora_feature_settings_change.h"
#include "guide_windows/model/guide_window_id.h"
#include "platform/foundation/service_slot.h"
#include "ui/windows/toolkit_host_capability.h"

#include <functional>
#include <optional>

// The windows a catalogue item's buttons open. The application installs the implementation at
// start-up, so the catalogue links no window; a door the build lacks logs that it is not wired.
class FeatureGuideActions : public ServiceSlot<FeatureGuideActions> {
 public:
  virtual ~FeatureGuideActions() = default;

  // The Quillora Tools launcher; forced, it opens even while the launcher setting is off.
  virtual void showToolsLauncher(bool force) = 0;
  // The Settings Sections hub.
  virtual void showSettingsSectionsHub() = 0;
  // A guide window, scrolled to the focus when one is given.
  virtual void showGuideWindow(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) = 0;
  virtual void openMediaStudioArchive() = 0;
  // A settings card in its own slice window (the card windows refuse cards that may not pop out).
  virtual void showSettingsCard(SettingsPopoutCardID card) = 0;
};

namespace QuilloraFeatureActions {

using CapabilityQuery = std::function<bool(ToolkitHostCapability)>;

// What the item's inline button promises. The magnifier controls open only when the host offers
// the magnifier; `supported` defaults to this build's capabilities.
void perform(QuilloraFeatureInlineAction action, const CapabilityQuery& supported = {});
// Opens the place where the setting is changed.
void perform(const QuilloraFeatureSettingsChange& change);

}  // namespace QuilloraFeatureActions
