#include "guide/model/guide_window_controller.h"

#include "platform/foundation/log.h"

namespace GuideWindowController {

void show(GuideWindowID id, const QVariant& payload, const std::optional<FeatureGuideFocus>& focus) {
  if (GuideWindowHost* host = GuideWindowHost::installed()) {
    host->show(id, payload, focus);
    return;
  }
  qlog(QStringLiteral("📘 Guide window %1 asked for, but no guide windows are installed").arg(GuideWindowIDs::rawValue(id)));
}

bool isVisible(GuideWindowID id) {
  GuideWindowHost* host = GuideWindowHost::installed();
  return host && host->isVisible(id);
}

void close(GuideWindowID id) {
  if (GuideWindowHost* host = GuideWindowHost::installed()) host->close(id);
}

}  // namespace GuideWindowController
