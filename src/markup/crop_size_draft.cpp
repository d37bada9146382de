#include "markup/crop_size_draft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CropSizeDraft {

std::optional<qint64> parseWholeNumber(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  qsizetype i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (qsizetype k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  }
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);  // refuses values beyond the 64-bit range
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString draftText(double side) {
  return QString::number(std::isfinite(side) ? roundedSaturated(std::trunc(side)) : 0);
}

qint64 roundedSaturated(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  if (rounded >= 9.2233720368547748e18) return std::numeric_limits<qint64>::max();
  if (rounded <= -9.2233720368547748e18) return std::numeric_limits<qint64>::min();
  return qint64(rounded);
}

QRectF commit(Field field, const QString& widthDraft, const QString& heightDraft, const QRectF& cropRect,
              QSizeF imageSize, std::optional<double> aspectRatio) {
  // Held as doubles from here on: the clamp to the image bounds them, so nothing can overflow.
  double w = double(parseWholeNumber(widthDraft).value_or(roundedSaturated(std::trunc(cropRect.width()))));
  double h = double(parseWholeNumber(heightDraft).value_or(roundedSaturated(std::trunc(cropRect.height()))));
  if (aspectRatio && *aspectRatio > 0 && std::isfinite(*aspectRatio)) {
    if (field == Field::height) {
      w = double(roundedSaturated(h * *aspectRatio));
    } else {
      h = double(roundedSaturated(w / *aspectRatio));
    }
  }
  const double width = std::max(10.0, std::min(imageSize.width() - cropRect.left(), w));
  const double height = std::max(10.0, std::min(imageSize.height() - cropRect.top(), h));
  return {cropRect.left(), cropRect.top(), width, height};
}

}  // namespace CropSizeDraft
