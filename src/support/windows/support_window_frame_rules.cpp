#include "support/windows/support_window_frame_rules.h"

#include "platform/foundation/window_frame_string.h"
#include "ui/windows/window_frame_constraint.h"

namespace SupportWindowFrameRules {

std::optional<QRectF> restorableFrame(SupportWindowID id, const std::optional<QString>& stored,
                                      const QList<QRectF>& availableAreas) {
  if (!stored) return std::nullopt;
  const std::optional<QRectF> frame = WindowFrameString::decode(*stored);
  if (!frame) return std::nullopt;
  const QSize minimum = SupportWindowIDs::minimumSize(id);
  if (frame->width() < minimum.width() || frame->height() < minimum.height()) return std::nullopt;
  if (!frameMeetsAScreen(*frame, availableAreas, 80)) return std::nullopt;
  return frame;
}

}  // namespace SupportWindowFrameRules
