#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

class QTextDocument;

// How a document's pixels are turned: the orientation a photo or page carries itself, the
// user's rotation and mirror, and text forced left to right. Angles turn the picture clockwise
// as it is seen (so EXIF orientation 6, "turn right", is 90 degrees); a mirror comes before the
// turn.
namespace CameraCoreOverlayRotation {

struct AutoOrientComponents {
  double degrees = 0;
  bool flipHorizontal = false;

  static AutoOrientComponents make(double degrees, bool flipHorizontal);
  static AutoOrientComponents identity() { return {}; }
  bool operator==(const AutoOrientComponents&) const = default;
};

// Folded into [0, 360): 720 → 0, −90 → 270, 359.9999999995 → 0, not finite → 0.
double normalizedDegrees(double degrees);
double combinedDegrees(double a, double b);
// EXIF orientation 1…8; any other value is the identity.
AutoOrientComponents components(int exifOrientation);
bool effectiveFlip(bool user, bool autoFlip);
// The box that holds a rectangle of that size turned by the angle.
QSizeF rotatedBoundingSize(QSizeF size, double degrees);
// Mirrored left to right (an empty image unchanged).
QImage flippedHorizontally(const QImage& image);
// Turned about its centre onto a transparent canvas that holds it whole; the very same image
// for an angle that folds to 0.
QImage rotated(const QImage& image, double degrees);
QImage transformed(const QImage& image, bool flipHorizontal, bool autoFlip, double degrees);

// The nine bidirectional embedding, override and isolate controls removed.
QString strippedBidiControls(const QString& text);
// Every paragraph left to right, and left aligned unless justified; the components of text are
// always the identity.
AutoOrientComponents autoOrientText(QTextDocument& document);

}  // namespace CameraCoreOverlayRotation
