#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class AppSettings;

// The one definition of the camera picture-in-picture layout, shared by the on-screen bubble and
// the recording compositor. Geometry has its origin at the bottom left with y growing upwards,
// on screen and in the recorded frame; sizes are points on screen and pixels in a recording.
namespace CameraPiPCore {

// Posted (no object, no user info) after the bubble was placed again; the compositor follows it.
inline const QString kLayoutChangedNotification = QStringLiteral("CameraPiPLayoutChanged");

struct Snapshot {
  double normalizedX = 0;
  double normalizedY = 0;
  QString sizePreset;
  double pipWidth = 0;
  double pipHeight = 0;
  bool mirrorEnabled = false;
  double safeMargin = 0;
};

// Reads the layout from the settings (main thread).
Snapshot currentLayout(const AppSettings& settings);

// Where a PiP of `size` sits in `container` (y up) for the normalised position.
QRectF placement(const QRectF& container, const QSizeF& size, double normalizedX, double normalizedY);

// max(min(w, h) × 0.075, 4); 12, logged, when a side is not positive.
double cornerRadius(double pipWidth, double pipHeight);

// The same rectangle with its origin at the top left of a frame `frameHeight` tall (rows).
QRectF toRows(const QRectF& yUpRect, double frameHeight);

// Turns the bubble's window frame, on a screen whose visible frame is `visible` (both y up), back
// into the stored normalised position. An axis on which the window fills the visible frame (or
// more) keeps its stored value. Both settings are written, changed or not.
void storeNormalizedPosition(const QRectF& windowFrame, const QRectF& visible, AppSettings& settings);

}  // namespace CameraPiPCore
