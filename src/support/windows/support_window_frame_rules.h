#pragma once

#include "support/web/support_window_id.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Where a new support window opens: at the frame stored under its identifier's frame key when
// that frame parses, is at least the window's minimum size, and (inset by 80 on every side)
// still meets a screen's available area; otherwise nowhere in particular (the caller centres the
// window's own size), so a window never reopens on a monitor that is gone.
namespace SupportWindowFrameRules {

std::optional<QRectF> restorableFrame(SupportWindowID id, const std::optional<QString>& stored,
                                      const QList<QRectF>& availableAreas);

}  // namespace SupportWindowFrameRules
