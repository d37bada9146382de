#include "markup/annotation_document.h"

AnnotationDocument::AnnotationDocument(const QSizeF& imageSize, QObject* parent) : QObject(parent), m_imageSize(imageSize) {}

AnnotationObjectPtr AnnotationDocument::selectedObject() const {
  if (!m_selectedObjectID) return nullptr;
  for (const AnnotationObjectPtr& object : m_objects) {
    if (object->id() == *m_selectedObjectID) return object;
  }
  return nullptr;
}

void AnnotationDocument::add(const AnnotationObjectPtr& object) {
  if (!object) return;
  pushUndo();
  QList<AnnotationObjectPtr> objects = m_objects;
  objects.append(object);
  setObjects(objects);
  select(object->id());
}

void AnnotationDocument::remove(const ObjectID& id) {
  pushUndo();
  QList<AnnotationObjectPtr> objects = m_objects;
  objects.removeIf([&](const AnnotationObjectPtr& object) { return object->id() == id; });
  setObjects(objects);
  if (m_selectedObjectID == id) clearSelection();
}

void AnnotationDocument::removeSelected() {
  if (m_selectedObjectID) remove(*m_selectedObjectID);
}

void AnnotationDocument::select(const std::optional<ObjectID>& id) {
  const bool changed = m_selectedObjectID != id;
  m_selectedObjectID = id;
  if (changed) emit selectedObjectIDChanged();
}

AnnotationObjectPtr AnnotationDocument::objectAt(QPointF point, qreal tolerance) const {
  for (auto it = m_objects.crbegin(); it != m_objects.crend(); ++it) {
    if ((*it)->hitTest(point, tolerance)) return *it;
  }
  return nullptr;
}

void AnnotationDocument::translateObject(const ObjectID& id, qreal dx, qreal dy) {
  for (const AnnotationObjectPtr& object : m_objects) {
    if (object->id() == id) {
      object->translate(dx, dy);
      return;
    }
  }
}

bool AnnotationDocument::duplicateSelected(qreal dx, qreal dy) {
  const AnnotationObjectPtr selected = selectedObject();
  if (!selected) return false;
  const AnnotationObjectPtr copy = selected->duplicate();
  copy->translate(dx, dy);
  add(copy);
  return true;
}

void AnnotationDocument::setCropRect(const std::optional<QRectF>& rect) {
  pushUndo();
  setCropRectValue(rect);
}

void AnnotationDocument::resetImageSize(qreal width, qreal height) {
  pushUndo();
  setImageSize(QSizeF(width, height));
  setCropRectValue(std::nullopt);
}

void AnnotationDocument::setSourceImage(const QImage& image) {
  const bool changed = image.cacheKey() != m_sourceImage.cacheKey();
  m_sourceImage = image;
  if (changed) emit sourceImageChanged();
}

void AnnotationDocument::replaceSourceImage(const QImage& image) {
  pushUndo();
  setSourceImage(image);
  setImageSize(QSizeF(image.size()));
  setCropRectValue(std::nullopt);
}

void AnnotationDocument::rebaseOnCrop(const QSizeF& newSize, qreal dx, qreal dy) {
  setImageSize(newSize);
  setCropRectValue(std::nullopt);
  if (dx != 0 || dy != 0) {
    for (const AnnotationObjectPtr& object : m_objects) object->translate(dx, dy);
  }
}

void AnnotationDocument::pushUndo() {
  m_undoStack.append(captureSnapshot());
  emit undoStackChanged();
  m_redoStack.clear();
  emit redoStackChanged();
}

void AnnotationDocument::undo() {
  step(m_undoStack, m_redoStack, &AnnotationDocument::undoStackChanged, &AnnotationDocument::redoStackChanged);
}

void AnnotationDocument::redo() {
  step(m_redoStack, m_undoStack, &AnnotationDocument::redoStackChanged, &AnnotationDocument::undoStackChanged);
}

void AnnotationDocument::step(QList<Snapshot>& from, QList<Snapshot>& to, void (AnnotationDocument::*fromChanged)(),
                              void (AnnotationDocument::*toChanged)()) {
  if (from.isEmpty()) return;
  const Snapshot target = from.takeLast();
  emit(this->*fromChanged)();
  to.append(captureSnapshot());
  emit(this->*toChanged)();
  restore(target);
}

bool AnnotationDocument::hasEdits() const { return !m_objects.isEmpty() || m_cropRect.has_value() || !m_undoStack.isEmpty(); }

AnnotationDocument::Snapshot AnnotationDocument::captureSnapshot() const {
  Snapshot snapshot;
  snapshot.objects.reserve(m_objects.size());
  for (const AnnotationObjectPtr& object : m_objects) snapshot.objects.append(object->duplicate());
  snapshot.cropRect = m_cropRect;
  snapshot.imageSize = m_imageSize;
  snapshot.sourceImage = m_sourceImage;
  return snapshot;
}

void AnnotationDocument::restore(const Snapshot& snapshot) {
  setObjects(snapshot.objects);
  setCropRectValue(snapshot.cropRect);
  setImageSize(snapshot.imageSize);
  setSourceImage(snapshot.sourceImage);
  clearSelection();
}

void AnnotationDocument::setImageSize(const QSizeF& size) {
  const bool changed = m_imageSize != size;
  m_imageSize = size;
  if (changed) emit imageSizeChanged();
}

void AnnotationDocument::setCropRectValue(const std::optional<QRectF>& rect) {
  const bool changed = m_cropRect != rect;
  m_cropRect = rect;
  if (changed) emit cropRectChanged();
}

void AnnotationDocument::setObjects(const QList<AnnotationObjectPtr>& objects) {
  m_objects = objects;
  emit objectsChanged();
}
