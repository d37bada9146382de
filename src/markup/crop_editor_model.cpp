#include "markup/crop_editor_model.h"

#include "markup/crop_area_geometry.h"
#include "markup/crop_image_transforms.h"
#include "markup/crop_size_draft.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace crop_editor_model_detail {

QString roundedDraft(double value) {
  return QString::number(std::max<qint64>(1, CropSizeDraft::roundedSaturated(value)));
}

}  // namespace crop_editor_model_detail

using crop_editor_model_detail::roundedDraft;

CropEditorModel::CropEditorModel(const QImage& sourceImage, std::optional<QRectF> initialCropRect,
                                 std::optional<QSizeF> initialOutputSize, UserDefaults& defaults,
                                 Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_scheduler(scheduler), m_displayImage(sourceImage) {
  const QRectF whole(QPointF(0, 0), imageSize());
  m_cropRect = initialCropRect ? CropAreaGeometry::sanitized(*initialCropRect, imageSize()) : whole;
  m_resizeOutputEnabled = initialOutputSize.has_value();
  const QSizeF draftSource = initialOutputSize.value_or(m_cropRect.size());
  m_outputWidthDraft = QString::number(CropSizeDraft::roundedSaturated(draftSource.width()));
  m_outputHeightDraft = QString::number(CropSizeDraft::roundedSaturated(draftSource.height()));
  m_preset = CropPresets::storedPreset(defaults);
  m_snapEnabled = CropPresets::storedSnapEnabled(defaults);
}

bool CropEditorModel::isFullImage() const {
  const QSizeF size = imageSize();
  return std::abs(m_cropRect.x()) < 0.5 && std::abs(m_cropRect.y()) < 0.5 &&
         std::abs(m_cropRect.width() - size.width()) < 0.5 && std::abs(m_cropRect.height() - size.height()) < 0.5;
}

std::optional<double> CropEditorModel::effectiveAspectRatio() const {
  if (m_selectedCustom) return m_selectedCustom->aspectRatio();
  return CropPresets::aspectRatio(m_preset, imageSize());
}

void CropEditorModel::setCropRect(const QRectF& rect) {
  if (rect == m_cropRect) return;
  m_cropRect = rect;
  if (!m_resizeOutputEnabled) syncOutputDraftsFromCrop();
  emit changed();
}

void CropEditorModel::setPreset(CropPreset preset) {
  if (preset == m_preset) return;
  const CropPreset old = std::exchange(m_preset, preset);
  CropPresets::storePreset(m_defaults, preset);
  presetChanged(old, preset);
  emit changed();
}

void CropEditorModel::setSelectedCustom(std::optional<CustomCropRatio> ratio) {
  if (ratio == m_selectedCustom) return;
  m_selectedCustom = ratio;
  if (!m_isApplyingHistory && ratio) applyAspectRatio(ratio->aspectRatio());
  emit changed();
}

void CropEditorModel::setSnapEnabled(bool enabled) {
  if (enabled == m_snapEnabled) return;
  m_snapEnabled = enabled;
  m_defaults.set(CropPresets::kSnapEnabledKey, enabled);
  emit changed();
}

void CropEditorModel::pushHistory(const QRectF& rect, CropPreset preset) {
  m_undoStack.append({rect, preset});
  m_redoStack.clear();
}

void CropEditorModel::presetChanged(CropPreset oldPreset, CropPreset newPreset) {
  if (m_isApplyingHistory) return;
  pushHistory(m_cropRect, oldPreset);
  applyAspectRatio(CropPresets::aspectRatio(newPreset, imageSize()));
}

void CropEditorModel::applyAspectRatio(std::optional<double> ratio) {
  if (!ratio || !(*ratio > 0) || !std::isfinite(*ratio)) return;
  const double r = *ratio;
  const QPointF c = m_cropRect.center();
  const double w = m_cropRect.width(), h = m_cropRect.height();
  const QSizeF size = w / std::max(1.0, h) > r ? QSizeF(h * r, h) : QSizeF(w, w / r);
  QRectF next(c - QPointF(size.width() / 2, size.height() / 2), size);
  if (next.left() < 0) next.moveLeft(0);
  if (next.top() < 0) next.moveTop(0);
  if (next.right() > imageSize().width()) next.moveLeft(imageSize().width() - next.width());
  if (next.bottom() > imageSize().height()) next.moveTop(imageSize().height() - next.height());
  setCropRect(next);
}

void CropEditorModel::cyclePreset(bool forward) {
  const QList<CropPreset> cases = CropPresets::allCases();
  const qsizetype i = cases.indexOf(m_preset);
  setPreset(cases[(i + (forward ? 1 : 5)) % 6]);
}

void CropEditorModel::selectPreset(const QString& digit) {
  bool ok = false;
  const int n = digit.toInt(&ok, 10);
  if (ok && n >= 1 && n <= 6) setPreset(CropPresets::allCases()[n - 1]);
}

void CropEditorModel::applyHistory(QList<HistoryEntry>& from, QList<HistoryEntry>& to) {
  if (from.isEmpty()) return;
  const HistoryEntry entry = from.takeLast();
  to.append({m_cropRect, m_preset});
  m_isApplyingHistory = true;
  setCropRect(entry.rect);
  setPreset(entry.preset);
  // The reactions to the restored values must still see the flag; it drops on a later turn.
  QPointer<CropEditorModel> self(this);
  m_scheduler.async([self] {
    if (self) self->m_isApplyingHistory = false;
  });
  emit changed();
}

void CropEditorModel::undo() { applyHistory(m_undoStack, m_redoStack); }
void CropEditorModel::redo() { applyHistory(m_redoStack, m_undoStack); }

void CropEditorModel::resetAfterTransform() {
  m_didTransformImage = true;
  m_selectedCustom.reset();
  m_undoStack.clear();
  m_redoStack.clear();
}

void CropEditorModel::rotateCounterClockwise() {
  const std::optional<QImage> turned = CropImageTransforms::rotatedImageQuarterTurn(m_displayImage);
  if (!turned) return;
  const double W = imageSize().width();
  const QRectF r = m_cropRect;
  m_displayImage = *turned;
  resetAfterTransform();
  setCropRect(QRectF(r.y(), W - (r.x() + r.width()), r.height(), r.width()));
  emit changed();
}

void CropEditorModel::flipHorizontal() {
  const std::optional<QImage> mirrored = CropImageTransforms::horizontallyFlippedImage(m_displayImage);
  if (!mirrored) return;
  const double W = imageSize().width();
  const QRectF r = m_cropRect;
  m_displayImage = *mirrored;
  resetAfterTransform();
  setCropRect(QRectF(W - (r.x() + r.width()), r.y(), r.width(), r.height()));
  emit changed();
}

void CropEditorModel::revertToOriginal() {
  setCropRect(QRectF(QPointF(0, 0), imageSize()));
  setPreset(CropPreset::freeform);
}

void CropEditorModel::fitZoom(QSizeF canvasSize) {
  const QSizeF size = imageSize();
  if (!(size.width() > 0 && size.height() > 0)) return;
  const double fitted = std::min({1.0, (canvasSize.width() - 24) / size.width(), (canvasSize.height() - 80) / size.height()});
  // A canvas squeezed to nothing must not give a zoom the crop area would divide by.
  const double zoom = std::max(kMinimumZoom, fitted);
  if (zoom == m_zoomScale) return;
  m_zoomScale = zoom;
  emit changed();
}

void CropEditorModel::setResizeOutputEnabled(bool enabled) {
  m_resizeOutputEnabled = enabled;
  if (enabled) syncOutputDraftsFromCrop();
  emit changed();
}

void CropEditorModel::setOutputAspectLocked(bool locked) {
  m_outputAspectLocked = locked;
  if (locked) normalizeOutputDrafts(OutputField::width);
  emit changed();
}

void CropEditorModel::setOutputDrafts(const QString& width, const QString& height) {
  m_outputWidthDraft = width;
  m_outputHeightDraft = height;
}

void CropEditorModel::syncOutputDraftsFromCrop() {
  m_outputWidthDraft = roundedDraft(m_cropRect.width());
  m_outputHeightDraft = roundedDraft(m_cropRect.height());
}

void CropEditorModel::normalizeOutputDrafts(OutputField field) {
  const double cropW = m_cropRect.width(), cropH = m_cropRect.height();
  const qint64 fallbackW = std::max<qint64>(1, CropSizeDraft::roundedSaturated(cropW));
  const qint64 fallbackH = std::max<qint64>(1, CropSizeDraft::roundedSaturated(cropH));
  const qint64 W = std::max<qint64>(1, CropSizeDraft::parseWholeNumber(m_outputWidthDraft).value_or(fallbackW));
  const qint64 H = std::max<qint64>(1, CropSizeDraft::parseWholeNumber(m_outputHeightDraft).value_or(fallbackH));
  if (m_outputAspectLocked && cropW > 0 && cropH > 0) {
    const double q = cropW / cropH;
    if (field == OutputField::height) {
      m_outputHeightDraft = QString::number(H);
      m_outputWidthDraft = roundedDraft(q * double(H));
    } else {
      m_outputWidthDraft = QString::number(W);
      m_outputHeightDraft = roundedDraft(double(W) / q);
    }
  } else {
    m_outputWidthDraft = QString::number(W);
    m_outputHeightDraft = QString::number(H);
  }
  emit changed();
}

std::optional<QSize> CropEditorModel::resolvedOutputSize() const {
  if (!m_resizeOutputEnabled) return std::nullopt;
  const std::optional<qint64> w = CropSizeDraft::parseWholeNumber(m_outputWidthDraft);
  const std::optional<qint64> h = CropSizeDraft::parseWholeNumber(m_outputHeightDraft);
  // A size no image can have is no size.
  constexpr qint64 kLargest = std::numeric_limits<int>::max();
  if (!w || !h || *w <= 0 || *h <= 0 || *w > kLargest || *h > kLargest) return std::nullopt;
  return QSize(int(*w), int(*h));
}

CropEditorModel::Result CropEditorModel::result() const {
  Result result;
  if (m_didTransformImage) result.image = m_displayImage;
  if (!isFullImage()) {
    // In whole pixels as the size fields show it (each side rounded): cut on fractional edges,
    // the picture would be widened to whole pixels and come out a pixel larger than shown.
    const QRectF r = m_cropRect.normalized();
    const QSizeF image = imageSize();
    const double x = std::clamp(std::round(r.x()), 0.0, std::max(0.0, image.width() - 1));
    const double y = std::clamp(std::round(r.y()), 0.0, std::max(0.0, image.height() - 1));
    const double w = std::clamp(std::round(r.width()), 1.0, std::max(1.0, image.width() - x));
    const double h = std::clamp(std::round(r.height()), 1.0, std::max(1.0, image.height() - y));
    result.cropRect = QRectF(x, y, w, h);
  }
  result.outputSize = resolvedOutputSize();
  return result;
}
