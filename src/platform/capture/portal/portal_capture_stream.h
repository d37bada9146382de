#pragma once

#include "platform/capture/capture_stream.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <memory>

// The capture thread of a CaptureStream in a Wayland session: runs until stopped or until the
// desktop ends its stream, then answers as the X11 thread does (a stopped frame, the stop's
// completion or the stop handler with the reason).
void runPortalCaptureStream(std::shared_ptr<CaptureStream::State> state, CaptureStream::Completion startCompletion);

namespace PortalCaptureStream {

// The part of a display's picture a region takes: `sourceRect` in the display's own pixels
// (`displaySize`), brought to the picture's pixels (a scaled display's differ), on whole pixels,
// within the picture. Empty when it misses the picture.
QRect regionInPicture(const QRectF& sourceRect, const QSize& displaySize, const QSize& pictureSize);

}  // namespace PortalCaptureStream
