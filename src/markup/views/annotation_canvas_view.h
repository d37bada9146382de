#pragma once

#include "markup/annotation_color.h"
#include "markup/annotation_tool.h"
#include "markup/markup_stroke_style.h"
#include "markup/redaction_mode.h"
#include "markup/views/annotation_canvas.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class AnnotationDocument;

// Connects the editor window's state to its canvas: creates the canvas once, copies the state
// into it on every update pass, commits the open text when the commit trigger changes, and
// routes the canvas's reports back, asking for the select tool after a text or select gesture.
class AnnotationCanvasView {
 public:
  AnnotationDocument* document = nullptr;  // handed over only when the canvas is made
  QImage sourceImage;
  AnnotationTool currentTool = AnnotationTool::select;
  MarkupStrokeStyle currentStyle;
  RedactionMode redactionMode = RedactionMode::pixelate;
  qreal textFontSize = 48;
  std::optional<AnnotationColor> textFillColor;
  std::optional<AnnotationColor> textOutlineColor;
  std::optional<AnnotationColor> textGlyphStrokeColor;
  qreal zoomScale = 1;
  int refreshTrigger = 0;
  QList<QRectF> textRegions;
  int commitEditingTrigger = 0;
  std::function<void()> onDocumentChanged;
  std::function<void()> onSwitchToSelect;
  std::function<void(qreal, bool, bool, bool)> onTextEditingStarted;
  std::function<void()> onTextEditingEnded;
  std::function<void(qreal, QPointF)> onMagnify;
  std::function<void(const CanvasScrollEvent&)> onScroll;

  // Makes the canvas (once) and runs the first update pass on it.
  AnnotationCanvas* makeCanvas(QWidget* parent = nullptr);
  AnnotationCanvas* canvas() const { return m_canvas; }
  // Copies the state into the canvas; never replaces its document.
  void updateCanvas();

  // The tools that stay chosen after drawing an object.
  static bool staysSelectedAfterCreation(AnnotationTool tool);

 private:
  void assign(AnnotationCanvas& canvas);

  QPointer<AnnotationCanvas> m_canvas;
  int m_lastCommitEditingTrigger = 0;
};
