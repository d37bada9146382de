#include "markup/views/annotation_canvas.h"

#include "markup/annotation_clipboard.h"
#include "markup/annotation_document.h"
#include "markup/annotation_drag_constraint.h"
#include "markup/arrow_object.h"
#include "markup/counter_object.h"
#include "markup/ellipse_object.h"
#include "markup/freehand_object.h"
#include "markup/line_object.h"
#include "markup/markup_image_pixels.h"
#include "markup/markup_text_layout.h"
#include "markup/path_editable_annotation.h"
#include "markup/pixelate_object.h"
#include "markup/rectangle_object.h"
#include "markup/text_object.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Geo = AnnotationCanvasGeometry;

namespace annotation_canvas_detail {

QColor canvasAlpha(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

QColor styleTextColor(const MarkupStrokeStyle& style) { return canvasAlpha(style.color.color(), style.opacity); }

std::optional<QColor> optionalColor(const std::optional<AnnotationColor>& color, qreal alpha = 1) {
  if (!color) return std::nullopt;
  return canvasAlpha(color->color(), alpha);
}

std::optional<AnnotationColor> annotationColor(const std::optional<QColor>& color) {
  if (!color) return std::nullopt;
  return AnnotationColor::fromColor(*color);
}

QRectF spanned(QPointF a, QPointF b) {
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

bool isPreviewTool(AnnotationTool tool) {
  switch (tool) {
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::pixelate:
    case AnnotationTool::counter: return true;
    default: return false;
  }
}

// A circle stroked inside its own outline.
void drawHandleCircle(QPainter& painter, QPointF centre, qreal diameter, const QColor& fill, const QColor& stroke,
                      qreal lineWidth) {
  const qreal r = diameter / 2 - lineWidth / 2;
  painter.setBrush(fill);
  painter.setPen(QPen(stroke, lineWidth));
  painter.drawEllipse(centre, r, r);
}

void strokeDashed(QPainter& painter, const QPainterPath& path, const QColor& color, qreal width, qreal on, qreal off) {
  QPen pen(color, width);
  // Qt counts dashes in line widths.
  pen.setDashPattern({on / width, off / width});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace annotation_canvas_detail

using namespace annotation_canvas_detail;

AnnotationCanvas::AnnotationCanvas(QWidget* parent) : QWidget(parent), m_clipboard(&AnnotationClipboard::shared()) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  setCursor(Qt::ArrowCursor);
}

AnnotationCanvas::~AnnotationCanvas() = default;

QSize AnnotationCanvas::sizeHint() const {
  if (!m_document) return m_sourceImage.size();
  return (m_document->imageSize() * m_zoomScale).toSize();
}

void AnnotationCanvas::setDocument(AnnotationDocument* document) {
  if (m_document) disconnect(m_document, nullptr, this, nullptr);
  m_document = document;
  if (document) {
    connect(document, &AnnotationDocument::objectsChanged, this, qOverload<>(&QWidget::update));
    connect(document, &AnnotationDocument::selectedObjectIDChanged, this, qOverload<>(&QWidget::update));
  }
  update();
}

void AnnotationCanvas::setSourceImage(const QImage& image) {
  if (image.cacheKey() == m_sourceInputKey && !m_sourceImage.isNull() == !image.isNull()) return;
  m_sourceInputKey = image.cacheKey();
  m_sourceImage = MarkupImagePixels::pixelImage(image);
  m_scaledSource = {};
  m_redactionCache.clear();
  update();
}

void AnnotationCanvas::setCurrentTool(AnnotationTool tool) {
  if (tool == m_currentTool) return;
  m_currentTool = tool;
  setCursor(tool == AnnotationTool::select ? Qt::ArrowCursor : Qt::CrossCursor);
  update();  // a redaction box's handles show with the selection tool only
}

void AnnotationCanvas::setCurrentStyle(const MarkupStrokeStyle& style) {
  m_currentStyle = style;
  if (!m_textEditor) return;
  const QColor color = styleTextColor(style);
  if (m_textEditor->textColor() != color) {
    m_textEditor->setTextColor(color);
    m_textEditor->applyTextAttributes();
  }
}

void AnnotationCanvas::setCurrentTextFontSize(qreal size) {
  m_currentTextFontSize = size;
  if (!m_textEditor || m_textEditor->fontSize() == size) return;
  m_textEditor->setFontSize(size);
  m_textEditor->applyTextAttributes();
}

void AnnotationCanvas::setCurrentTextFillColor(const std::optional<AnnotationColor>& color) {
  m_currentTextFillColor = color;
  if (m_textEditor) m_textEditor->setFillColor(optionalColor(color, 0.5));
  update();
}

void AnnotationCanvas::setCurrentTextOutlineColor(const std::optional<AnnotationColor>& color) {
  m_currentTextOutlineColor = color;
  if (m_textEditor) m_textEditor->setBoxOutlineColor(optionalColor(color));
  update();
}

void AnnotationCanvas::setCurrentTextGlyphStrokeColor(const std::optional<AnnotationColor>& color) {
  m_currentTextGlyphStrokeColor = color;
  if (m_textEditor) {
    m_textEditor->setGlyphStrokeColor(optionalColor(color));
    m_textEditor->applyTextAttributes();
  }
  update();
}

void AnnotationCanvas::setZoomScale(qreal zoom) {
  if (zoom == m_zoomScale) return;
  m_zoomScale = zoom;
  if (m_textEditor) {
    if (m_textEditor->zoomScale() != zoom) {
      m_textEditor->setZoomScale(zoom);
      m_textEditor->applyTextAttributes();
      m_textEditor->updateFrame();
    }
    m_textEditor->move((m_textEditor->imageOrigin() * z()).toPoint());
  }
  update();
}

QColor AnnotationCanvas::accentColor() const { return palette().color(QPalette::Highlight); }

QPointF AnnotationCanvas::constrainedEnd(QPointF start, QPointF current) const {
  if (!m_squareLock) return current;
  return AnnotationDragConstraint::constrainedPoint(m_currentTool, start, current);
}

Qt::CursorShape AnnotationCanvas::cursorShape(ResizeHandle handle) {
  switch (handle) {
    case ResizeHandle::topLeft:
    case ResizeHandle::bottomRight: return Qt::SizeFDiagCursor;
    case ResizeHandle::topRight:
    case ResizeHandle::bottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::OpenHandCursor;
  }
}

std::optional<ResizeHandle> AnnotationCanvas::textEditorResizeHandle(QPointF viewPoint) const {
  if (!m_textEditor) return std::nullopt;
  const QRectF f = m_textEditor->geometry();
  const std::pair<QPointF, ResizeHandle> corners[] = {{f.topLeft(), ResizeHandle::topLeft},
                                                      {f.topRight(), ResizeHandle::topRight},
                                                      {f.bottomLeft(), ResizeHandle::bottomLeft},
                                                      {f.bottomRight(), ResizeHandle::bottomRight}};
  for (const auto& [corner, handle] : corners)
    if (QLineF(corner, viewPoint).length() <= 12) return handle;
  return std::nullopt;
}

// While boxes are being laid over lines of text, a press on the box just drawn starts the next
// one: a grabbed corner there would pull that box off what it hides. Its corners are handles
// only with the selection tool, and drawn only then.
bool AnnotationCanvas::redactionHandlesShown(const AnnotationObject& object) const {
  return !dynamic_cast<const PixelateObject*>(&object) || m_currentTool == AnnotationTool::select;
}

std::optional<ResizeHandle> AnnotationCanvas::selectedObjectHandle(QPointF imagePoint) const {
  const AnnotationObjectPtr selected = m_document ? m_document->selectedObject() : nullptr;
  if (!selected || !redactionHandlesShown(*selected)) return std::nullopt;
  return Geo::resizeHandle(imagePoint, *selected, m_zoomScale);
}

// ---- Drawing ---------------------------------------------------------------------------------

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.fillRect(exposed, QColor::fromRgbF(0.12, 0.12, 0.12));
  drawSource(painter, exposed);
  painter.setClipRect(exposed);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.save();
  painter.scale(m_zoomScale, m_zoomScale);
  if (m_document) {
    drawObjects(painter);
    if (m_activeFreehand) m_activeFreehand->draw(painter);
    drawSelection(painter);
    if (m_dragStart && m_dragCurrent && m_isDragging && !m_activeResizeHandle && isPreviewTool(m_currentTool))
      drawCreationPreview(painter);
  }
  painter.restore();
  drawTextEditorDecoration(painter);
}

void AnnotationCanvas::drawSource(QPainter& painter, const QRect& exposed) {
  if (m_sourceImage.isNull()) return;
  // The picture is laid out in its own pixels: one pixel is the zoom in canvas units, whatever
  // density the file was tagged with. Both rectangles are given, so no device pixel ratio of the
  // image or of the screen moves it; the screen's own ratio only makes the scaled copy sharper.
  const QRectF target(exposed);
  const qreal deviceScale = std::max<qreal>(1, devicePixelRatioF());
  if (m_zoomScale == 1 && deviceScale == 1) {
    painter.drawImage(target, m_sourceImage, target);
    return;
  }
  if (m_scaledSource.isNull() || m_scaledSourceZoom != m_zoomScale || m_scaledSourceKey != m_sourceImage.cacheKey() ||
      m_scaledSourceDeviceScale != deviceScale) {
    const QSize size = (QSizeF(m_sourceImage.size()) * (m_zoomScale * deviceScale)).toSize().expandedTo({1, 1});
    m_scaledSource = QPixmap::fromImage(m_sourceImage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_scaledSourceZoom = m_zoomScale;
    m_scaledSourceKey = m_sourceImage.cacheKey();
    m_scaledSourceDeviceScale = deviceScale;
  }
  const qreal sx = m_scaledSource.width() / (m_sourceImage.width() * m_zoomScale);
  const qreal sy = m_scaledSource.height() / (m_sourceImage.height() * m_zoomScale);
  painter.drawPixmap(target, m_scaledSource,
                     QRectF(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy));
}

void AnnotationCanvas::drawObjects(QPainter& painter) {
  QSet<ObjectID> present;
  for (const auto& object : m_document->objects()) {
    if (m_editingOriginalObject && object.get() == m_editingOriginalObject.get()) continue;
    if (const auto* pixelate = dynamic_cast<const PixelateObject*>(object.get())) {
      present.insert(object->id());
      if (!m_sourceImage.isNull()) {
        drawRedaction(painter, *pixelate);
        continue;
      }
    }
    object->draw(painter);
  }
  for (auto it = m_redactionCache.begin(); it != m_redactionCache.end();)
    it = present.contains(it.key()) ? std::next(it) : m_redactionCache.erase(it);
}

void AnnotationCanvas::drawRedaction(QPainter& painter, const PixelateObject& object) {
  RedactionCacheEntry& entry = m_redactionCache[object.id()];
  const qint64 key = m_sourceImage.cacheKey();
  if (entry.pixels.isNull() || entry.rect != object.rect || entry.mode != object.mode ||
      entry.blockSize != object.blockSize || entry.imageKey != key) {
    const QRect area = object.bounds().toAlignedRect().intersected(QRect(QPoint(0, 0), m_sourceImage.size()));
    entry = {object.rect, object.mode, object.blockSize, key, QImage(), QPointF(area.topLeft())};
    if (area.isEmpty()) return;
    entry.pixels = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    entry.pixels.fill(Qt::transparent);
    QPainter p(&entry.pixels);
    p.translate(-area.topLeft());
    object.render(p, m_sourceImage);
  }
  if (!entry.pixels.isNull()) painter.drawImage(entry.origin, entry.pixels);
}

void AnnotationCanvas::drawSelection(QPainter& painter) {
  const AnnotationObjectPtr selected = m_document->selectedObject();
  if (!selected) return;
  if (dynamic_cast<const TextObject*>(selected.get()) && m_editingOriginalObject &&
      selected.get() == m_editingOriginalObject.get())
    return;
  painter.save();
  if (const auto* counter = dynamic_cast<const CounterObject*>(selected.get()))
    drawCounterDecoration(painter, *counter);
  else if (const auto* path = dynamic_cast<const PathEditableAnnotation*>(selected.get()))
    drawPathDecoration(painter, *path);
  else if (dynamic_cast<const PixelateObject*>(selected.get()))
    drawOutlineDecoration(painter, selected->bounds(), 0, redactionHandlesShown(*selected));
  else
    drawOutlineDecoration(painter, selected->bounds());
  painter.restore();
}

void AnnotationCanvas::drawOutlineDecoration(QPainter& painter, const QRectF& bounds, qreal padPoints, bool handles) {
  const qreal zz = z();
  const QColor accent = accentColor();
  const qreal pad = padPoints / zz;
  const QRectF o = bounds.normalized().adjusted(-pad, -pad, pad, pad);
  QPainterPath outline;
  outline.addRect(o);
  strokeDashed(painter, outline, canvasAlpha(accent, 0.78), 1 / zz, 4 / zz, 3 / zz);
  if (!handles) return;
  for (QPointF corner : {o.topLeft(), o.topRight(), o.bottomLeft(), o.bottomRight()}) {
    painter.setBrush(canvasAlpha(accent, 0.18));
    painter.setPen(QPen(canvasAlpha(accent, 0.78), 1 / zz));
    painter.drawEllipse(corner, Geo::kHandleRadiusPoints / zz, Geo::kHandleRadiusPoints / zz);
  }
}

void AnnotationCanvas::drawPathDecoration(QPainter& painter, const PathEditableAnnotation& path) {
  const qreal zz = z();
  const QColor accent = accentColor();
  if (path.controlPoint) {
    QPainterPath guide(path.start);
    guide.lineTo(*path.controlPoint);
    guide.lineTo(path.end);
    strokeDashed(painter, guide, canvasAlpha(Qt::white, 0.36), 1 / zz, 3 / zz, 4 / zz);
  }
  for (QPointF p : {path.start, path.end})
    drawHandleCircle(painter, p, 8 / zz, canvasAlpha(accent, 0.9), canvasAlpha(Qt::white, 0.92), 1.5 / zz);
  const QPointF control = path.controlPoint.value_or((path.start + path.end) / 2);
  drawHandleCircle(painter, control, 7 / zz, canvasAlpha(Qt::white, 0.92), canvasAlpha(accent, 0.9), 1.5 / zz);
}

void AnnotationCanvas::drawCounterDecoration(QPainter& painter, const CounterObject& counter) {
  const qreal zz = z();
  const QColor accent = accentColor();
  drawOutlineDecoration(painter, counter.bounds());
  const QPointF h = Geo::counterTipHandle(counter, m_zoomScale);
  if (!counter.tip || QLineF(counter.center, *counter.tip).length() < counter.radius + 6) {
    QPainterPath guide(counter.center);
    guide.lineTo(h);
    strokeDashed(painter, guide, canvasAlpha(Qt::white, 0.36), 1 / zz, 3 / zz, 4 / zz);
  }
  drawHandleCircle(painter, h, 8 / zz, canvasAlpha(Qt::white, 0.92), canvasAlpha(accent, 0.9), 1.5 / zz);
  for (CounterControl control : {CounterControl::remove, CounterControl::decrement, CounterControl::increment}) {
    const QRectF square = Geo::counterButtonRect(counter, control, m_zoomScale);
    const qreal k = (control == CounterControl::decrement && counter.number < 2) ? 0.4 : 1;
    const qreal radius = square.width() / 2;
    const QPointF c = square.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.12, 0.12, 0.12, 0.94 * k));
    painter.drawEllipse(c, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(canvasAlpha(accent, 0.9 * k), 1.4 / zz));
    painter.drawEllipse(c, radius - 0.7 / zz, radius - 0.7 / zz);
    QPen glyph(canvasAlpha(Qt::white, 0.96 * k), 1.7 / zz);
    glyph.setCapStyle(Qt::RoundCap);
    painter.setPen(glyph);
    const qreal g = 0.42 * radius;
    if (control == CounterControl::remove) {
      painter.drawLine(c + QPointF(-g, -g) / std::sqrt(2.0), c + QPointF(g, g) / std::sqrt(2.0));
      painter.drawLine(c + QPointF(-g, g) / std::sqrt(2.0), c + QPointF(g, -g) / std::sqrt(2.0));
    } else {
      painter.drawLine(c - QPointF(g, 0), c + QPointF(g, 0));
      if (control == CounterControl::increment) painter.drawLine(c - QPointF(0, g), c + QPointF(0, g));
    }
  }
}

void AnnotationCanvas::drawCreationPreview(QPainter& painter) {
  const QPointF s = *m_dragStart;
  const QPointF e = constrainedEnd(s, *m_dragCurrent);
  painter.save();
  painter.setOpacity(0.6);
  painter.setPen(QPen(m_currentStyle.color.color(), m_currentStyle.lineWidth));
  painter.setBrush(Qt::NoBrush);
  const QRectF r = spanned(s, e);
  switch (m_currentTool) {
    case AnnotationTool::arrow:
    case AnnotationTool::line: painter.drawLine(s, e); break;
    case AnnotationTool::rectangle: painter.drawRect(r); break;
    case AnnotationTool::ellipse: painter.drawEllipse(r); break;
    case AnnotationTool::pixelate: painter.fillRect(r, QColor::fromRgbF(0.5, 0.5, 0.5, 0.3)); break;
    case AnnotationTool::counter: {
      const qreal w = m_currentStyle.lineWidth;
      const std::optional<QPointF> tip = QLineF(s, e).length() >= w + 6 ? std::optional<QPointF>(e) : std::nullopt;
      CounterObject(s, tip, Geo::nextCounterNumber(m_document->objects()), w, m_currentStyle).draw(painter);
      break;
    }
    default: break;
  }
  painter.restore();
}

void AnnotationCanvas::drawTextEditorDecoration(QPainter& painter) {
  if (!m_textEditor || m_textEditor->geometry().isEmpty()) return;
  const QRectF f = m_textEditor->geometry();
  painter.save();
  QPainterPath box;
  box.addRoundedRect(f.adjusted(-4, -4, 4, 4), 4, 4);
  painter.fillPath(box, m_textEditor->fillColor().value_or(QColor::fromRgbF(0, 0, 0, 0.08)));
  if (const auto outline = m_textEditor->boxOutlineColor()) {
    painter.setPen(QPen(*outline, 2));
    painter.drawPath(box);
  }
  m_textEditor->drawGlyphStroke(painter);
  QPainterPath frame;
  frame.addRect(f);
  strokeDashed(painter, frame, canvasAlpha(accentColor(), 0.82), 1, 4, 3);
  for (QPointF corner : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()})
    drawHandleCircle(painter, corner, 8, palette().color(QPalette::Window), accentColor(), 1.5);
  painter.restore();
}

// ---- Pointer ---------------------------------------------------------------------------------

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pointerDown(event->position(), event->modifiers(), 1);
}

void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  pointerDown(event->position(), event->modifiers(), 2);
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton)
    pointerDragged(event->position(), event->modifiers());
  else
    pointerHover(event->position());
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  pointerUp(event->position(), event->modifiers());
}

void AnnotationCanvas::leaveEvent(QEvent* event) {
  setCursor(Qt::ArrowCursor);
  QWidget::leaveEvent(event);
}

bool AnnotationCanvas::eventFilter(QObject* watched, QEvent* event) {
  // The corners of the open text box belong to the canvas, so a drag there resizes the box.
  if (m_textEditor && (watched == m_textEditor->viewport() || watched == m_textEditor.data())) {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF v = widget->mapTo(this, mouse->position());
        if (mouse->button() == Qt::LeftButton && textEditorResizeHandle(v)) {
          pointerDown(v, mouse->modifiers(), 1);
          return true;
        }
        break;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF v = widget->mapTo(this, mouse->position());
        if (m_isResizingTextEditor) {
          pointerDragged(v, mouse->modifiers());
          return true;
        }
        if (const auto handle = textEditorResizeHandle(v))
          widget->setCursor(cursorShape(*handle));
        else
          widget->setCursor(Qt::IBeamCursor);
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_isResizingTextEditor) {
          pointerUp(widget->mapTo(this, mouse->position()), mouse->modifiers());
          return true;
        }
        break;
      }
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AnnotationCanvas::clearDragState() {
  m_isDragging = false;
  m_dragStart.reset();
  m_dragCurrent.reset();
  m_dragObjectID.reset();
  m_activeResizeHandle.reset();
  m_resizeOrigin.reset();
}

// Callbacks run from copies: the host may assign new ones while they run.
void AnnotationCanvas::notifyDocumentChanged() {
  if (auto callback = onDocumentChanged) callback();
}

void AnnotationCanvas::pointerDown(QPointF v, Qt::KeyboardModifiers modifiers, int clickCount) {
  if (m_textEditor) {
    if (const auto corner = textEditorResizeHandle(v)) {
      m_isResizingTextEditor = true;
      m_isDragging = true;
      m_textEditorResizeHandle = corner;
      m_textEditorResizeStart = v / m_zoomScale;
      m_textEditorOriginalBounds = QRectF(m_textEditor->imageOrigin(), m_textEditor->boxSize());
      setCursor(cursorShape(*corner));
      update();
      return;
    }
    if (m_textEditor->geometry().contains(v.toPoint())) {
      m_textEditor->setFocus(Qt::MouseFocusReason);
      return;
    }
    commitTextEditing();
  }
  setFocus(Qt::MouseFocusReason);
  if (!m_document) return;
  const QPointF p = v / m_zoomScale;
  m_dragStart = p;
  m_dragCurrent = p;
  m_squareLock = modifiers & Qt::ShiftModifier;
  m_isDragging = true;
  m_activeResizeHandle.reset();
  m_resizeOrigin.reset();

  const AnnotationObjectPtr selected = m_document->selectedObject();
  if (selected) {
    if (const auto handle = selectedObjectHandle(p)) {
      m_activeResizeHandle = handle;
      m_resizeOrigin = Geo::resizeOrigin(*selected);
      m_dragObjectID = selected->id();
      m_document->pushUndo();
      setCursor(cursorShape(*handle));
      update();
      return;
    }
    if (auto* counter = dynamic_cast<CounterObject*>(selected.get())) {
      if (const auto control = Geo::counterControl(p, *counter, m_zoomScale)) {
        m_isDragging = false;
        m_dragStart.reset();
        m_dragCurrent.reset();
        if (*control == CounterControl::increment) {
          m_document->pushUndo();
          counter->number += 1;
        } else if (*control == CounterControl::decrement) {
          if (counter->number < 2) {
            update();
            return;
          }
          m_document->pushUndo();
          counter->number -= 1;
        } else {
          m_document->remove(counter->id());
        }
        update();
        notifyDocumentChanged();
        return;
      }
    }
  }

  switch (m_currentTool) {
    case AnnotationTool::select: {
      const AnnotationObjectPtr hit = m_document->objectAt(p, 8);
      if (clickCount == 2) {
        if (auto text = std::dynamic_pointer_cast<TextObject>(hit)) {
          m_isDragging = false;
          beginTextEditing(text, text->origin);
          return;
        }
      }
      if (hit) {
        m_document->select(hit->id());
        m_dragObjectID = hit->id();
        m_document->pushUndo();
        setCursor(Qt::ClosedHandCursor);
      } else {
        m_document->clearSelection();
        m_dragObjectID.reset();
      }
      break;
    }
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter: {
      m_highlighterSnapRect.reset();
      QPointF first = p;
      if (m_currentTool == AnnotationTool::highlighter) {
        for (const QRectF& region : m_textRegions) {
          const qreal grow = 0.3 * region.height();
          if (region.adjusted(0, -grow, 0, grow).contains(p)) {
            m_highlighterSnapRect = region;
            first = {p.x(), region.center().y()};
            break;
          }
        }
      }
      m_activeFreehand = std::make_shared<FreehandObject>(QList<QPointF>{first}, m_currentStyle);
      break;
    }
    default: break;
  }
  update();
}

void AnnotationCanvas::resizeTextEditor(QPointF p) {
  const QPointF d = p - *m_textEditorResizeStart;
  const auto box = Geo::textBoxRule(*m_textEditorResizeHandle, *m_textEditorOriginalBounds, d, m_textEditor->fontSize());
  m_textEditor->setManuallySizedWidth(true);
  m_textEditor->setImageOrigin(box.origin);
  m_textEditor->setBoxSize(box.size);
  update();
}

void AnnotationCanvas::pointerDragged(QPointF v, Qt::KeyboardModifiers modifiers) {
  const QPointF p = v / m_zoomScale;
  m_dragCurrent = p;
  m_squareLock = modifiers & Qt::ShiftModifier;
  if (m_isResizingTextEditor) {
    if (m_textEditor && m_textEditorResizeHandle && Geo::isCorner(*m_textEditorResizeHandle) &&
        m_textEditorResizeStart && m_textEditorOriginalBounds)
      resizeTextEditor(p);
    return;
  }
  if (!m_document) return;
  if (m_activeResizeHandle && m_dragObjectID && m_resizeOrigin && m_dragStart) {
    for (const auto& object : m_document->objects()) {
      if (object->id() == *m_dragObjectID) {
        Geo::resizeObject(*object, *m_activeResizeHandle, *m_resizeOrigin, *m_dragStart, p);
        break;
      }
    }
    update();
    return;
  }
  switch (m_currentTool) {
    case AnnotationTool::select:
      if (m_dragObjectID && m_dragStart) {
        const QPointF delta = p - *m_dragStart;
        m_document->translateObject(*m_dragObjectID, delta.x(), delta.y());
        m_dragStart = p;
      }
      break;
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter:
      if (m_activeFreehand)
        m_activeFreehand->append(m_highlighterSnapRect ? QPointF(p.x(), m_highlighterSnapRect->center().y()) : p);
      break;
    default: break;
  }
  update();
}

void AnnotationCanvas::pointerUp(QPointF v, Qt::KeyboardModifiers modifiers) {
  if (m_isResizingTextEditor) {
    m_isResizingTextEditor = false;
    m_isDragging = false;
    m_textEditorResizeHandle.reset();
    m_textEditorResizeStart.reset();
    m_textEditorOriginalBounds.reset();
    if (m_textEditor) m_textEditor->setFocus(Qt::MouseFocusReason);
    update();
    return;
  }
  if (!m_document || !m_dragStart) {
    m_isDragging = false;
    return;
  }
  const QPointF p = v / m_zoomScale;
  m_squareLock = modifiers & Qt::ShiftModifier;
  const QPointF s = *m_dragStart;
  const QPointF e = constrainedEnd(s, p);
  const bool handleDragged = m_activeResizeHandle.has_value();
  if (!handleDragged) {
    const qreal w = m_currentStyle.lineWidth;
    const QRectF r = spanned(s, e);
    const qreal length = QLineF(s, e).length();
    AnnotationObjectPtr created;
    switch (m_currentTool) {
      case AnnotationTool::select:
        m_dragObjectID.reset();
        m_activeResizeHandle.reset();
        m_resizeOrigin.reset();
        break;
      case AnnotationTool::arrow:
        if (length > 5 / m_zoomScale) created = std::make_shared<ArrowObject>(s, e, m_currentStyle);
        break;
      case AnnotationTool::line:
        if (length > 5 / m_zoomScale) created = std::make_shared<LineObject>(s, e, m_currentStyle);
        break;
      case AnnotationTool::rectangle:
        if (r.width() > 3 / m_zoomScale && r.height() > 3 / m_zoomScale)
          created = std::make_shared<RectangleObject>(r, m_currentStyle);
        break;
      case AnnotationTool::ellipse:
        if (r.width() > 3 / m_zoomScale && r.height() > 3 / m_zoomScale)
          created = std::make_shared<EllipseObject>(r, m_currentStyle);
        break;
      case AnnotationTool::text:
        beginTextEditing(nullptr, e);
        m_isDragging = false;
        m_dragStart.reset();
        m_dragCurrent.reset();
        return;
      case AnnotationTool::pixelate:
        if (r.width() > 5 / m_zoomScale && r.height() > 5 / m_zoomScale) {
          auto pixelate = std::make_shared<PixelateObject>(r, w, m_redactionMode);
          pixelate->setStyle(m_currentStyle);
          created = pixelate;
        }
        break;
      case AnnotationTool::counter: {
        const std::optional<QPointF> tip = length >= w + 6 ? std::optional<QPointF>(e) : std::nullopt;
        created = std::make_shared<CounterObject>(s, tip, Geo::nextCounterNumber(m_document->objects()), w, m_currentStyle);
        break;
      }
      case AnnotationTool::freehand:
      case AnnotationTool::highlighter:
        if (m_activeFreehand && m_activeFreehand->points().size() > 1) created = m_activeFreehand;
        m_activeFreehand.reset();
        m_highlighterSnapRect.reset();
        break;
    }
    if (created) m_document->add(created);
  } else {
    m_dragObjectID.reset();
    m_activeResizeHandle.reset();
    m_resizeOrigin.reset();
  }
  m_isDragging = false;
  m_dragStart.reset();
  m_dragCurrent.reset();
  update();
  notifyDocumentChanged();
  if (!handleDragged && m_currentTool != AnnotationTool::select)
    if (auto callback = onObjectCreated) callback();
}

void AnnotationCanvas::pointerHover(QPointF v) {
  if (!rect().contains(v.toPoint())) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  if (const auto corner = textEditorResizeHandle(v)) {
    setCursor(cursorShape(*corner));
    return;
  }
  if (!m_document) return;
  const QPointF p = v / m_zoomScale;
  if (const auto handle = selectedObjectHandle(p)) {
    setCursor(cursorShape(*handle));
    return;
  }
  if (m_currentTool != AnnotationTool::select)
    setCursor(Qt::CrossCursor);
  else
    setCursor(m_document->objectAt(p, 8) ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// ---- Text ------------------------------------------------------------------------------------

void AnnotationCanvas::beginTextEditing(const std::shared_ptr<TextObject>& existing, QPointF imagePoint) {
  if (m_textEditor) commitTextEditing();
  auto* editor = new AnnotationTextEditor(this);
  editor->setEditorDelegate(this);
  if (editor->zoomScale() != m_zoomScale) {
    editor->setZoomScale(m_zoomScale);
    editor->applyTextAttributes();
    editor->updateFrame();
  }
  editor->setImageOrigin(imagePoint);
  m_textEditor = editor;
  editor->installEventFilter(this);
  editor->viewport()->installEventFilter(this);
  if (existing) {
    editor->setFontSize(existing->fontSize);
    editor->setFontName(existing->fontName);
    editor->setTextColor(styleTextColor(existing->style()));
    editor->setBoxSize(existing->boxSize.value_or(existing->bounds().size()));
    editor->setFillColor(optionalColor(existing->fillColor, 0.5));
    editor->setBoxOutlineColor(optionalColor(existing->outlineColor));
    editor->setGlyphStrokeColor(optionalColor(existing->glyphStrokeColor));
    editor->applyTextAttributes();
    editor->beginEditing(existing->text);
  } else {
    editor->setFontSize(m_currentTextFontSize);
    editor->setTextColor(styleTextColor(m_currentStyle));
    editor->setFillColor(optionalColor(m_currentTextFillColor, 0.5));
    editor->setBoxOutlineColor(optionalColor(m_currentTextOutlineColor));
    editor->setGlyphStrokeColor(optionalColor(m_currentTextGlyphStrokeColor));
    editor->applyTextAttributes();
    editor->beginEditing(QString());
  }
  m_editingOriginalObject = existing;
  editor->move((editor->imageOrigin() * z()).toPoint());
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
  update();
  if (auto callback = onTextEditingStarted)
    callback(editor->fontSize(), editor->fillColor().has_value(), editor->boxOutlineColor().has_value(),
             editor->glyphStrokeColor().has_value());
}

void AnnotationCanvas::commitTextEditing() {
  if (!m_textEditor || !m_document) return;
  AnnotationTextEditor* editor = m_textEditor;
  const QString text = editor->toPlainText().trimmed();
  const QPointF origin = editor->imageOrigin();
  const QSizeF boxSize = editor->boxSize();
  const qreal fontSize = editor->fontSize();
  const auto fill = annotationColor(editor->fillColor());
  const auto outline = annotationColor(editor->boxOutlineColor());
  const auto glyph = annotationColor(editor->glyphStrokeColor());
  if (const auto original = m_editingOriginalObject) {
    if (text.isEmpty()) {
      m_document->remove(original->id());
    } else if (!(text == original->text && fontSize == original->fontSize && original->boxSize &&
                 *original->boxSize == boxSize && fill == original->fillColor && outline == original->outlineColor &&
                 glyph == original->glyphStrokeColor)) {
      m_document->pushUndo();
      original->text = text;
      original->origin = origin;
      original->boxSize = boxSize;
      original->fontSize = fontSize;
      original->fillColor = fill;
      original->outlineColor = outline;
      original->glyphStrokeColor = glyph;
    }
  } else if (!text.isEmpty()) {
    m_document->add(std::make_shared<TextObject>(text, origin, boxSize, fontSize, MarkupTextLayout::systemFontFamily(),
                                                 fill, outline, glyph, m_currentStyle));
  }
  m_textEditor = nullptr;
  m_editingOriginalObject.reset();
  editor->removeEventFilter(this);
  editor->viewport()->removeEventFilter(this);
  editor->hide();
  editor->deleteLater();
  update();
  setFocus(Qt::OtherFocusReason);
  notifyDocumentChanged();
  if (auto callback = onTextEditingEnded) callback();
  if (m_currentTool == AnnotationTool::text)
    if (auto callback = onObjectCreated) callback();
}

// ---- Keys ------------------------------------------------------------------------------------

bool AnnotationCanvas::handleCommandShortcut(QKeyEvent* event) {
  const Qt::KeyboardModifiers held =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::ControlModifier || m_textEditor || !m_document) return false;
  const qreal o = m_zoomScale > 0 ? 12 / m_zoomScale : 12;
  switch (event->key()) {
    case Qt::Key_C:
      return m_clipboard->copy(*m_document);
    case Qt::Key_V:
      if (m_clipboard->paste(*m_document, o, o)) {
        update();
        notifyDocumentChanged();
      }
      return true;
    case Qt::Key_D:
      if (m_document->duplicateSelected(o, o)) {
        update();
        notifyDocumentChanged();
      }
      return true;
    default: return false;
  }
}

void AnnotationCanvas::keyPressEvent(QKeyEvent* event) {
  if (handleCommandShortcut(event)) return;
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    if (m_document && m_document->selectedObjectID()) m_document->remove(*m_document->selectedObjectID());
    update();
    notifyDocumentChanged();
    return;
  }
  if (event->key() == Qt::Key_Shift) setSquareLock(true);
  event->ignore();
}

void AnnotationCanvas::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) setSquareLock(false);
  event->ignore();
}

void AnnotationCanvas::setSquareLock(bool locked) {
  if (locked == m_squareLock) return;
  m_squareLock = locked;
  if (m_isDragging && isPreviewTool(m_currentTool) && m_currentTool != AnnotationTool::counter) update();
}

// ---- Pinch and wheel -------------------------------------------------------------------------

void AnnotationCanvas::wheelEvent(QWheelEvent* event) {
  if (!onScroll) {
    event->ignore();  // the zoom container takes it
    return;
  }
  CanvasScrollEvent scroll;
  const QPointF delta = event->hasPixelDelta() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 8;
  scroll.deltaX = delta.x();
  scroll.deltaY = delta.y();
  scroll.locationInView = event->position();
  scroll.commandHeld = event->modifiers() & Qt::ControlModifier;
  scroll.isMomentum = event->phase() == Qt::ScrollMomentum;
  scroll.hasPreciseDeltas = event->hasPixelDelta();
  if (auto callback = onScroll) callback(scroll);
  event->accept();
}

bool AnnotationCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture && onMagnify) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      if (auto callback = onMagnify) callback(gesture->value(), gesture->position());
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // Ctrl+C, Ctrl+V, Ctrl+D and Delete belong to the canvas while it has focus.
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool command = held == Qt::ControlModifier && !m_textEditor && m_document &&
                         (key->key() == Qt::Key_V || key->key() == Qt::Key_D ||
                          (key->key() == Qt::Key_C && m_document->selectedObjectID()));
    if (command) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}
