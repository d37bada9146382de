#pragma once

#include "markup/annotation_object.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The model of one image being edited: its size, the objects in drawing order (first at the
// bottom), the selection, the pending crop and an unlimited undo and redo history. Main thread
// only.
//
// Undo entries are whole snapshots of duplicated objects, taken before a change: the canvas
// edits objects in place after calling pushUndo, so an entry cannot wait for the change to end.
// Because snapshots hold duplicates, an undo or redo brings back new objects with new ids; any
// reference or id kept from before the step no longer matches.
class AnnotationDocument : public QObject {
  Q_OBJECT

 public:
  struct Snapshot {
    QList<AnnotationObjectPtr> objects;  // duplicates, never shared with the document
    std::optional<QRectF> cropRect;
    QSizeF imageSize;
    // The picture the size belongs to (implicitly shared, never copied); null when the document
    // was never given one.
    QImage sourceImage;
  };

  explicit AnnotationDocument(const QSizeF& imageSize, QObject* parent = nullptr);

  QSizeF imageSize() const { return m_imageSize; }
  const QList<AnnotationObjectPtr>& objects() const { return m_objects; }
  std::optional<ObjectID> selectedObjectID() const { return m_selectedObjectID; }
  std::optional<QRectF> cropRect() const { return m_cropRect; }
  const QList<Snapshot>& undoStack() const { return m_undoStack; }
  const QList<Snapshot>& redoStack() const { return m_redoStack; }

  AnnotationObjectPtr selectedObject() const;
  // Records an entry, puts the object on top and selects it.
  void add(const AnnotationObjectPtr& object);
  // Records an entry (also when no object has the id) and removes every object with the id.
  void remove(const ObjectID& id);
  void removeSelected();
  void select(const std::optional<ObjectID>& id);
  void clearSelection() { select(std::nullopt); }
  // The topmost object the point hits.
  AnnotationObjectPtr objectAt(QPointF point, qreal tolerance) const;
  void translateObject(const ObjectID& id, qreal dx, qreal dy);
  // A copy of the selection, moved by (dx, dy), added on top. False without a selection.
  bool duplicateSelected(qreal dx, qreal dy);
  void setCropRect(const std::optional<QRectF>& rect);
  // A new source image (rotated or flipped): records an entry and drops the crop.
  void resetImageSize(qreal width, qreal height);
  // The picture being edited, kept with every undo entry so that undo and redo bring back the
  // picture, its size and its crop together.
  const QImage& sourceImage() const { return m_sourceImage; }
  // The first picture: no entry.
  void setSourceImage(const QImage& image);
  // A turned or mirrored picture: records an entry, takes the picture's size and drops the crop.
  void replaceSourceImage(const QImage& image);
  // The source was cropped for good: no entry; objects follow the offset.
  void rebaseOnCrop(const QSizeF& newSize, qreal dx, qreal dy);

  void pushUndo();
  void undo();
  void redo();
  bool canUndo() const { return !m_undoStack.isEmpty(); }
  bool canRedo() const { return !m_redoStack.isEmpty(); }
  bool hasEdits() const;
  Snapshot captureSnapshot() const;
  // Takes the snapshot's objects over as they are and clears the selection.
  void restore(const Snapshot& snapshot);

 signals:
  // objects, undoStack and redoStack are announced on every write; the others only on a change.
  void imageSizeChanged();
  void sourceImageChanged();
  void objectsChanged();
  void selectedObjectIDChanged();
  void cropRectChanged();
  void undoStackChanged();
  void redoStackChanged();

 private:
  void setImageSize(const QSizeF& size);
  void setCropRectValue(const std::optional<QRectF>& rect);
  void setObjects(const QList<AnnotationObjectPtr>& objects);
  void step(QList<Snapshot>& from, QList<Snapshot>& to, void (AnnotationDocument::*fromChanged)(),
            void (AnnotationDocument::*toChanged)());

  QSizeF m_imageSize;
  QImage m_sourceImage;
  QList<AnnotationObjectPtr> m_objects;
  std::optional<ObjectID> m_selectedObjectID;
  std::optional<QRectF> m_cropRect;
  QList<Snapshot> m_undoStack;
  QList<Snapshot> m_redoStack;
};
