#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QUuid>
#include <optional>

class QWindow;
class UserDefaults;

// Where each tabbed capture window stood, kept in the user defaults as frame strings
// ("{{x, y}, {w, h}}", y-down screen coordinates). The primary window also writes the shared
// key, which a new primary window tries first. Main thread only.
namespace WebCaptureWindowFrameStore {

inline constexpr double kMinimumWidth = 600;
inline constexpr double kMinimumHeight = 400;
// A stored frame must reach this far into a screen's usable area to count as visible.
inline constexpr double kVisibleInset = 80;

// Shared key first when the window uses the primary frame, then the per-window key.
QStringList webCaptureWindowFrameKeys(const QUuid& windowID, bool usesPrimaryFramePersistence);

// The first stored frame that is large enough and visible on one of these usable areas.
std::optional<QRectF> storedWebCaptureWindowFrame(const UserDefaults& defaults, const QUuid& windowID,
                                                  bool usesPrimaryFramePersistence,
                                                  const QList<QRectF>& screenAreas);
// Applies the stored frame against the connected screens; false leaves the window untouched.
bool restoreWebCaptureWindowFrame(QWindow& window, const QUuid& windowID, bool usesPrimaryFramePersistence,
                                  const UserDefaults& defaults);
// Nothing is stored for a frame larger than every screen (`screens`: their whole areas): such
// a frame is never one the user gave the window. False then.
bool saveWebCaptureWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool usesPrimaryFramePersistence,
                               const QRectF& frame, const QList<QRectF>& screens);
// The same against the connected screens.
bool saveWebCaptureWindowFrame(UserDefaults& defaults, const QUuid& windowID, bool usesPrimaryFramePersistence,
                               const QRectF& frame);
// The per-window key's prefix ("WebCaptureWindowFrame."); the key goes when its window closes.
QString perWindowFrameKeyPrefix();

// Moves the frame (keeping its size) onto the first area it touches, else the main one
// (mainIndex), else the first; a frame larger than the area ends on its left and bottom edges.
QRectF clampWebCaptureWindowFrameToScreen(const QRectF& frame, const QList<QRectF>& screenAreas, int mainIndex);
// The same against the connected screens' available geometry.
QRectF clampWebCaptureWindowFrameToScreen(const QRectF& frame);

}  // namespace WebCaptureWindowFrameStore
