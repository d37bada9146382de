#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <optional>

// Why a document gave no picture.
enum class CameraCoreDocumentThumbnailRendererError { unsupportedType, unreadable, emptyRaster, system };

// Turns one overlay document (an image, the first page of a PDF, plain text, Markdown or RTF)
// into the picture laid over the camera: oriented as the document asks (when auto-orientation is
// on), mirrored and turned as the user set it, its long edge at most 1920 pixels. Keeps no state
// and may run on any thread (the controller runs it on a worker).
namespace CameraCoreDocumentThumbnailRenderer {

constexpr double maxPixelDimension = 1920;

struct Result {
  QImage image;  // premultiplied ARGB
  QSizeF pixelSize;
  double appliedAutoDegrees = 0;
  bool appliedAutoFlipHorizontal = false;
  bool appliedUserFlipHorizontal = false;
  bool appliedFlipHorizontal = false;
  double appliedEffectiveDegrees = 0;
};

struct Outcome {
  std::optional<Result> result;
  CameraCoreDocumentThumbnailRendererError error = CameraCoreDocumentThumbnailRendererError::unreadable;
  QString errorDescription;  // the user-facing text when there is no result
};

QString description(CameraCoreDocumentThumbnailRendererError error);

Outcome render(const QString& path, bool autoOrient = true, bool userFlipHorizontal = false,
               double userRotationDegrees = 0);

// The image itself when its long edge is within the limit, else scaled down to it (each side
// floored, at least 1).
QImage downscaled(const QImage& image, double limit);

// The start of a UTF-8 (or Latin-1) text the page shows: at most `limit` bytes, whole lines where
// there are any, never a character cut in two, and at most `lines` lines when positive. Every line
// end counts (LF, CR, CRLF once, U+2028, U+2029, NEL): the layout breaks at each of them.
QByteArray textStart(const QByteArray& bytes, qsizetype limit, int lines);

}  // namespace CameraCoreDocumentThumbnailRenderer
