#pragma once

#include "guide_windows/model/guide_window_id.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Where a new guide window opens: at the frame stored under its identifier's frame key when
// that frame parses, is not below the window's minimum size, and (inset by 80 on every side)
// still meets a screen's available area; otherwise nowhere in particular (the caller centres
// the default size).
namespace GuideWindowFrameRules {

std::optional<QRectF> restorableFrame(GuideWindowID id, const std::optional<QString>& stored,
                                      const QList<QRectF>& availableAreas);

}  // namespace GuideWindowFrameRules
