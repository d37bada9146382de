#pragma once

#include <QImage>
#include <functional>
#include <optional>

// A window's full-resolution preview image for the window screenshot and the window picker.
//
// First the window still (SCKWindowStillCapture, bounded wait, safe on the main thread); when that
// gives nothing, the application's own drawing of the window, for windows of ours that the
// interface layer knows how to render (it installs the renderer at start-up; logic code cannot
// reach widgets). The screenshot helper is not tried as a further fallback on Linux: it takes its
// window stills through the same X path, so it cannot succeed where the still failed.
namespace WindowPreviewCapture {

using OwnWindowRenderer = std::function<std::optional<QImage>(quint32 windowID)>;
void setOwnWindowRenderer(OwnWindowRenderer renderer);

}  // namespace WindowPreviewCapture

std::optional<QImage> captureWindowPreviewImage(quint32 windowID);
