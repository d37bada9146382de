#pragma once

#include "markup/annotation_color.h"

#include <QColor>
#include <QWidget>

class AnnotationColorPanelController;
class QAbstractButton;
class ScreenColorSampler;

// The markup toolbar's colour row: the eight palette swatches, a button for the shared colour
// dialog, an eyedropper that picks from the screen, and a pill showing the current colour as
// "#RRGGBB" that copies it. Every control writes `currentColor`.
class AnnotationColorControls : public QWidget {
  Q_OBJECT
 public:
  explicit AnnotationColorControls(const AnnotationColor& color, qreal swatchSize = 19, int spacing = 3,
                                   QColor selectedRingColor = {}, QWidget* parent = nullptr);
  ~AnnotationColorControls() override;

  AnnotationColor currentColor() const { return m_color; }
  void setCurrentColor(const AnnotationColor& color);

  qreal swatchSize() const { return m_swatchSize; }
  QColor selectedRingColor() const { return m_ringColor; }

  // Over a light colour the palette symbol is drawn dark.
  static bool wantsDarkSymbol(const QColor& color);

  QAbstractButton* swatchButton(const AnnotationColor& color) const;
  QAbstractButton* customColorButton() const { return m_customButton; }
  QAbstractButton* eyedropperButton() const { return m_eyedropperButton; }
  QAbstractButton* hexButton() const { return m_hexButton; }
  ScreenColorSampler* sampler() const { return m_sampler; }

 signals:
  void currentColorChanged(const AnnotationColor& color);

 private:
  void openPanel();
  void pickFromScreen();
  void copyHex();

  AnnotationColor m_color;
  qreal m_swatchSize;
  QColor m_ringColor;
  QList<QAbstractButton*> m_swatches;
  QAbstractButton* m_customButton = nullptr;
  QAbstractButton* m_eyedropperButton = nullptr;
  QAbstractButton* m_hexButton = nullptr;
  AnnotationColorPanelController* m_panel = nullptr;
  ScreenColorSampler* m_sampler = nullptr;
};
