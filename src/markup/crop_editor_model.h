#pragma once

#include "markup/crop_preset.h"
#include "markup/custom_crop_ratio.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

class Scheduler;
class UserDefaults;

// The crop mode's state and rules, apart from its widgets: the shown (possibly turned or
// mirrored) image, the crop rectangle, the preset or custom ratio, a history of its own, and the
// optional output size. Rectangles in pixels of the image as shown now, origin top-left.
class CropEditorModel : public QObject {
  Q_OBJECT
 public:
  enum class OutputField { width, height };
  struct HistoryEntry {
    QRectF rect;
    CropPreset preset;
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
  };
  struct Result {
    std::optional<QImage> image;  // only when turned or mirrored
    std::optional<QRectF> cropRect;  // none for the whole image
    std::optional<QSize> outputSize;
  };

  static constexpr double kMinimumZoom = 0.1;

  CropEditorModel(const QImage& sourceImage, std::optional<QRectF> initialCropRect,
                  std::optional<QSizeF> initialOutputSize, UserDefaults& defaults, Scheduler& scheduler,
                  QObject* parent = nullptr);

  const QImage& displayImage() const { return m_displayImage; }
  QSizeF imageSize() const { return QSizeF(m_displayImage.size()); }
  QRectF cropRect() const { return m_cropRect; }
  CropPreset preset() const { return m_preset; }
  std::optional<CustomCropRatio> selectedCustom() const { return m_selectedCustom; }
  bool snapEnabled() const { return m_snapEnabled; }
  double zoomScale() const { return m_zoomScale; }
  bool didTransformImage() const { return m_didTransformImage; }
  const QList<HistoryEntry>& undoStack() const { return m_undoStack; }
  const QList<HistoryEntry>& redoStack() const { return m_redoStack; }
  bool isFullImage() const;
  std::optional<double> effectiveAspectRatio() const;

  // Changes from the crop area, the toolbar and the keys.
  void setCropRect(const QRectF& rect);
  void setPreset(CropPreset preset);
  void setSelectedCustom(std::optional<CustomCropRatio> ratio);
  void setSnapEnabled(bool enabled);
  void dragEnded(const QRectF& rectBeforeDrag) { pushHistory(rectBeforeDrag, m_preset); }
  void cyclePreset(bool forward);
  void selectPreset(const QString& digit);
  void undo();
  void redo();
  void rotateCounterClockwise();
  void flipHorizontal();
  void revertToOriginal();
  // Fits the image to the canvas, never above 1 and never below 0.1.
  void fitZoom(QSizeF canvasSize);

  // Output size.
  bool resizeOutputEnabled() const { return m_resizeOutputEnabled; }
  void setResizeOutputEnabled(bool enabled);
  bool outputAspectLocked() const { return m_outputAspectLocked; }
  void setOutputAspectLocked(bool locked);
  QString outputWidthDraft() const { return m_outputWidthDraft; }
  QString outputHeightDraft() const { return m_outputHeightDraft; }
  void setOutputDrafts(const QString& width, const QString& height);
  void normalizeOutputDrafts(OutputField field);
  std::optional<QSize> resolvedOutputSize() const;

  Result result() const;

 signals:
  void changed();

 private:
  void pushHistory(const QRectF& rect, CropPreset preset);
  void presetChanged(CropPreset oldPreset, CropPreset newPreset);
  void applyAspectRatio(std::optional<double> ratio);
  void syncOutputDraftsFromCrop();
  void applyHistory(QList<HistoryEntry>& from, QList<HistoryEntry>& to);
  void resetAfterTransform();

  UserDefaults& m_defaults;
  Scheduler& m_scheduler;
  QImage m_displayImage;
  QRectF m_cropRect;
  bool m_resizeOutputEnabled = false;
  QString m_outputWidthDraft;
  QString m_outputHeightDraft;
  bool m_outputAspectLocked = true;
  CropPreset m_preset = CropPreset::freeform;
  bool m_snapEnabled = true;
  double m_zoomScale = 1;
  std::optional<CustomCropRatio> m_selectedCustom;
  QList<HistoryEntry> m_undoStack;
  QList<HistoryEntry> m_redoStack;
  bool m_isApplyingHistory = false;
  bool m_didTransformImage = false;
};
