#include "guide_windows/guide_window_frame_rules.h"

#include "platform/foundation/window_frame_string.h"
#include "ui/windows/window_frame_constraint.h"

namespace GuideWindowFrameRules {

std::optional<QRectF> restorableFrame(GuideWindowID id, const std::optional<QString>& stored,
                                      const QList<QRectF>& availableAreas) {
  if (!stored) return std::nullopt;
  const std::optional<QRectF> frame = WindowFrameString::decode(*stored);
  if (!frame) return std::nullopt;
  const QSize minimum = GuideWindowIDs::minimumSize(id);
  if (frame->width() < minimum.width() || frame->height() < minimum.height()) return std::nullopt;
  if (!frameMeetsAScreen(*frame, availableAreas, 80)) return std::nullopt;
  return frame;
}

}  // namespace GuideWindowFrameRules
