#pragma once

#include <QPointF>
#include <QSizeF>

// The geometry of the video loupe, a round magnifying lens over the camera picture. Centres are
// frame-normalised (origin top left, y down); points are frame pixels; the size is the lens
// diameter as a share of the frame's shorter side.
namespace CameraCoreVideoLoupe {

constexpr double minimumZoom = 1.5;
constexpr double maximumZoom = 4.0;
constexpr double defaultZoom = 2.0;
constexpr double minimumSizePercent = 0.18;
constexpr double maximumSizePercent = 0.45;
constexpr double defaultSizePercent = 0.28;
constexpr QPointF defaultCenter{0.5, 0.5};
constexpr double rimWidthFraction = 0.025;

double clampedZoom(double zoom);
double clampedSizePercent(double sizePercent);
// 0…1; not a number gives 0.
double clampedUnit(double value);
double lensDiameter(double sizePercent, QSizeF frameSize);
// Moved so the whole lens stays on the frame; a lens wider than the frame on an axis is held at
// the middle of that axis. On an unusable frame each coordinate is only limited to 0…1.
QPointF clampedCenter(QPointF center, double sizePercent, QSizeF frameSize);
bool contains(QPointF point, QPointF center, double sizePercent, QSizeF frameSize);

}  // namespace CameraCoreVideoLoupe
