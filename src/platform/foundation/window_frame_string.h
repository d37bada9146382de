#pragma once

#include "platform/foundation/window_frame_geometry.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Window frames stored as text in the form "{{x, y}, {w, h}}".
namespace WindowFrameString {

QString encode(const QRectF& frame);
std::optional<QRectF> decode(const QString& text);

}  // namespace WindowFrameString
