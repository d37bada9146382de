// What a user runs into around Capture Full Page, in real capture windows over a loopback
// server: the window closed mid-capture (Ctrl+W, the close button), the frame it leaves, a page
// whose renderer dies, a mailto: link, pages a lazy loader fills, pages without a background and
// the scan log's pictures.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_browser_rig.h"
#include "fixtures/web_capture_page_rig.h"

#include "platform/foundation/window_frame_string.h"
#include "platform/testing/tmpfs_volume.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/views/web_capture_browser_window.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kLoadMs = 30000;

// Every test starts and ends without capture windows, and opens them over its own rig.
struct FaultWindowScope {
  explicit FaultWindowScope(WebCaptureBrowserRig& rig) {
    WebCaptureWindowController::environmentFactory() = [&rig] { return rig.environment(); };
  }
  ~FaultWindowScope() {
    WebCaptureWindowController::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WebCaptureWindowController::environmentFactory() = [] { return WebCaptureViewModelEnvironment::standard(); };
  }
};

bool pageReady(WebCaptureViewModel& model) {
  return QTest::qWaitFor([&] {
    const auto state = model.activeNavigationState();
    return state && !state->isLoading && state->isDocumentReady;
  }, kLoadMs);
}

// Sizes a watched widget took on.
struct ResizeLog : QObject {
  QList<QSize> sizes;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) sizes.append(static_cast<QWidget*>(watched)->size());
    return false;
  }
};

// The capture's web view is larger than the window shows it (and, as it once was, perhaps the
// window grown past the screen with it).
bool captureDrawsLargerThanTheWindow(QWidget* window) {
  if (!window) return false;
  for (const QWebEngineView* view : window->findChildren<QWebEngineView*>())
    if (view->height() > 1000) return true;
  return window->height() > 1000;
}

QStringList perWindowFrameKeys(const UserDefaults& defaults) {
  QStringList keys;
  for (const QString& key : defaults.storedKeys())
    if (key.startsWith(QLatin1String("WebCaptureWindowFrame."))) keys << key;
  return keys;
}

bool near(QRgb pixel, QRgb expected, int tolerance = 10) {
  return std::abs(qRed(pixel) - qRed(expected)) <= tolerance && std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

QByteArray solidPng(QColor colour) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

const QRgb kPlaceholder = qRgb(0xff, 0x00, 0xff);
const QRgb kPicture = qRgb(0x20, 0x90, 0x70);

// 40 sections of 300 points on the placeholder colour, each covered by a picture its own lazy
// loader fills in from data-src when the section comes into view; every other loader then drops
// data-src, as many do.
QString lazyLoaderPage() {
  QString sections;
  for (int i = 0; i < 40; ++i) {
    sections += QStringLiteral("<section style=\"height: 300px; background: #ff00ff\"><img data-src=\"/pic/%1.png\"%2"
                               " style=\"display: block; width: 100%; height: 300px\"></section>")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral(" data-drop=\"1\"") : QString());
  }
  return WebCaptureFixture::page(
      QStringLiteral("Lazy"),
      sections + QStringLiteral(
                     "<script>var io = new IntersectionObserver(function (entries) {"
                     " entries.forEach(function (e) { if (!e.isIntersecting) return; var img = e.target;"
                     "  img.src = img.getAttribute('data-src');"
                     "  if (img.hasAttribute('data-drop')) img.removeAttribute('data-src'); io.unobserve(img); }); },"
                     " { rootMargin: '100px' });"
                     "document.querySelectorAll('img[data-src]').forEach(function (img) { io.observe(img); });</script>"));
}

int placeholderSections(const QImage& image) {
  const qreal ratio = image.devicePixelRatio();
  int count = 0;
  for (int i = 0; i < 40; ++i) {
    const int y = int((i * 300 + 150) * ratio);
    if (y < image.height() && near(image.pixel(int(40 * ratio), y), kPlaceholder)) ++count;
  }
  return count;
}

}  // namespace

class TestWebCaptureWindowFaultsSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // Ctrl+W once the capture draws the page larger than the window, or the close button mid-scan:
  // the capture is cancelled, the process lives on, the window never changed size, the stored
  // frame is the window's own, no key of a closed window is left, and the next window opens
  // at 900 × 700 on the screen.
  void closingTheWindowMidCaptureCancelsIt_data() {
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<bool>("waitsForTheLargeView");
    QTest::newRow("Ctrl+W while the page is drawn large") << true << true;
    QTest::newRow("close button mid-scan") << false << false;
  }
  void closingTheWindowMidCaptureCancelsIt() {
    QFETCH(bool, withKeys);
    QFETCH(bool, waitsForTheLargeView);
    WebCaptureBrowserRig rig;
    FaultWindowScope scope(rig);
    // A key an earlier run's window left behind goes when the next window opens.
    const QString stale = QStringLiteral("WebCaptureWindowFrame.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    rig.defaults->set(stale, WindowFrameString::encode(QRectF(10, 10, 900, 700)));
    rig.server.routeHtml(QStringLiteral("/tall"), WebCaptureBrowserRig::tallPage(QStringLiteral("Tall"), 20000));

    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QPointer<WebCaptureBrowserWindow> window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(900, 700));
    QVERIFY(!rig.defaults->hasStoredValue(stale));
    WebCaptureViewModel& model = controller->viewModel();
    model.openURL(rig.server.url(QStringLiteral("/tall")));
    QVERIFY(pageReady(model));
    ResizeLog resizes;
    window->installEventFilter(&resizes);

    model.captureFullPage();
    QTRY_VERIFY_WITH_TIMEOUT(model.pageScans().isScanning(), 10000);
    if (waitsForTheLargeView) {
      QTRY_VERIFY_WITH_TIMEOUT(captureDrawsLargerThanTheWindow(window), 30000);
    } else {
      QTest::qWait(700);
    }
    if (withKeys) {
      window->activateWindow();
      QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    } else {
      window->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(WebCaptureWindowController::controllers().isEmpty(), 5000);
    // Alive ten seconds on: nothing of the cancelled capture is left to run into the window.
    QTest::qWait(10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    for (const QSize& size : resizes.sizes) QCOMPARE(size, QSize(900, 700));

    const auto stored = WindowFrameString::decode(rig.defaults->stringOr(QStringLiteral("WebCaptureWindowFrame"), {}));
    QVERIFY(stored);
    QCOMPARE(stored->size().toSize(), QSize(900, 700));
    QCOMPARE(perWindowFrameKeys(*rig.defaults), QStringList());

    WebCaptureWindowController::showPrimaryWindow();
    QPointer<WebCaptureBrowserWindow> reopened = WebCaptureWindowController::controllers().first()->window();
    QVERIFY(QTest::qWaitForWindowExposed(reopened));
    QCOMPARE(reopened->size(), QSize(900, 700));
    QVERIFY(QGuiApplication::screenAt(reopened->geometry().center()));
    QVERIFY(QGuiApplication::screenAt(reopened->geometry().center())->geometry().contains(reopened->geometry()));
  }

  // A save that finds the disk full says so in the scan panel; with room again, the next Capture
  // Full Page is saved and the panel tells that capture's result, not the old failure.
  void theScanPanelTellsTheCurrentCapture() {
    TmpfsVolume volume(4 * 1024 * 1024);
    if (!volume.isMounted()) QSKIP("needs root, to mount a small volume that fills up");
    WebCaptureBrowserRig rig;
    FaultWindowScope scope(rig);
    rig.defaults->set(QStringLiteral("RecordingOutputDirectoryPath"), volume.path());
    rig.server.routeHtml(QStringLiteral("/tall"), WebCaptureBrowserRig::tallPage(QStringLiteral("Tall"), 3000));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QPointer<WebCaptureBrowserWindow> window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    WebCaptureViewModel& model = controller->viewModel();
    model.openURL(rig.server.url(QStringLiteral("/tall")));
    QVERIFY(pageReady(model));
    auto* panelStatus = window->findChild<QLabel*>(QStringLiteral("webCaptureScanStatus"));
    QVERIFY(panelStatus);

    QVERIFY(volume.fill(0));
    model.captureFullPage();
    const QString full = QStringLiteral("Could not save the Web Capture: No space left on device");
    QTRY_COMPARE_WITH_TIMEOUT(model.pageScans().statusText(), std::optional<QString>(full), 120000);
    QTRY_COMPARE(panelStatus->text(), full);
    QVERIFY(panelStatus->isVisible());

    QVERIFY(QFile::remove(QDir(volume.path()).filePath(QStringLiteral(".filler"))));
    QTRY_VERIFY_WITH_TIMEOUT(model.canStartCapture(), 10000);
    QStringList panelTexts;
    QObject watching;
    connect(&model.pageScans(), &WebCapturePageScanCoordinator::statusTextChanged, &watching,
            [&] { panelTexts << model.pageScans().statusText().value_or(QString()); });
    model.captureFullPage();
    const QString saved = QStringLiteral("Scans match. Saved capture.");
    QTRY_COMPARE_WITH_TIMEOUT(model.pageScans().statusText(), std::optional<QString>(saved), 60000);
    QTRY_COMPARE(panelStatus->text(), saved);
    QCOMPARE(panelTexts, QStringList({QStringLiteral("Saving full page…"), saved}));
    QTRY_VERIFY(model.statusMessage() && model.statusMessage()->startsWith(QStringLiteral("Saved ")));
    QDirIterator files(volume.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(files.hasNext());
  }

  // A renderer that dies: the window says at once that the page stopped; a capture running then
  // ends within two seconds saying so, and the next one is refused at once.
  void aPageWhoseRendererDiesIsSaidToHaveStopped() {
    WebCaptureBrowserRig rig;
    FaultWindowScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/tall"), WebCaptureBrowserRig::tallPage(QStringLiteral("Tall"), 20000));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    WebCaptureViewModel& model = controller->viewModel();
    model.openURL(rig.server.url(QStringLiteral("/tall")));
    QVERIFY(pageReady(model));
    WebCaptureEngine& engine = model.engine();
    const QUuid tab = *model.activeTabID();

    auto running = startWebCaptureStep(
        engine.snapshotService().captureFullPage(tab, std::nullopt, std::nullopt, 0.0, true, {}));
    QTest::qWait(1500);
    QVERIFY(!running.finished());
    const qint64 pid = engine.webView(tab)->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    const QString stopped = QStringLiteral("The page stopped working, so it could not be captured. Reload the page and try again.");
    QTRY_VERIFY_WITH_TIMEOUT(running.finished(), 45000);
    // Told on the render process's end, not after the scan's own 45 s limit.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(running.step().isError());
    QCOMPARE(running.step().error().description(), stopped);
    QTRY_COMPARE_WITH_TIMEOUT(model.statusMessage(),
                              std::optional<QString>(QStringLiteral("The page stopped working. Reload the page to continue.")),
                              2000);

    clock.restart();
    const auto again = runWebCaptureStep(
        engine.snapshotService().captureFullPage(tab, std::nullopt, std::nullopt, 0.0, true, {}), 45000);
    QVERIFY(again.finished());
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(again.step().error().description(), stopped);
  }

  // A page that goes to another address while Capture Full Page scans it: the status line says
  // the capture of that page stopped and nothing was saved. With automatic capture on, the page
  // it went to is captured in its turn: the stopped capture's unwinding does not turn it away as
  // "already in progress".
  void aPageThatNavigatesAwayDuringACaptureIsSaidSo_data() {
    QTest::addColumn<bool>("automatic");
    QTest::newRow("Capture Full Page") << false;
    QTest::newRow("automatic capture") << true;
  }
  void aPageThatNavigatesAwayDuringACaptureIsSaidSo() {
    QFETCH(bool, automatic);
    WebCaptureBrowserRig rig;
    FaultWindowScope scope(rig);
    rig.defaults->set(QStringLiteral("WebCaptureAutomaticCaptureEnabled"), automatic);
    rig.server.routeHtml(QStringLiteral("/tall"), WebCaptureBrowserRig::tallPage(QStringLiteral("Tall"), 20000));
    rig.server.routeHtml(QStringLiteral("/elsewhere"), WebCaptureBrowserRig::tallPage(QStringLiteral("Elsewhere"), 2000));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    WebCaptureViewModel& model = controller->viewModel();
    const QUrl tall = rig.server.url(QStringLiteral("/tall"));
    model.openURL(tall);
    if (!automatic) {
      QVERIFY(pageReady(model));
      model.captureFullPage();
    }
    QTRY_VERIFY_WITH_TIMEOUT(model.pageScans().isScanning(), 15000);
    QTest::qWait(700);
    model.engine().webView(*model.activeTabID())->page()->runJavaScript(QStringLiteral("location.href = '/elsewhere';"));
    QTRY_VERIFY_WITH_TIMEOUT(model.statusMessage() && model.statusMessage()->contains(tall.toString()), 15000);
    QVERIFY2(model.statusMessage()->contains(QStringLiteral("nothing was saved")), qPrintable(*model.statusMessage()));
    if (!automatic) {
      QVERIFY(!model.pageScans().isScanning());
      return;
    }
    const QString saved = QStringLiteral("Scans match. Saved capture.");
    QTRY_VERIFY2_WITH_TIMEOUT(model.pageScans().statusText() == std::optional<QString>(saved),
                              qPrintable(model.pageScans().statusText().value_or(QStringLiteral("(none)"))), 60000);
    QTRY_VERIFY(model.statusMessage() && model.statusMessage()->startsWith(QStringLiteral("Saved ")));
  }

  // A mailto: link leaves the page where it was: Capture Full Page stays available.
  void aMailtoLinkKeepsCaptureAvailable() {
    WebCaptureBrowserRig rig;
    FaultWindowScope scope(rig);
    rig.server.routeHtml(QStringLiteral("/mail"),
                         WebCaptureFixture::page(QStringLiteral("Mail"),
                                                 QStringLiteral("<a id=\"m\" href=\"mailto:someone@example.com\">write</a>"
                                                                "<div style=\"height: 3000px\"></div>")));
    WebCaptureWindowController::showPrimaryWindow();
    WebCaptureWindowController* controller = WebCaptureWindowController::controllers().first();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    WebCaptureViewModel& model = controller->viewModel();
    model.openURL(rig.server.url(QStringLiteral("/mail")));
    QVERIFY(pageReady(model));
    QVERIFY(model.canStartCapture());
    model.engine().webView(*model.activeTabID())->page()->runJavaScript(QStringLiteral("document.getElementById('m').click()"));
    QTest::qWait(2000);
    QVERIFY(model.canStartCapture());
    QCOMPARE(model.activeNavigationState()->url, rig.server.url(QStringLiteral("/mail")));
  }

  // Two captures of a page whose lazy loader fills its pictures in: no section keeps its
  // placeholder in either image, and the live page keeps every picture the loader set.
  void lazyLoadedPicturesSurviveTwoCaptures() {
    WebCapturePageRig rig;
    const QByteArray picture = solidPng(QColor(kPicture));
    for (int i = 0; i < 40; ++i)
      rig.fixture.server.route(QStringLiteral("/pic/%1.png").arg(i), {200, "image/png", picture, {}, 0});
    QVERIFY(rig.load(QStringLiteral("/lazy"), lazyLoaderPage()));
    for (int run = 1; run <= 2; ++run) {
      const auto captured = runWebCaptureStep(
          rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, 0.0, false, {}), 120000);
      QVERIFY(captured.finished() && captured.step().ok());
      QCOMPARE(placeholderSections(captured.step().value().image), 0);
    }
    QCOMPARE(rig.value(QStringLiteral("document.querySelectorAll('img[data-src]:not([src])').length")).toInt(), 0);
    QCOMPARE(rig.value(QStringLiteral("document.querySelectorAll('img:not([src])').length")).toInt(), 0);
  }

  // A page without a background of its own is white in its capture.
  void aPageWithoutABackgroundIsWhite() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/plain"), WebCaptureFixture::page(QStringLiteral("Plain"), QStringLiteral("<p>Hello</p>"))));
    const auto captured = runWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, std::nullopt, false, {}), 60000);
    QVERIFY(captured.finished() && captured.step().ok());
    const QImage& image = captured.step().value().image;
    const qreal ratio = image.devicePixelRatio();
    const QRgb pixel = image.pixel(int(600 * ratio), int(400 * ratio));
    QVERIFY2(near(pixel, qRgb(255, 255, 255), 0), qPrintable(QColor(pixel).name()));
  }

  // With capture diagnostics off, a scan series leaves no picture of the page in the scan log,
  // and pictures an earlier series kept go too.
  void theScanLogKeepsNoPageImagesWithoutDiagnostics() {
    WebCapturePageRig rig;
    QTemporaryDir logFolder;
    WebCaptureScanLog log(logFolder.path());
    const QString earlier = QDir(log.sessionsDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QDir().mkpath(earlier);
    QFile old(QDir(earlier).filePath(QStringLiteral("scan-1.png")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(solidPng(Qt::red)) > 0);
    old.close();
    QVERIFY(rig.load(QStringLiteral("/page"), WebCaptureBrowserRig::tallPage(QStringLiteral("Page"), 1500)));

    WebCapturePageScanCoordinator scans(log, *rig.fixture.defaults);
    scans.startScansThenSave(rig.tab, rig.fixture.server.url(QStringLiteral("/page")), *rig.engine);
    QTRY_VERIFY_WITH_TIMEOUT(!scans.isScanning() && scans.validationFinished(), 120000);
    QVERIFY(log.waitForIdle(10000));
    QStringList pictures;
    QDirIterator files(log.baseDirectory(), {QStringLiteral("*.png")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) pictures << files.next();
    QCOMPARE(pictures, QStringList());
    QDirIterator records(log.sessionsDirectory(), {QStringLiteral("record.json")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(records.hasNext());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureWindowFaultsSession)
#include "test_web_capture_window_faults_session.moc"
