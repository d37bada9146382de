#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// Window frames stored as text in the form "{{x, y}, {w, h}}".
namespace WindowFrameString {

QString encode(const QRectF& frame);
std::optional<QRectF> decode(const QString& text);

}  // namespace WindowFrameString

// Whether a stored window frame may be reused: the frame, inset by 80 on every side (so a frame
// under 160 wide or high never qualifies), still meets one of `screens`, the screens' available
// areas in the system's order.
bool isFrameVisibleOnAnyScreen(const QRectF& frame, const QList<QRectF>& screens);
