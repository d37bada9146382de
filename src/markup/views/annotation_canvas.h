#pragma once

#include "markup/annotation_canvas_geometry.h"
#include "markup/annotation_color.h"
#include "markup/annotation_tool.h"
#include "markup/markup_stroke_style.h"
#include "markup/redaction_mode.h"
#include "markup/views/annotation_text_editor.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnnotationClipboard;
class AnnotationDocument;
class FreehandObject;
class TextObject;

// A wheel event over the canvas, for a host that handles scrolling itself.
struct CanvasScrollEvent {
  qreal deltaX = 0;
  qreal deltaY = 0;
  QPointF locationInView;
  bool commandHeld = false;
  bool isMomentum = false;
  bool hasPreciseDeltas = false;
};

// The surface the markup is drawn on: the screenshot and every object of the document at the
// zoom, the selection's handles and counter buttons, the shape being drawn, and the inline text
// box as a child. Pointer and keys edit the document; the host hears of it through the callbacks.
// The widget is the image size times the zoom; wheel and pinch events travel on to the
// enclosing zoom container unless the host takes them.
class AnnotationCanvas : public QWidget, public AnnotationTextEditorDelegate {
  Q_OBJECT
 public:
  explicit AnnotationCanvas(QWidget* parent = nullptr);
  ~AnnotationCanvas() override;

  AnnotationDocument* document() const { return m_document; }
  void setDocument(AnnotationDocument* document);
  AnnotationClipboard& annotationClipboard() const { return *m_clipboard; }
  void setAnnotationClipboard(AnnotationClipboard* clipboard) { m_clipboard = clipboard; }
  const QImage& sourceImage() const { return m_sourceImage; }
  void setSourceImage(const QImage& image);

  AnnotationTool currentTool() const { return m_currentTool; }
  void setCurrentTool(AnnotationTool tool);
  MarkupStrokeStyle currentStyle() const { return m_currentStyle; }
  void setCurrentStyle(const MarkupStrokeStyle& style);
  RedactionMode redactionMode() const { return m_redactionMode; }
  void setRedactionMode(RedactionMode mode) { m_redactionMode = mode; }
  qreal currentTextFontSize() const { return m_currentTextFontSize; }
  void setCurrentTextFontSize(qreal size);
  void setCurrentTextFillColor(const std::optional<AnnotationColor>& color);
  void setCurrentTextOutlineColor(const std::optional<AnnotationColor>& color);
  void setCurrentTextGlyphStrokeColor(const std::optional<AnnotationColor>& color);
  qreal zoomScale() const { return m_zoomScale; }
  void setZoomScale(qreal zoom);
  void setTextRegions(const QList<QRectF>& regions) { m_textRegions = regions; }

  std::function<void()> onDocumentChanged;
  std::function<void()> onObjectCreated;
  std::function<void(qreal, bool, bool, bool)> onTextEditingStarted;
  std::function<void()> onTextEditingEnded;
  std::function<void(qreal, QPointF)> onMagnify;
  std::function<void(const CanvasScrollEvent&)> onScroll;

  AnnotationTextEditor* textEditor() const { return m_textEditor; }
  bool isDragging() const { return m_isDragging; }
  bool squareLock() const { return m_squareLock; }

  void commitTextEditing();
  void beginTextEditing(const std::shared_ptr<TextObject>& existing, QPointF imagePoint);
  // Ctrl+C, Ctrl+V, Ctrl+D; whether the key was taken.
  bool handleCommandShortcut(QKeyEvent* event);

  std::optional<ResizeHandle> textEditorResizeHandle(QPointF viewPoint) const;
  std::optional<ResizeHandle> selectedObjectHandle(QPointF imagePoint) const;
  bool redactionHandlesShown(const AnnotationObject& object) const;
  static Qt::CursorShape cursorShape(ResizeHandle handle);
  // The end of a creation drag, squared or turned to 45 degrees while Shift is held.
  QPointF constrainedEnd(QPointF start, QPointF current) const;

  void textEditorDidRequestCommit() override { commitTextEditing(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void pointerDown(QPointF viewPoint, Qt::KeyboardModifiers modifiers, int clickCount);
  void pointerDragged(QPointF viewPoint, Qt::KeyboardModifiers modifiers);
  void pointerUp(QPointF viewPoint, Qt::KeyboardModifiers modifiers);
  void pointerHover(QPointF viewPoint);
  void setSquareLock(bool locked);
  void resizeTextEditor(QPointF imagePoint);
  void clearDragState();
  void notifyDocumentChanged();

  void drawSource(QPainter& painter, const QRect& exposed);
  void drawObjects(QPainter& painter);
  void drawRedaction(QPainter& painter, const class PixelateObject& object);
  void drawSelection(QPainter& painter);
  void drawOutlineDecoration(QPainter& painter, const QRectF& bounds, qreal padPoints = 6, bool handles = true);
  void drawPathDecoration(QPainter& painter, const class PathEditableAnnotation& path);
  void drawCounterDecoration(QPainter& painter, const class CounterObject& counter);
  void drawCreationPreview(QPainter& painter);
  void drawTextEditorDecoration(QPainter& painter);
  QColor accentColor() const;
  qreal z() const { return AnnotationCanvasGeometry::clampedZoom(m_zoomScale); }

  QPointer<AnnotationDocument> m_document;
  AnnotationClipboard* m_clipboard;
  QImage m_sourceImage;  // in image pixels (device pixel ratio 1)
  qint64 m_sourceInputKey = 0;
  AnnotationTool m_currentTool = AnnotationTool::select;
  MarkupStrokeStyle m_currentStyle;
  RedactionMode m_redactionMode = RedactionMode::pixelate;
  qreal m_currentTextFontSize = 48;
  std::optional<AnnotationColor> m_currentTextFillColor;
  std::optional<AnnotationColor> m_currentTextOutlineColor;
  std::optional<AnnotationColor> m_currentTextGlyphStrokeColor;
  qreal m_zoomScale = 1;

  std::optional<QPointF> m_dragStart;
  std::optional<QPointF> m_dragCurrent;
  bool m_squareLock = false;
  bool m_isDragging = false;
  std::optional<ObjectID> m_dragObjectID;
  std::optional<ResizeHandle> m_activeResizeHandle;
  std::optional<AnnotationCanvasGeometry::ResizeOrigin> m_resizeOrigin;
  std::shared_ptr<FreehandObject> m_activeFreehand;
  QList<QRectF> m_textRegions;
  std::optional<QRectF> m_highlighterSnapRect;

  QPointer<AnnotationTextEditor> m_textEditor;
  std::shared_ptr<TextObject> m_editingOriginalObject;
  bool m_isResizingTextEditor = false;
  std::optional<ResizeHandle> m_textEditorResizeHandle;
  std::optional<QPointF> m_textEditorResizeStart;
  std::optional<QRectF> m_textEditorOriginalBounds;

  // The source at the current zoom, made once per zoom level.
  QPixmap m_scaledSource;
  qreal m_scaledSourceZoom = 0;
  qint64 m_scaledSourceKey = 0;
  qreal m_scaledSourceDeviceScale = 1;
  // Each redaction's pixels, kept until its rectangle, mode, block size or the image change.
  struct RedactionCacheEntry {
    QRectF rect;
    RedactionMode mode;
    qreal blockSize;
    qint64 imageKey;
    QImage pixels;
    QPointF origin;
  };
  QHash<ObjectID, RedactionCacheEntry> m_redactionCache;
};
