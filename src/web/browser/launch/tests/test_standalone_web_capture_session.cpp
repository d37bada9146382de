// The standalone capture window in real windows over a loopback server: its placement, its one
// page and capture, what a bad first address does, and the limit of ten windows.

#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "web/capture/tests/fixtures/web_capture_browser_rig.h"

#include "platform/foundation/window_frame_string.h"
#include "web/browser/launch/standalone_web_window_frames.h"
#include "web/browser/launch/views/standalone_web_capture_view.h"
#include "web/browser/launch/views/standalone_web_capture_window_controller.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "platform/testing/test_build_paths.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

QUILLORA_WEB_TEST_PROCESS()

namespace {

struct StandaloneSessionScope {
  explicit StandaloneSessionScope(WebCaptureBrowserRig& rig) {
    StandaloneWebCaptureWindowController::environmentFactory() = [&rig] { return rig.environment(); };
  }
  ~StandaloneSessionScope() {
    StandaloneWebCaptureWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StandaloneWebCaptureWindowController::environmentFactory() = [] {
      return WebCaptureViewModelEnvironment::standard();
    };
  }
};

}  // namespace

class TestStandaloneWebCaptureSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void framesCutCascadesToTheScreenAndRefuseSmallOnes() {
    const QList<QRectF> frames{QRectF(0, 0, 1280, 1024), QRectF(1280, 0, 1024, 768)};
    const QList<QRectF> areas{QRectF(0, 24, 1280, 1000), QRectF(1280, 0, 1024, 768)};
    using namespace StandaloneWebWindowFrames;
    // Reaching past the right edge: cut there, not moved.
    QCOMPARE(clampStandaloneWindowFrameToScreen(QRectF(2000, 100, 900, 700), frames, areas, 0),
             QRectF(2000, 100, 304, 668));
    QCOMPARE(clampStandaloneWindowFrameToScreen(QRectF(5000, 5000, 900, 700), frames, areas, 0),
             QRectF(5000, 5000, 900, 700).intersected(areas.first()));
    QVERIFY(isStandaloneWindowFrameVisible(QRectF(1200, 100, 900, 700), areas));
    QVERIFY(!isStandaloneWindowFrameVisible(QRectF(-860, 100, 900, 700), areas));  // 40 wide on screen

    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    const QUuid id = QUuid::createUuid();
    saveStandaloneWindowFrame(*defaults, kCapturePrefix, id, QRectF(100, 100, 590, 700));
    QVERIFY(!storedStandaloneWindowFrame(*defaults, kCapturePrefix, id, areas));
    saveStandaloneWindowFrame(*defaults, kCapturePrefix, id, QRectF(100, 100, 800, 600));
    QCOMPARE(storedStandaloneWindowFrame(*defaults, kCapturePrefix, id, areas), QRectF(100, 100, 800, 600));
    QVERIFY(defaults->stringValue(QStringLiteral("StandaloneWebCaptureWindowFrame.") +
                                  id.toString(QUuid::WithoutBraces).toUpper()));
  }

  void oneWindowOnePageCapturedAndEntered() {
    QUILLORA_REQUIRE_SESSION();
    WebCaptureBrowserRig rig;
    StandaloneSessionScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/page"), WebCaptureBrowserRig::tallPage(QStringLiteral("Alone"), 2400));
    StandaloneWebCaptureWindowController* controller =
        StandaloneWebCaptureWindowController::openWindow(rig.server.url(QStringLiteral("/page")), std::nullopt);
    QVERIFY(controller);
    QTRY_VERIFY(controller->window()->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect centred(area.topLeft() + QPoint((area.width() - 900) / 2, (area.height() - 700) / 2), QSize(900, 700));
    QCOMPARE(controller->window()->geometry(), centred);
    // No tab strip, no home page.
    QCOMPARE(controller->window()->findChild<WebCaptureHomeView*>(), nullptr);
    QCOMPARE(controller->window()->findChild<QWidget*>(QStringLiteral("webCaptureTabStrip")), nullptr);
    StandaloneWebCaptureViewModel& model = controller->viewModel();
    QCOMPARE(model.urlFieldText(), rig.server.url(QStringLiteral("/page")).toString());

    // Placed against this window: 28 right and down, cut to the screen's usable area.
    StandaloneWebCaptureWindowController* cascaded = StandaloneWebCaptureWindowController::openWindow(
        rig.server.url(QStringLiteral("/page")), QRectF(controller->window()->geometry()));
    QCOMPARE(cascaded->window()->geometry(), controller->window()->geometry().translated(28, 28).intersected(area));
    // Against the desktop's right edge: cut to the usable area of that screen.
    QRect rightmost = area;
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().right() > rightmost.right()) rightmost = screen->availableGeometry();
    }
    StandaloneWebCaptureWindowController* edge = StandaloneWebCaptureWindowController::openWindow(
        rig.server.url(QStringLiteral("/page")), QRectF(rightmost.right() - 700, rightmost.top() + 10, 900, 700));
    QCOMPARE(edge->window()->geometry().right(), rightmost.right());
    QCOMPARE(edge->window()->geometry().left(), rightmost.right() - 700 + 28);

    auto* capture = controller->view()->captureButton();
    QTRY_VERIFY_WITH_TIMEOUT(capture->isEnabled(), 30000);
    capture->click();
    QTRY_VERIFY_WITH_TIMEOUT(model.statusMessage().value_or(QString()).startsWith(QLatin1String("Saved ")), 120000);
    QCOMPARE(rig.history->entries().size(), 1);
    QCOMPARE(rig.reveals.size(), 1);
    QTRY_COMPARE(controller->view()->statusLabel()->text(), *model.statusMessage());

    controller->window()->close();
    QCOMPARE(StandaloneWebCaptureWindowController::openControllers().size(), 2);
    QVERIFY(model.urlFieldText().isEmpty());
  }

  void badFirstAddressAndTheWindowLimit() {
    WebCaptureBrowserRig rig;
    StandaloneSessionScope scope(rig);
    RecordingAlertPresenter alerts;
    StandaloneWebCaptureWindowController* bad =
        StandaloneWebCaptureWindowController::openWindow(QUrl(QStringLiteral("ftp://x")), std::nullopt);
    QVERIFY(bad);
    QCOMPARE(bad->viewModel().urlFieldText(), QString());
    QCOMPARE(bad->viewModel().statusMessage(), QStringLiteral("“ftp://x” is not a valid URL."));
    QTRY_COMPARE(bad->view()->statusLabel()->text(), QStringLiteral("“ftp://x” is not a valid URL."));
    QCOMPARE(bad->view()->addressField()->text(), QString());
    QVERIFY(bad->view()->newWindowButton()->isEnabled());

    for (int i = 1; i < 10; ++i) QVERIFY(StandaloneWebCaptureWindowController::openWindow(QUrl(QStringLiteral("about:blank")), std::nullopt));
    QVERIFY(!bad->view()->newWindowButton()->isEnabled());
    QCOMPARE(bad->view()->newWindowButton()->toolTip(), QStringLiteral("You can open up to 10 standalone windows at once."));
    QVERIFY(!StandaloneWebCaptureWindowController::openWindow(QUrl(QStringLiteral("about:blank")), std::nullopt));
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Standalone Web Capture window limit"));
    // Tabbed windows are counted apart.
    WebCaptureWindowController::environmentFactory() = [&rig] { return rig.environment(); };
    QVERIFY(WebCaptureWindowController::openNewWindow());
    WebCaptureWindowController::closeAllWindows();
    WebCaptureWindowController::environmentFactory() = [] { return WebCaptureViewModelEnvironment::standard(); };

    bad->window()->close();
    QTRY_VERIFY(StandaloneWebCaptureWindowController::openControllers().first()->view()->newWindowButton()->isEnabled());

    // Networking off: no window, no alert.
    rig.settings->setWebCaptureNetworkEnabled(false);
    QVERIFY(!StandaloneWebCaptureWindowController::openWindow(QUrl(QStringLiteral("about:blank")), std::nullopt));
    QCOMPARE(alerts.alerts.size(), 1);
  }

  void theTestToolOpensACascadedWindow() {
    QProcess tool;
    tool.start(testBuildPath(WEB_CAPTURE_STANDALONE_PATH),
               {QStringLiteral("ftp://x"), QStringLiteral("--reference"), QStringLiteral("100,100,900,700")});
    QVERIFY(tool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine() || tool.state() != QProcess::Running, 30000);
    QTest::qWait(300);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    tool.kill();
    tool.waitForFinished();
    QVERIFY2(output.contains(QStringLiteral("window 128 128 900 700")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("status “ftp://x” is not a valid URL.")), qPrintable(output));
  }
};

QUILLORA_TEST_MAIN(TestStandaloneWebCaptureSession)
#include "test_standalone_web_capture_session.moc"
