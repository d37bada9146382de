#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The crop toolbar's typed sizes. Whole numbers only; every step saturates, so no typed value or
// ratio can overflow, and the result always lies inside the image and is at least 10 pixels.
namespace CropSizeDraft {

enum class Field { width, height };

// An optional sign, then digits only, within the signed 64-bit range.
std::optional<qint64> parseWholeNumber(const QString& text);
// The crop's side as the fields show it: truncated toward zero.
QString draftText(double side);
// Halves away from zero; saturates at the 64-bit limits.
qint64 roundedSaturated(double value);

// The rectangle after the user applied `field`: the other side follows the ratio when there is
// one; unreadable text falls back to the current size; the origin never moves.
QRectF commit(Field field, const QString& widthDraft, const QString& heightDraft, const QRectF& cropRect,
              QSizeF imageSize, std::optional<double> aspectRatio);

}  // namespace CropSizeDraft
