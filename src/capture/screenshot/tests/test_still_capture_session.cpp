#include "platform/testing/test_registry.h"
#include "platform/testing/solid_colour_window.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "capture/screenshot/sck_still_capture.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/testing/test_environment.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

std::unique_ptr<SolidColourWindow> makeWindow(QColor colour, const QRect& geometry) {
  auto window = std::make_unique<SolidColourWindow>(colour);
  window->setGeometry(geometry);
  return window;
}

bool showAndSettle(SolidColourWindow& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(400);  // let the window manager place it and the first paint reach the screen
  return true;
}

QPoint centreOf(const SolidColourWindow& window) { return window.mapToGlobal(QPoint(window.width() / 2, window.height() / 2)); }

// The asynchronous form, as the interface thread uses it: the result arrives on the main thread.
DisplayStillResult captureAsync(quint32 displayID) {
  std::optional<DisplayStillResult> result;
  SCKDisplayStillCapture::captureCGImage(displayID, [&](const DisplayStillResult& r) {
    result = r;
    if (QThread::currentThread() != qApp->thread()) result->error = SCKDisplayStillCaptureError{};
  });
  if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) {
    DisplayStillResult missing;
    missing.error = SCKDisplayStillCaptureError{};
    return missing;
  }
  return *result;
}

}  // namespace

class TestStillCaptureSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_analyzer = std::make_unique<DisplayLayoutAnalyzer>(&ScreenDescriptions::current, false);
  }

  // Two side-by-side 1920x1080 monitors: the one at the origin is main and first; the other is
  // right of it on the same band, which the layout rules call top-right.
  void displaysFollowTheLayoutRules() {
    const QList<DisplayInfo> ordered = m_analyzer->orderedDisplays();
    QCOMPARE(ordered.size(), 2);
    QCOMPARE(ordered[0].bounds, QRectF(0, 0, 1920, 1080));
    QCOMPARE(ordered[0].intelligentName, QStringLiteral("Main Display 1920×1080"));
    QCOMPARE(ordered[1].bounds, QRectF(1920, 0, 1920, 1080));
    QCOMPARE(ordered[1].intelligentName, QStringLiteral("External Display (Top-Right) 1920×1080"));
    QList<quint32> monitorIds;
    for (const RandrMonitor& monitor : RandrMonitors::current()) monitorIds << monitor.displayID;
    QVERIFY(monitorIds.contains(ordered[0].displayID));
    QVERIFY(monitorIds.contains(ordered[1].displayID));
    // The second monitor has no output: its identifier comes from its name atom, top bit set.
    QVERIFY(ordered[1].displayID & RandrMonitors::kMonitorWithoutOutputBit);
  }

  void displayStillShowsWhatIsOnScreen() {
    auto red = makeWindow(QColor(255, 0, 0), QRect(300, 200, 400, 300));
    auto green = makeWindow(QColor(0, 255, 0), QRect(1920 + 500, 300, 400, 300));
    QVERIFY(showAndSettle(*red));
    QVERIFY(showAndSettle(*green));
    const QList<DisplayInfo> ordered = m_analyzer->orderedDisplays();
    QCOMPARE(ordered.size(), 2);

    const DisplayStillResult first = captureAsync(ordered[0].displayID);
    QVERIFY2(first.ok(), qPrintable(first.error ? first.error->description() : QString()));
    QCOMPARE(first.image.size(), QSize(1920, 1080));
    QCOMPARE(first.image.pixelColor(centreOf(*red)), QColor(255, 0, 0));

    // The blocking form, as the display engine's worker tasks use it.
    const DisplayStillResult second = SCKDisplayStillCapture::captureCGImageBlocking(ordered[1].displayID);
    QVERIFY(second.ok());
    QCOMPARE(second.image.size(), QSize(1920, 1080));
    QCOMPARE(second.image.pixelColor(centreOf(*green) - QPoint(1920, 0)), QColor(0, 255, 0));
  }

  void excludedWindowsAreLeftOutOfDisplayStills() {
    auto below = makeWindow(QColor(255, 0, 0), QRect(200, 150, 500, 400));
    auto excluded = makeWindow(QColor(0, 0, 255), QRect(350, 250, 200, 150));
    CaptureExclusionRegistry::shared().registerWindow(quint32(excluded->winId()));
    QTest::qWait(200);  // the capture connection prepares redirection on registration
    QVERIFY(showAndSettle(*below));
    QVERIFY(showAndSettle(*excluded));
    const quint32 mainDisplay = m_analyzer->orderedDisplays().value(0).displayID;

    DisplayStillResult still = captureAsync(mainDisplay);
    QVERIFY(still.ok());
    QCOMPARE(still.image.pixelColor(centreOf(*excluded)), QColor(255, 0, 0));

    CaptureExclusionRegistry::shared().unregisterWindow(quint32(excluded->winId()));
    still = captureAsync(mainDisplay);
    QCOMPARE(still.image.pixelColor(centreOf(*excluded)), QColor(0, 0, 255));
  }

  void cursorIsDrawnIntoDisplayStills() {
    auto red = makeWindow(QColor(255, 0, 0), QRect(800, 500, 300, 200));
    QVERIFY(showAndSettle(*red));
    const QPoint at = centreOf(*red);
    QCursor::setPos(at);
    QTest::qWait(200);
    auto redPixelsAround = [&](const QImage& image) {
      int count = 0;
      for (int y = at.y() - 16; y < at.y() + 16; ++y)
        for (int x = at.x() - 16; x < at.x() + 16; ++x) count += image.pixelColor(x, y) == QColor(255, 0, 0);
      return count;
    };
    XcbStillCapture connection;
    const QImage plain = connection.grabScreenRect(QRect(0, 0, 1920, 1080), false, {});
    QCOMPARE(redPixelsAround(plain), 32 * 32);
    const DisplayStillResult still = captureAsync(m_analyzer->orderedDisplays().value(0).displayID);
    QVERIFY(redPixelsAround(still.image) < 32 * 32);
  }

  void windowStillHasTheWindowsPixels() {
    auto window = makeWindow(QColor(10, 200, 30), QRect(500, 400, 401, 300));
    QVERIFY(showAndSettle(*window));
    const quint32 id = quint32(window->winId());
    const std::optional<QImage> full = SCKWindowStillCapture::captureCGImageBlocking(id, std::nullopt);
    QVERIFY(full);
    QCOMPARE(full->size(), QSize(400, 300));
    QCOMPARE(full->pixelColor(200, 150), QColor(10, 200, 30));

    std::optional<QImage> thumbnail;
    bool done = false;
    SCKWindowStillCapture::captureCGImage(id, 128, [&](const std::optional<QImage>& image) {
      thumbnail = image;
      done = true;
    });
    QTRY_VERIFY(done);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->size(), QSize(128, 96));
    QVERIFY(!SCKWindowStillCapture::captureCGImageBlocking(0x1ffffff0u, std::nullopt));
  }

  // Another client holding the server: the capture gives up after its time limit, the interface
  // thread stays free, and the late result is dropped once the server is released.
  void aStuckServerTimesOutOnce() {
    const quint32 mainDisplay = m_analyzer->orderedDisplays().value(0).displayID;
    xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
    // Whatever happens below, the server is released again: a test that stops early must not
    // leave the whole session frozen.
    struct Release {
      xcb_connection_t* connection;
      ~Release() {
        xcb_ungrab_server(connection);
        xcb_flush(connection);
        xcb_disconnect(connection);
      }
    } release{holder};
    QVERIFY(!xcb_connection_has_error(holder));
    xcb_grab_server(holder);
    // A round trip: the grab is in force before the capture asks anything.
    std::free(xcb_get_input_focus_reply(holder, xcb_get_input_focus(holder), nullptr));
    int calls = 0;
    std::optional<DisplayStillResult> result;
    SCKDisplayStillCapture::captureCGImage(mainDisplay, [&](const DisplayStillResult& r) {
      ++calls;
      result = r;
    });
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, SCKDisplayStillCapture::kStillTimeoutMs + 3000));
    QCOMPARE(result->error->kind, SCKDisplayStillCaptureError::Kind::frameTimedOut);
    xcb_ungrab_server(holder);
    xcb_flush(holder);
    QVERIFY(SCKDisplayStillCapture::captureCGImageBlocking(mainDisplay).ok());  // the worker has caught up
    QTest::qWait(100);
    QCOMPARE(calls, 1);
  }

  void aDisplayThatIsGoneFails() {
    const DisplayStillResult result = captureAsync(0x7ffffff0u);
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, SCKDisplayStillCaptureError::Kind::displayNotFound);
    QCOMPARE(result.error->description(), QStringLiteral("Display 2147483632 not found in SCShareableContent"));
    QVERIFY(result.image.isNull());
  }

 private:
  std::unique_ptr<DisplayLayoutAnalyzer> m_analyzer;
};

QUILLORA_TEST_MAIN(TestStillCaptureSession)
#include "test_still_capture_session.moc"
