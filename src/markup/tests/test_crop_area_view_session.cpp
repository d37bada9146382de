// The crop area driven by a real pointer and keyboard through the X server (xdotool).
#include "platform/testing/test_registry.h"

#include "markup/views/crop_area_view.h"
#include "platform/testing/test_environment.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr QPoint kOrigin(200, 40);

void pointer(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

QString at(double v, int origin) { return QString::number(int(v) + origin); }

struct SessionCropArea {
  CropAreaView area;
  QSignalSpy changed{&area, &CropAreaView::cropRectChanged};
  QSignalSpy ended{&area, &CropAreaView::dragEnded};

  SessionCropArea(QRectF crop, bool snap, std::optional<double> ratio) {
    area.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    area.setImageSize({1000, 1000});
    area.setZoomScale(1);
    area.setCropRect(crop);
    area.setSnapEnabled(snap);
    area.setAspectRatio(ratio);
    area.setGeometry(QRect(kOrigin, QSize(1000, 1000)));
    area.show();
  }
  // Presses at `from`, moves in two steps to `to` (Ctrl held for the last step when asked), releases.
  void drag(QPointF from, QPointF to, bool ctrlOnLastStep = false) {
    pointer({"mousemove", at(from.x(), kOrigin.x()), at(from.y(), kOrigin.y()), "mousedown", "1"});
    QTest::qWait(50);
    pointer({"mousemove", at((from.x() + to.x()) / 2, kOrigin.x()), at((from.y() + to.y()) / 2, kOrigin.y())});
    QTest::qWait(50);
    if (ctrlOnLastStep) pointer({"keydown", "ctrl"});
    pointer({"mousemove", at(to.x(), kOrigin.x()), at(to.y(), kOrigin.y())});
    QTest::qWait(50);
    pointer({"mouseup", "1"});
    if (ctrlOnLastStep) pointer({"keyup", "ctrl"});
    QTest::qWait(100);
  }
};

}  // namespace

class CropAreaViewSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void ratioDragReportsTheStartRectangleATurnLater() {
    SessionCropArea s({100, 100, 160, 90}, false, 16.0 / 9.0);
    QVERIFY(QTest::qWaitForWindowExposed(&s.area));
    s.drag({260, 145}, {420, 145});
    QTRY_COMPARE_WITH_TIMEOUT(s.ended.size(), 1, 5000);
    QCOMPARE(s.area.cropRect(), QRectF(100, 55, 320, 180));
    QCOMPARE(s.ended.first().first().toRectF(), QRectF(100, 100, 160, 90));
    QCOMPARE(s.changed.last().first().toRectF(), QRectF(100, 55, 320, 180));
  }

  void ctrlHeldSkipsSnappingAndAPressOutsideReportsNothing() {
    SessionCropArea s({100, 100, 200, 100}, true, std::nullopt);
    QVERIFY(QTest::qWaitForWindowExposed(&s.area));
    s.drag({300, 150}, {996, 150}, true);
    QTRY_COMPARE_WITH_TIMEOUT(s.ended.size(), 1, 5000);
    QCOMPARE(s.area.cropRect().right(), 996.0);
    s.drag({996, 150}, {500, 150});
    s.drag({500, 150}, {997, 150});
    QTRY_COMPARE_WITH_TIMEOUT(s.area.cropRect().right(), 1000.0, 5000);

    const int endedBefore = int(s.ended.size());
    const QRectF before = s.area.cropRect();
    s.drag({50, 800}, {80, 900});
    QTest::qWait(100);
    QCOMPARE(s.area.cropRect(), before);
    QCOMPARE(int(s.ended.size()), endedBefore);
  }
};

QUILLORA_TEST_MAIN(CropAreaViewSessionTest)
#include "test_crop_area_view_session.moc"
