#include "markup/views/annotation_canvas_view.h"

#include <QSet>

bool AnnotationCanvasView::staysSelectedAfterCreation(AnnotationTool tool) {
  static const QSet<AnnotationTool> staying{AnnotationTool::arrow,    AnnotationTool::line,
                                            AnnotationTool::rectangle, AnnotationTool::ellipse,
                                            AnnotationTool::pixelate,  AnnotationTool::counter,
                                            AnnotationTool::freehand,  AnnotationTool::highlighter};
  return staying.contains(tool);
}

AnnotationCanvas* AnnotationCanvasView::makeCanvas(QWidget* parent) {
  if (m_canvas) return m_canvas;
  m_canvas = new AnnotationCanvas(parent);
  m_canvas->setDocument(document);
  assign(*m_canvas);
  updateCanvas();
  return m_canvas;
}

void AnnotationCanvasView::assign(AnnotationCanvas& canvas) {
  canvas.setSourceImage(sourceImage);
  canvas.setCurrentTool(currentTool);
  canvas.setCurrentStyle(currentStyle);
  canvas.setRedactionMode(redactionMode);
  canvas.setCurrentTextFontSize(textFontSize);
  canvas.setCurrentTextFillColor(textFillColor);
  canvas.setCurrentTextOutlineColor(textOutlineColor);
  canvas.setCurrentTextGlyphStrokeColor(textGlyphStrokeColor);
  canvas.setZoomScale(zoomScale);
  canvas.setTextRegions(textRegions);
  canvas.onDocumentChanged = [callback = onDocumentChanged] {
    if (callback) callback();
  };
  canvas.onObjectCreated = [tool = currentTool, callback = onSwitchToSelect] {
    if (!staysSelectedAfterCreation(tool) && callback) callback();
  };
  canvas.onTextEditingStarted = [callback = onTextEditingStarted](qreal size, bool fill, bool outline, bool trace) {
    if (callback) callback(size, fill, outline, trace);
  };
  canvas.onTextEditingEnded = [callback = onTextEditingEnded] {
    if (callback) callback();
  };
  canvas.onMagnify = onMagnify;
  canvas.onScroll = onScroll;
}

void AnnotationCanvasView::updateCanvas() {
  if (!m_canvas) return;
  assign(*m_canvas);
  if (m_lastCommitEditingTrigger != commitEditingTrigger) {
    m_lastCommitEditingTrigger = commitEditingTrigger;
    m_canvas->commitTextEditing();
  }
  m_canvas->update();
}
