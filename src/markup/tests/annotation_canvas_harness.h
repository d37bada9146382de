#pragma once

#include "markup/annotation_clipboard.h"
#include "markup/annotation_document.h"
#include "markup/views/annotation_canvas.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

// A canvas on a blank document of its own, with its own clipboard and counters of its reports.
struct AnnotationCanvasHarness {
  AnnotationClipboard clipboard;
  AnnotationDocument document;
  AnnotationCanvas canvas;
  int documentChanged = 0;
  int objectCreated = 0;
  int editingStarted = 0;
  int editingEnded = 0;

  explicit AnnotationCanvasHarness(QSize size = {400, 300}, qreal zoom = 1) : document(QSizeF(size) / zoom) {
    canvas.setAnnotationClipboard(&clipboard);
    canvas.setDocument(&document);
    canvas.setZoomScale(zoom);
    canvas.resize(size);
    canvas.onDocumentChanged = [this] { ++documentChanged; };
    canvas.onObjectCreated = [this] { ++objectCreated; };
    canvas.onTextEditingStarted = [this](qreal, bool, bool, bool) { ++editingStarted; };
    canvas.onTextEditingEnded = [this] { ++editingEnded; };
  }

  void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, buttons, mods);
    QCoreApplication::sendEvent(&canvas, &event);
  }
  // View points.
  void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(QEvent::MouseButtonPress, from, mods);
    mouse(QEvent::MouseMove, (from + to) / 2, mods);
    mouse(QEvent::MouseMove, to, mods);
    mouse(QEvent::MouseButtonRelease, to, mods);
  }
  void click(QPointF at) {
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
  }
  // Returns whether the canvas took the key.
  bool key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QObject* target = nullptr) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    event.setAccepted(true);
    QCoreApplication::sendEvent(target ? target : &canvas, &event);
    return event.isAccepted();
  }
  template <typename T>
  std::shared_ptr<T> object(qsizetype index) const {
    return std::dynamic_pointer_cast<T>(document.objects().value(index));
  }
};
