#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The window-level pictures and window-list lookups the window screenshot and the window picker
// share. No state beyond the installed renderer.
//
// A full-size picture is the window still (SCKWindowStillCapture, waited for at most 5 s, safe on
// the main thread); when that gives nothing, the application's own drawing of the window, for
// windows of ours (the interface layer installs the renderer at start-up; logic code cannot reach
// widgets). The screenshot helper is not tried as a further fallback on Linux: it takes window
// stills through the same X path, so it cannot succeed where the still failed.
namespace WindowPreviewCapture {

// Renders one of our own windows at its device pixel ratio; called on the main thread only.
using OwnWindowRenderer = std::function<std::optional<QImage>(quint32 windowID)>;
void setOwnWindowRenderer(OwnWindowRenderer renderer);

constexpr int kOwnWindowRenderTimeoutMs = 5000;

// Any thread; blocks the caller, boundedly.
std::optional<QImage> captureImage(quint32 windowID);
// Any thread. Off the main thread the rendering is queued to it and waited for at most
// kOwnWindowRenderTimeoutMs; a rendering that comes later is dropped. Nothing for a window that
// is not ours.
std::optional<QImage> renderOwnWindow(quint32 windowID);
// The owner process the window server knows for the window; any thread.
std::optional<qint32> ownerProcessID(quint32 windowID);
// The titles of those windows that are on screen now (empty text for an untitled one); windows
// not on screen have no entry. An empty set reads nothing.
QHash<quint32, QString> onScreenTitles(const QSet<quint32>& windowIDs);

}  // namespace WindowPreviewCapture

std::optional<QImage> captureWindowPreviewImage(quint32 windowID);
