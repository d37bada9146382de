#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// Pulls dragged crop edges onto the image borders. Lengths in image pixels.
namespace CropSnap {

// The nearest candidate within the threshold (a tie goes to the later one); the value otherwise.
double snap(double value, const QList<double>& candidates, double threshold);
// Each edge snaps on its own to 0 or the image's far border.
QRectF snapRect(const QRectF& rect, QSizeF imageSize, double threshold);

}  // namespace CropSnap
