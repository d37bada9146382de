#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Capture image files and the images embedded in legacy containers: decoded by Qt's readers,
// HEIC and AVIF (which Qt here cannot read) by libheif.
namespace CaptureImageDecoding {

QImage decode(const QByteArray& bytes);

}  // namespace CaptureImageDecoding

// The image of a capture file sized in points: its device pixel ratio is the density recorded in
// the file (a PNG "pHYs" chunk in pixels per metre), else the primary screen's ratio. A null
// image when the file cannot be read.
QImage loadImageAtPointSize(const QString& path);
// The image of a capture file in its own pixels (device pixel ratio 1, whatever density the file
// records): what previews lay out by aspect and what the markup edits pixel for pixel. A null
// image when the file cannot be read.
QImage loadImagePixels(const QString& path);
// Pixels per point of an encoded image by the same rule.
double imagePointScale(const QByteArray& bytes);
