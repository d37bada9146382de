#pragma once

#include "guide/model/guide_window_id.h"
#include "platform/foundation/service_slot.h"

#include <QVariant>
#include <optional>

// Opens guide windows, one per identifier. The guide windows themselves live above this area;
// their host installs itself here at start-up. Without a host a request is logged and dropped.
class GuideWindowHost : public ServiceSlot<GuideWindowHost> {
 public:
  virtual ~GuideWindowHost() = default;
  // Opens the guide window of `id`, or brings the open one forward.
  virtual void show(GuideWindowID id, const QVariant& payload, const std::optional<FeatureGuideFocus>& focus) = 0;
  virtual bool isVisible(GuideWindowID id) const = 0;
  virtual void close(GuideWindowID id) = 0;
};

namespace GuideWindowController {
void show(GuideWindowID id, const QVariant& payload = {}, const std::optional<FeatureGuideFocus>& focus = std::nullopt);
bool isVisible(GuideWindowID id);
void close(GuideWindowID id);
}  // namespace GuideWindowController
