#pragma once

#include "markup/crop_editor_model.h"

#include <QIcon>
#include <QWidget>

class CropAreaView;
class CropToolbar;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// The markup editor's crop mode: the crop toolbar, the image fitted into a scroll area with the
// crop area over it, and a bottom bar with the zoom, snapping, output size and "Revert to
// Original". Keys: R / Shift+R cycle presets, 1–6 pick one, Ctrl+Z / Ctrl+Shift+Z undo and redo.
class CropEditorView : public QWidget {
  Q_OBJECT
 public:
  CropEditorView(const QImage& sourceImage, std::optional<QRectF> initialCropRect,
                 std::optional<QSizeF> initialOutputSize, bool canTransformImage, UserDefaults& defaults,
                 Scheduler& scheduler, QWidget* parent = nullptr);

  CropEditorModel& model() { return *m_model; }
  CropToolbar* toolbar() const { return m_toolbar; }
  CropAreaView* cropArea() const { return m_cropArea; }
  QScrollArea* canvas() const { return m_scroll; }
  QLabel* zoomLabel() const { return m_zoomLabel; }
  QCheckBox* snapCheckBox() const { return m_snap; }
  QCheckBox* resizeOutputCheckBox() const { return m_resizeOutput; }
  QLineEdit* outputWidthField() const { return m_outputWidth; }
  QLineEdit* outputHeightField() const { return m_outputHeight; }
  QToolButton* lockButton() const { return m_lock; }
  QPushButton* revertButton() const { return m_revert; }

  void commit();

 signals:
  void committed(const CropEditorModel::Result& result);
  void cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A named symbol as the lock button's icon.
  static QIcon lockSymbol(const QString& name, const QColor& color, qreal scale);
  void refresh();

  CropEditorModel* m_model;
  CropToolbar* m_toolbar;
  QScrollArea* m_scroll;
  QWidget* m_imageLayer;
  CropAreaView* m_cropArea;
  QLabel* m_zoomLabel;
  QCheckBox* m_snap;
  QCheckBox* m_resizeOutput;
  QLineEdit* m_outputWidth;
  QLineEdit* m_outputHeight;
  QLabel* m_times;
  QLabel* m_px;
  QToolButton* m_lock;
  QPushButton* m_revert;
};
