// The window screenshot against the test session's X server: the real window capture, with the
// picker answered the way a user would.
#include "platform/testing/test_registry.h"
#include "platform/testing/solid_colour_window.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "capture/screenshot/sck_still_capture.h"
#include "fixtures/screenshot_fixture.h"

#include <QPainter>
#include <QRasterWindow>
#include <QTest>

namespace {

int countColour(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  return count;
}

}  // namespace

class WindowScreenshotSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aWindowOverTheTargetIsNotInItsStill() {
    const QColor green(20, 180, 60);
    const QColor red(255, 0, 0);
    SolidColourWindow target(green, SolidColourWindow::Frame::decorated);
    target.setGeometry(300, 300, 500, 360);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    SolidColourWindow cover(red, SolidColourWindow::Frame::decorated);
    cover.setGeometry(450, 400, 300, 200);  // over the middle of the target
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    QTest::qWait(400);

    ScreenshotFixture f;
    ScreenshotEnvironment env = f.service->environment();
    env.captureWindowImage = [](quint32 id, bool shadow) { return ScreenshotImageHelpers::captureWindowImage(id, shadow); };
    env.prepareWindowCapture = [] { SCKWindowStillCapture::prepareWindowCapture(); };
    f.service = std::make_unique<ScreenshotManager>(env);
    f.service->takeWindowScreenshot(false);
    QVERIFY(f.windowPicker.isSelectionActive());
    QTest::qWait(300);  // the user looks for the window
    f.picker->answer(QList<quint32>{quint32(target.winId())});
    QTRY_COMPARE_WITH_TIMEOUT(f.notifications.size(), 1, 15000);
    QCOMPARE(f.notifications.first(), "Window Screenshot Captured|Saved to Shots");
    const QImage still(f.folder + "/" + f.files().value(0));
    QCOMPARE(still.size(), QSize(500, 360));
    QCOMPARE(countColour(still, red), 0);
    QCOMPARE(countColour(still, green), 500 * 360);
  }
};

QUILLORA_TEST_MAIN(WindowScreenshotSessionTest)
#include "test_window_screenshot_session.moc"
