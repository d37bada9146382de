#include "platform/testing/test_registry.h"

#include "markup/views/crop_area_view.h"
#include "platform/testing/test_scheduler.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <limits>

namespace {

struct CropAreaHarness {
  TestScheduler scheduler;
  CropAreaView area{scheduler, nullptr};
  QSignalSpy changed{&area, &CropAreaView::cropRectChanged};
  QSignalSpy ended{&area, &CropAreaView::dragEnded};

  explicit CropAreaHarness(QRectF crop, bool snap = false, std::optional<double> ratio = std::nullopt) {
    area.setImageSize({1000, 1000});
    area.setZoomScale(1);
    area.resize(1000, 1000);
    area.setCropRect(crop);
    area.setSnapEnabled(snap);
    area.setAspectRatio(ratio);
  }
  void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, area.mapToGlobal(at), Qt::LeftButton, buttons, mods);
    QCoreApplication::sendEvent(&area, &event);
  }
  void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, from);
    send(QEvent::MouseMove, (from + to) / 2, mods);
    send(QEvent::MouseMove, to, mods);
    send(QEvent::MouseButtonRelease, to);
  }
};

}  // namespace

class CropAreaViewTest : public QObject {
  Q_OBJECT

 private slots:
  void edgeDragWithRatioKeepsTheMiddleAndReportsLater() {
    CropAreaHarness h({100, 100, 160, 90}, false, 16.0 / 9.0);
    h.drag({260, 145}, {420, 145});
    QCOMPARE(h.area.cropRect(), QRectF(100, 55, 320, 180));
    // Reported only on a later turn.
    QCOMPARE(h.changed.size(), 0);
    QCOMPARE(h.ended.size(), 0);
    h.scheduler.runPending();
    QCOMPARE(h.changed.last().first().toRectF(), QRectF(100, 55, 320, 180));
    QCOMPARE(h.ended.size(), 1);
    QCOMPARE(h.ended.first().first().toRectF(), QRectF(100, 100, 160, 90));
    QVERIFY(!h.area.activeHandle());
  }

  void cornerPastTheFarCornerFlipsAndMovesLandFlush() {
    CropAreaHarness flip({100, 100, 100, 100});
    flip.drag({100, 100}, {250, 230});
    QCOMPARE(flip.area.cropRect(), QRectF(200, 200, 50, 30));

    CropAreaHarness move({100, 100, 200, 100});
    move.drag({150, 150}, {1500, 150});
    QCOMPARE(move.area.cropRect(), QRectF(800, 100, 200, 100));

    CropAreaHarness tiny({100, 100, 200, 100});
    tiny.drag({300, 150}, {103, 150});
    QCOMPARE(tiny.area.cropRect(), QRectF(100, 100, 10, 100));
  }

  void ctrlSuspendsSnappingForThatStepOnly() {
    CropAreaHarness h({100, 100, 200, 100}, true);
    h.send(QEvent::MouseButtonPress, {300, 150});
    h.send(QEvent::MouseMove, {996, 150}, Qt::ControlModifier);
    QCOMPARE(h.area.cropRect().right(), 996.0);
    h.send(QEvent::MouseMove, {996, 150});
    QCOMPARE(h.area.cropRect().right(), 1000.0);
    h.send(QEvent::MouseButtonRelease, {996, 150});
  }

  void pressesThatChangeNothingReportNothing() {
    CropAreaHarness h({100, 100, 200, 100});
    h.drag({600, 600}, {700, 700});  // outside the crop and every handle
    h.send(QEvent::MouseButtonPress, {200, 150});
    h.send(QEvent::MouseButtonRelease, {200, 150});
    h.drag({200, 150}, {200, 150});  // a drag back to where it began
    h.scheduler.runPending();
    QCOMPARE(h.area.cropRect(), QRectF(100, 100, 200, 100));
    QCOMPARE(h.ended.size(), 0);
  }

  void brokenInputIsMadeSaneBeforeDrawing() {
    CropAreaHarness h({0, 0, 10, 10});
    h.area.setCropRect({0, 0, std::numeric_limits<double>::infinity(), 5});
    QCOMPARE(h.area.cropRect(), QRectF(0, 0, 1000, 1000));
    h.area.setZoomScale(0);
    QCOMPARE(h.area.zoomScale(), 0.1);
    h.send(QEvent::MouseButtonPress, {50, 50});
    QVERIFY(!h.area.grab().isNull());  // the size label draws with sane numbers
  }
};

QUILLORA_TEST_MAIN(CropAreaViewTest)
#include "test_crop_area_view.moc"
