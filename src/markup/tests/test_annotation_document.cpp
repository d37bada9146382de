#include "platform/testing/test_registry.h"
#include "markup/annotation_clipboard.h"
#include "markup/annotation_document.h"
#include "markup/annotation_drag_constraint.h"
#include "markup/annotation_escape_policy.h"
#include "markup/rectangle_object.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

std::shared_ptr<RectangleObject> box(qreal x, qreal y, qreal size = 20) {
  MarkupStrokeStyle style;
  style.filled = true;
  return std::make_shared<RectangleObject>(QRectF(x, y, size, size), style);
}

}  // namespace

class AnnotationDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void addUndoRedoGivesNewIdentities() {
    AnnotationDocument document(QSizeF(400, 300));
    QSignalSpy objectsChanged(&document, &AnnotationDocument::objectsChanged);
    const auto a = box(10, 10);
    document.add(a);
    QVERIFY(document.selectedObjectID() == a->id());
    QVERIFY(document.canUndo());
    QCOMPARE(objectsChanged.count(), 1);

    document.undo();
    QVERIFY(document.objects().isEmpty());
    QVERIFY(!document.selectedObjectID());
    QVERIFY(document.canRedo());
    QVERIFY(!document.canUndo());

    document.redo();
    QCOMPARE(document.objects().size(), 1);
    QVERIFY(document.objects().front()->id() != a->id());
    QCOMPARE(document.objects().front()->bounds(), a->bounds());
    QVERIFY(document.canUndo());
    QVERIFY(!document.canRedo());
  }

  void stacksMoveOneEntryPerStep() {
    AnnotationDocument document(QSizeF(400, 300));
    document.add(box(0, 0));
    document.add(box(50, 0));
    document.undo();
    QCOMPARE(document.undoStack().size(), 1);
    QCOMPARE(document.redoStack().size(), 1);
    document.redo();
    QCOMPARE(document.undoStack().size(), 2);
    QCOMPARE(document.redoStack().size(), 0);
    document.undo();
    document.pushUndo();  // a new edit drops what could be redone
    QCOMPARE(document.redoStack().size(), 0);

    // Nothing to undo: nothing changes, the selection neither.
    AnnotationDocument fresh(QSizeF(10, 10));
    fresh.add(box(0, 0));
    fresh.undo();
    fresh.select(ObjectID());
    const auto selection = fresh.selectedObjectID();
    QSignalSpy selectionChanged(&fresh, &AnnotationDocument::selectedObjectIDChanged);
    fresh.undo();
    QVERIFY(fresh.selectedObjectID() == selection);
    QCOMPARE(selectionChanged.count(), 0);
  }

  void snapshotsNeverShareObjects() {
    AnnotationDocument document(QSizeF(400, 300));
    const auto a = box(10, 10);
    document.add(a);
    document.pushUndo();
    a->translate(100, 0);  // an in-place edit after its entry
    document.undo();
    QCOMPARE(document.objects().front()->bounds(), QRectF(10, 10, 20, 20));
    for (const auto& snapshot : document.redoStack())
      for (const auto& object : snapshot.objects) QVERIFY(object != document.objects().front());
  }

  void removeAndSelection() {
    AnnotationDocument document(QSizeF(400, 300));
    const auto a = box(0, 0), b = box(40, 0);
    document.add(a);
    document.add(b);
    const qsizetype entries = document.undoStack().size();
    document.remove(ObjectID());  // no such object: still an entry, objects unchanged
    QCOMPARE(document.undoStack().size(), entries + 1);
    QVERIFY(document.objects() == (QList<AnnotationObjectPtr>{a, b}));

    document.remove(a->id());  // not the selected one
    QVERIFY(document.selectedObjectID() == b->id());
    document.removeSelected();
    QVERIFY(!document.selectedObjectID());
    QVERIFY(document.objects().isEmpty());
    QVERIFY(document.hasEdits());  // everything removed, but there is history
    QVERIFY(!AnnotationDocument(QSizeF(1, 1)).hasEdits());
  }

  void topmostObjectIsFound() {
    AnnotationDocument document(QSizeF(400, 300));
    const auto lower = box(0, 0, 50), upper = box(25, 25, 50);
    document.add(lower);
    document.add(upper);
    QVERIFY(document.objectAt(QPointF(30, 30), 0) == upper);
    QVERIFY(document.objectAt(QPointF(5, 5), 0) == lower);
    QVERIFY(!document.objectAt(QPointF(200, 200), 0));
    document.translateObject(lower->id(), 100, 100);
    QVERIFY(document.objectAt(QPointF(105, 105), 0) == lower);
    QCOMPARE(document.undoStack().size(), 2);
  }

  void duplicateCopyAndPaste() {
    AnnotationDocument document(QSizeF(400, 300));
    AnnotationClipboard clipboard;
    QVERIFY(!clipboard.paste(document, 12, 12));
    QVERIFY(document.undoStack().isEmpty());
    QVERIFY(!clipboard.copy(document));
    QVERIFY(!document.duplicateSelected(12, 12));

    const auto a = box(10, 10);
    document.add(a);
    QVERIFY(document.duplicateSelected(12, 12));
    QCOMPARE(document.objects().size(), 2);
    QCOMPARE(document.objects().back()->bounds(), QRectF(22, 22, 20, 20));
    QVERIFY(document.selectedObjectID() == document.objects().back()->id());
    QCOMPARE(document.undoStack().size(), 2);

    document.select(a->id());
    QVERIFY(clipboard.copy(document));
    AnnotationDocument other(QSizeF(400, 300));
    for (int i = 0; i < 3; ++i) QVERIFY(clipboard.paste(other, 12, 12));
    QCOMPARE(other.objects().size(), 3);
    QSet<QUuid> ids;
    for (const auto& object : other.objects()) {
      ids << object->id().value();
      QCOMPARE(object->bounds(), QRectF(22, 22, 20, 20));
      QVERIFY(object != clipboard.copiedObject());
    }
    QCOMPARE(ids.size(), 3);
    QCOMPARE(other.undoStack().size(), 3);
    // The clipboard kept its own copy: moving the original later changes nothing pasted.
    a->translate(100, 100);
    QVERIFY(clipboard.paste(other, 0, 0));
    QCOMPARE(other.objects().back()->bounds(), QRectF(10, 10, 20, 20));
    QCOMPARE(&AnnotationClipboard::shared(), &AnnotationClipboard::shared());
  }

  void cropAndImageSizeAnnouncements() {
    AnnotationDocument document(QSizeF(400, 300));
    QSignalSpy cropChanged(&document, &AnnotationDocument::cropRectChanged);
    QSignalSpy sizeChanged(&document, &AnnotationDocument::imageSizeChanged);
    document.setCropRect(QRectF(10, 10, 100, 100));
    document.setCropRect(QRectF(10, 10, 100, 100));  // same value: an entry, no announcement
    QCOMPARE(cropChanged.count(), 1);
    QCOMPARE(document.undoStack().size(), 2);
    QVERIFY(document.hasEdits());

    document.resetImageSize(300, 400);
    QCOMPARE(document.imageSize(), QSizeF(300, 400));
    QVERIFY(!document.cropRect());
    QCOMPARE(sizeChanged.count(), 1);
    document.undo();
    QCOMPARE(document.imageSize(), QSizeF(400, 300));
    QVERIFY(document.cropRect() == QRectF(10, 10, 100, 100));

    const auto a = box(50, 50);
    document.add(a);
    const qsizetype entries = document.undoStack().size();
    document.rebaseOnCrop(QSizeF(100, 100), -10, -10);
    QCOMPARE(document.undoStack().size(), entries);
    QCOMPARE(a->bounds(), QRectF(40, 40, 20, 20));
    QVERIFY(!document.cropRect());
  }

  void dragConstraints() {
    using namespace AnnotationDragConstraint;
    QCOMPARE(kind(AnnotationTool::rectangle), AnnotationDragConstraintKind::square);
    QCOMPARE(kind(AnnotationTool::pixelate), AnnotationDragConstraintKind::square);
    QCOMPARE(kind(AnnotationTool::arrow), AnnotationDragConstraintKind::angle);
    QCOMPARE(kind(AnnotationTool::counter), AnnotationDragConstraintKind::none);
    QCOMPARE(squareConstrained(QPointF(10, 10), QPointF(4, 30)), QPointF(-10, 30));
    QCOMPARE(squareConstrained(QPointF(10, 10), QPointF(10, 10)), QPointF(10, 10));
    QCOMPARE(squareConstrained(QPointF(0, 0), QPointF(0, -7)), QPointF(7, -7));  // 0 counts as positive
    QCOMPARE(angleConstrained(QPointF(0, 0), QPointF(10, 4)), QPointF(std::sqrt(116.0), 0));
    const QPointF diagonal = angleConstrained(QPointF(0, 0), QPointF(10, 9));
    QVERIFY(qAbs(diagonal.x() - diagonal.y()) < 1e-9);
    QVERIFY(qAbs(std::hypot(diagonal.x(), diagonal.y()) - std::hypot(10.0, 9.0)) < 1e-9);
    QCOMPARE(angleConstrained(QPointF(0, 0), QPointF(0, 0)), QPointF(0, 0));
    QCOMPARE(constrainedPoint(AnnotationTool::freehand, QPointF(0, 0), QPointF(10, 4)), QPointF(10, 4));
    QCOMPARE(constrainedPoint(AnnotationTool::ellipse, QPointF(10, 10), QPointF(4, 30)), QPointF(-10, 30));
  }

  void escapePolicyFirstMatchWins() {
    using AnnotationEscapePolicy::action;
    QCOMPARE(action(true, true, true, true), AnnotationEscapeAction::commitTextEditing);
    QCOMPARE(action(false, true, true, true), AnnotationEscapeAction::exitCropMode);
    QCOMPARE(action(false, false, true, true), AnnotationEscapeAction::switchToSelectTool);
    QCOMPARE(action(false, false, false, true), AnnotationEscapeAction::clearSelection);
    QCOMPARE(action(false, false, false, false), AnnotationEscapeAction::none);
  }
};

QUILLORA_TEST_MAIN(AnnotationDocumentTest)
#include "test_annotation_document.moc"
