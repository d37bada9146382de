#include "platform/testing/test_registry.h"
#include "history/recent_capture_screenshot_zoom_state.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

QImage zoomTestImage() {
  QImage image(800, 400, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return image;
}

void sendCtrlWheel(QWidget* target, int notches) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &wheel);
}

}  // namespace

class RecentCaptureScreenshotZoomTest : public QObject {
  Q_OBJECT
 private slots:
  void zoomStepsAreClampedAndLabelled_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("to");
    QTest::newRow("in from 3.5 stops at 4") << 3.5 << "in" << 4.0;
    QTest::newRow("out from 1.1 stops at 1") << 1.1 << "out" << 1.0;
    QTest::newRow("fit from any factor") << 3.0 << "fit" << 1.0;
    QTest::newRow("out from 1.005 is exactly 1") << 1.005 << "out" << 1.0;
  }
  void zoomStepsAreClampedAndLabelled() {
    QFETCH(double, from);
    QFETCH(QString, action);
    QFETCH(double, to);
    RecentCaptureScreenshotZoomState state;
    state.setZoom(from);
    if (action == "in") state.zoomIn();
    else if (action == "out") state.zoomOut();
    else state.zoomToFit();
    QCOMPARE(state.zoomScale(), to);
    QCOMPARE(state.pinchBaseScale(), to);
  }

  void theControlsFollowTheSharedState() {
    RecentCaptureScreenshotZoomState state;
    bool fullscreen = false;
    RecentCaptureScreenshotZoomPreview preview(zoomTestImage(), 300.0, Qt::blue, QUuid::createUuid(), &state,
                                               [&] { fullscreen = true; });
    preview.resize(500, 400);
    preview.show();
    auto* controls = preview.controls();
    QCOMPARE(controls->zoomLabel()->text(), "Fit");
    QVERIFY(!controls->zoomOutButton()->isEnabled());

    controls->zoomInButton()->click();
    controls->zoomInButton()->click();
    QCOMPARE(state.zoomScale(), 1.5625);
    QCOMPARE(controls->zoomLabel()->text(), "156%");
    QVERIFY(preview.isScrollLocked());
    // The image is drawn larger: the fitted size times the factor.
    const QSizeF fitted = RecentCaptureScreenshotZoomViewport::displaySizeFor(QSizeF(800, 400),
                                                                              preview.viewport()->scrollView()->viewport()->size(), 1);
    QCOMPARE(preview.viewport()->displaySize(), fitted * 1.5625);

    controls->fitButton()->click();
    QCOMPARE(controls->zoomLabel()->text(), "Fit");
    QVERIFY(!controls->zoomOutButton()->isEnabled());

    // A pinch that leaves 1.005 still reads "Fit", yet zoom out stays available.
    state.setZoom(1.005);
    QCOMPARE(controls->zoomLabel()->text(), "Fit");
    QVERIFY(controls->zoomOutButton()->isEnabled());

    // Ctrl+wheel zooms and never passes 4; zoom in is then off.
    auto* scroll = preview.viewport()->scrollView();
    for (int i = 0; i < 30; ++i) sendCtrlWheel(scroll->viewport(), 3);
    QCOMPARE(state.zoomScale(), 4.0);
    QVERIFY(!controls->zoomInButton()->isEnabled());
    // A pinch beyond the maximum stays there as well.
    scroll->magnify(Qt::BeginNativeGesture, 0);
    scroll->magnify(Qt::ZoomNativeGesture, 2.0);
    QCOMPARE(state.zoomScale(), 4.0);

    // Two-finger double tap alternates between 1 and 1.25.
    scroll->smartMagnify();
    QCOMPARE(state.zoomScale(), 1.0);
    scroll->smartMagnify();
    QCOMPARE(state.zoomScale(), 1.25);

    // Another record starts again at "Fit".
    preview.setResetToken(QUuid::createUuid());
    QCOMPARE(state.zoomScale(), 1.0);

    // A double click asks for the full-screen window and does not zoom.
    QTest::mouseDClick(scroll->viewport(), Qt::LeftButton);
    QVERIFY(fullscreen);
    QCOMPARE(state.zoomScale(), 1.0);
    QVERIFY(controls->fullscreenButton());
  }

  void aFittedImageLetsTheWheelScrollTheEnclosingView() {
    RecentCaptureScreenshotZoomState state;
    RecentCaptureScreenshotZoomViewport viewport(zoomTestImage(), &state);
    viewport.resize(400, 300);
    viewport.show();
    auto* scroll = viewport.scrollView();
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setAccepted(true);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    QVERIFY(!wheel.isAccepted());
    // An image of no size is drawn at the offered size.
    QCOMPARE(RecentCaptureScreenshotZoomViewport::displaySizeFor(QSizeF(0, 0), QSizeF(300, 200), 2), QSizeF(600, 400));
  }
};

QUILLORA_TEST_MAIN(RecentCaptureScreenshotZoomTest)
#include "test_recent_capture_screenshot_zoom.moc"
