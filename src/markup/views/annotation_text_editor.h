#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// Told when the user asks to finish typing (Escape outside an input-method composition).
class AnnotationTextEditorDelegate {
 public:
  virtual ~AnnotationTextEditorDelegate() = default;
  virtual void textEditorDidRequestCommit() = 0;
};

// The in-place text box the markup canvas lays over the image while a text is typed: a frameless,
// transparent plain-text editor placed and sized in image units, growing with its text. Return
// is a line break; Escape asks the delegate to commit. The box's fill, outline and glyph trace
// are painted by the canvas behind it.
class AnnotationTextEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr qreal textInset = 4;

  explicit AnnotationTextEditor(QWidget* parent = nullptr);

  void setEditorDelegate(AnnotationTextEditorDelegate* delegate) { m_delegate = delegate; }

  QPointF imageOrigin() const { return m_imageOrigin; }
  void setImageOrigin(QPointF origin);
  // (0, 0) means not sized yet.
  QSizeF boxSize() const { return m_boxSize; }
  void setBoxSize(QSizeF size);

  // These only store; the owner then calls applyTextAttributes (and updateFrame after a zoom).
  qreal zoomScale() const { return m_zoomScale; }
  void setZoomScale(qreal zoom) { m_zoomScale = zoom; }
  qreal fontSize() const { return m_fontSize; }
  void setFontSize(qreal size) { m_fontSize = size; }
  QString fontName() const { return m_fontName; }
  void setFontName(const QString& name) { m_fontName = name; }
  QColor textColor() const { return m_textColor; }
  void setTextColor(const QColor& color) { m_textColor = color; }
  std::optional<QColor> fillColor() const { return m_fillColor; }
  void setFillColor(const std::optional<QColor>& color) { m_fillColor = color; }
  std::optional<QColor> boxOutlineColor() const { return m_boxOutlineColor; }
  void setBoxOutlineColor(const std::optional<QColor>& color) { m_boxOutlineColor = color; }
  std::optional<QColor> glyphStrokeColor() const { return m_glyphStrokeColor; }
  void setGlyphStrokeColor(const std::optional<QColor>& color) { m_glyphStrokeColor = color; }

  bool manuallySizedWidth() const { return m_manuallySizedWidth; }
  void setManuallySizedWidth(bool manual) { m_manuallySizedWidth = manual; }
  bool hasBegunEditing() const { return m_hasBegunEditing; }
  // An input method is composing.
  bool hasPreedit() const { return !m_preedit.isEmpty(); }

  void updateFrame();
  void beginEditing(const QString& text);
  void applyTextAttributes();
  void fitToText();
  QSizeF defaultBoxSize() const;
  // The font at the display size (fontSize × zoom, at least 1), resolved for measuring.
  QFont displayFont() const;
  // The glyph outline, in the canvas's coordinates.
  void drawGlyphStroke(QPainter& painter) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  qreal scale() const;
  qreal availableWidth() const;

  AnnotationTextEditorDelegate* m_delegate = nullptr;
  QPointF m_imageOrigin;
  QSizeF m_boxSize{0, 0};
  qreal m_zoomScale = 1;
  qreal m_fontSize = 48;
  QString m_fontName;
  QColor m_textColor = Qt::red;
  std::optional<QColor> m_fillColor;
  std::optional<QColor> m_boxOutlineColor;
  std::optional<QColor> m_glyphStrokeColor;
  bool m_manuallySizedWidth = false;
  bool m_hasBegunEditing = false;
  bool m_applying = false;
  QString m_preedit;
};
