// The camera bubble against the real X server: the manager's visibility rule, the bubble's
// placement, xdotool drags and the resize handle.
#include "platform/testing/test_registry.h"

#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_overlay_manager.h"
#include "camera_windows/pip/camera_overlay_window_controller.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/tests/fixtures/settings_fixture.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

namespace {

std::shared_ptr<CameraDevice> syntheticCamera(const QString& name) {
  return SyntheticCamera::make({.uniqueID = QStringLiteral("synthetic:") + name, .name = name,
                                .formats = {*SyntheticCamera::parseFormat(QStringLiteral("1280x720@1-60"))}});
}

// What the window manager says of a window: "Normal" or "Iconic".
QString windowManagerState(const QWidget* window) {
  const QString text = SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                                                    QStringLiteral("WM_STATE")});
  const auto match = QRegularExpression(QStringLiteral("window state: (\\w+)")).match(text);
  return match.hasMatch() ? match.captured(1) : text;
}

QRectF visibleFrame() { return CameraOverlayWindowController::primaryScreen()->availableGeometry(); }

}  // namespace

class CameraOverlayManagerSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SettingsFixture> m_fixture;
  std::unique_ptr<AppSettings> m_settings;
  std::shared_ptr<CameraDevice> m_a;
  std::shared_ptr<CameraDevice> m_b;
  std::vector<std::shared_ptr<CameraDevice>> m_connected;
  std::unique_ptr<CameraOverlayManager> m_manager;
  QStringList m_posted;

  CameraOverlayBubbleWindow* bubble() const {
    return m_manager->windowController() ? m_manager->windowController()->window() : nullptr;
  }

  // Screen engine, camera on, preview switched on: the bubble shows.
  bool showBubble() {
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(true);
    if (!QTest::qWaitFor([&] { return bubble() && bubble()->isVisible(); }, 5000)) return false;
    return QTest::qWaitForWindowExposed(bubble());
  }

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    m_fixture = std::make_unique<SettingsFixture>();
    m_settings = m_fixture->create();
    m_settings->setRecordingEngine(QStringLiteral("sc"));
    m_settings->setCameraSafeMargin(16);
    m_a = syntheticCamera(QStringLiteral("A"));
    m_b = syntheticCamera(QStringLiteral("B"));
    m_connected = {m_a, m_b};
    auto devices = [this] { return m_connected; };
    m_manager = std::make_unique<CameraOverlayManager>(*m_settings, m_fixture->center,
                                                       std::make_unique<CameraOverlayCaptureService>(devices));
    m_posted.clear();
    for (const QString& name : {CameraOverlayManager::kShownNotification, CameraOverlayManager::kHiddenNotification,
                                QStringLiteral("CameraPiPLayoutChanged")})
      m_fixture->center.addObserver(name, [this, name](const Notification&) { m_posted << name; });
  }
  void cleanup() {
    m_manager.reset();
    QTest::qWait(50);  // the deferred window deletion
    m_settings.reset();
    m_fixture.reset();
  }

  void previewSwitchesPictureInPictureOnAndTheCameraSwitchHidesIt() {
    m_settings->setCameraPreviewEnabled(false);
    QVERIFY(showBubble());
    QVERIFY(m_settings->cameraPiPEnabled());
    QTest::qWait(300);  // both show flows the nested notification started have run
    QCOMPARE(m_posted.count(CameraOverlayManager::kShownNotification), 1);
    const QWindowList windows = QGuiApplication::topLevelWindows();
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](QWindow* w) {
               return w->isVisible() && w->objectName().startsWith(QLatin1String("CameraOverlayBubble"));
             }), 1);
    const QRectF v = visibleFrame();
    // The stored position (0.95, 0.05) measured from the bottom left of the visible frame.
    const QRect expected(qRound(v.x() + 0.95 * (v.width() - 320)), qRound(v.y() + v.height() - 180 - 0.05 * (v.height() - 180)),
                         320, 180);
    QCOMPARE(bubble()->geometry(), expected);
    const auto id = quint32(bubble()->winId());
    QTRY_COMPARE(XSessionTools::serverPosition(id), expected.topLeft());
    QVERIFY(CaptureExclusionRegistry::shared().windows().contains(id));
    QVERIFY(m_a->isStreaming());

    m_settings->setCameraEnabled(false);
    QVERIFY(!m_settings->cameraPiPEnabled());
    QVERIFY(!m_manager->windowController());
    QVERIFY(m_posted.contains(CameraOverlayManager::kHiddenNotification));
    QVERIFY(!CaptureExclusionRegistry::shared().windows().contains(id));
    QTRY_VERIFY(!m_a->isStreaming());
  }

  // No camera at all: the bubble says so instead of staying an empty black shape; a camera that
  // comes fills it, and one that goes away leaves no frozen picture behind.
  void withoutACameraTheBubbleSaysSo() {
    m_connected.clear();
    QVERIFY(showBubble());
    QTRY_VERIFY(bubble()->showsNoCameraNotice());
    const auto brightPixels = [this] {
      const QImage shot = bubble()->grab().toImage();
      int bright = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) bright += QColor(shot.pixel(x, y)).lightness() > 200 ? 1 : 0;
      return bright;
    };
    QVERIFY(brightPixels() > 40);  // the words

    m_connected = {m_a};
    m_manager->camerasChanged();
    QTRY_VERIFY(m_a->isStreaming());
    QTRY_VERIFY(!bubble()->showsNoCameraNotice());

    m_connected.clear();
    m_a->markDisconnected();
    QTRY_VERIFY(bubble()->showsNoCameraNotice());
    QTRY_VERIFY(brightPixels() > 40);
  }

  void hiddenIsPostedOnlyWhereTheRuleSaysSo() {
    // The camera switched off: posted even without a bubble.
    m_settings->setCameraPreviewEnabled(false);
    m_settings->setCameraEnabled(true);
    m_posted.clear();
    m_settings->setCameraEnabled(false);
    QVERIFY(!m_posted.isEmpty());
    QCOMPARE(m_posted.count(CameraOverlayManager::kHiddenNotification), m_posted.size());
    // Picture-in-picture on, preview off, no bubble: nothing.
    m_posted.clear();
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPiPEnabled(true);
    QTest::qWait(200);
    QVERIFY(m_posted.isEmpty());
    QVERIFY(!m_manager->windowController());
  }

  // The camera engine has no bubble (its camera window is the picture): AppCore's switch shows
  // nothing under it.
  void anEngineWithoutABubbleShowsNone() {
    m_settings->setRecordingEngine(QStringLiteral("cameracore"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    m_manager->camerasChanged();
    QTest::qWait(300);
    QVERIFY(!m_manager->windowController());
    QVERIFY(!m_a->isStreaming());
    QVERIFY(!m_b->isStreaming());
  }

  // At every change of engine the bubble takes the new engine's camera and switch: the screen
  // engine's bubble on A becomes AppCore's on B, goes when the engine has no bubble or its switch
  // is off, and comes back on the engine's camera.
  void theBubbleFollowsTheEngine() {
    m_settings->setSelectedCameraDeviceID(QStringLiteral("synthetic:A"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    m_settings->setAppCoreCameraEnabled(true);
    QVERIFY(showBubble());
    QTRY_VERIFY(m_a->isStreaming());

    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    QTRY_VERIFY_WITH_TIMEOUT(m_b->isStreaming(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->isStreaming(), 2000);
    QCOMPARE(m_manager->service().videoInput(), m_b);

    m_settings->setRecordingEngine(QStringLiteral("cameracore"));
    QVERIFY(!m_manager->windowController());
    QTRY_VERIFY_WITH_TIMEOUT(!m_b->isStreaming(), 2000);

    m_settings->setRecordingEngine(QStringLiteral("sc"));
    QTRY_VERIFY(bubble() && bubble()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_a->isStreaming(), 2000);
    QVERIFY(!m_b->isStreaming());

    m_settings->setCameraEnabled(false);
    QVERIFY(!m_manager->windowController());
    m_settings->setAppCoreCameraEnabled(false);
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    QTest::qWait(300);
    QVERIFY(!m_manager->windowController());
    QVERIFY(!m_a->isStreaming() && !m_b->isStreaming());
  }

  // The bubble without its camera under one engine, and the camera back while another engine
  // was chosen: the bubble shows it once its engine is back.
  void aCameraBackUnderAnotherEngineIsTakenAtTheEngineChange() {
    m_settings->setSelectedCameraDeviceID(QStringLiteral("synthetic:A"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(bubble() && bubble()->isVisible());
    QTRY_VERIFY(m_b->isStreaming());
    m_connected = {m_a};
    m_b->markDisconnected();
    QTRY_VERIFY(bubble()->showsNoCameraNotice());

    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(true);
    m_settings->setRecordingEngine(QStringLiteral("sc"));
    QTRY_VERIFY_WITH_TIMEOUT(m_a->isStreaming(), 2000);
    QTRY_VERIFY(!bubble()->showsNoCameraNotice());
    m_b = syntheticCamera(QStringLiteral("B"));
    m_connected = {m_a, m_b};
    m_manager->camerasChanged();
    QTest::qWait(300);
    QVERIFY(!m_b->isStreaming());

    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    QTRY_VERIFY_WITH_TIMEOUT(m_b->isStreaming(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->isStreaming(), 2000);
    QTRY_VERIFY(!bubble()->showsNoCameraNotice());
  }

  // AppCore with its bubble on A: choosing B for AppCore switches the bubble to B, and A goes off.
  void theBubbleFollowsTheEnginesCameraChoice() {
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:A"));
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(bubble() && bubble()->isVisible());
    QTRY_VERIFY(m_a->isStreaming());
    QVERIFY(!m_b->isStreaming());
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    QTRY_VERIFY_WITH_TIMEOUT(m_b->isStreaming(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->isStreaming(), 2000);
    QCOMPARE(m_manager->service().videoInput(), m_b);
    m_settings->setAppCoreCameraEnabled(false);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(!m_b->isStreaming());
  }

  // B chosen while the bubble is still opening on A (an import, a card, before it is on screen):
  // the bubble that comes up films B, not the camera it set out with.
  void aCameraChosenWhileTheBubbleOpensIsTheOneItShows() {
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:A"));
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QVERIFY(!m_manager->isOverlayOnScreen());
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    QTRY_VERIFY(m_manager->isOverlayOnScreen());
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->service().videoInput(), m_b, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(m_b->isStreaming() && !m_a->isStreaming(), 3000);
    m_settings->setAppCoreCameraEnabled(false);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(!m_b->isStreaming());
  }

  // Minimised by the window manager, the bubble is off screen: its camera stops, and starts again
  // when the bubble is restored, for the screen engine and the others alike.
  void aMinimisedBubbleFilmsNobody_data() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("screen") << "sc";
    QTest::newRow("appcore") << "appcore";
  }
  void aMinimisedBubbleFilmsNobody() {
    QFETCH(QString, engine);
    if (engine == QLatin1String("sc")) {
      QVERIFY(showBubble());
    } else {
      m_settings->setRecordingEngine(engine);
      m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:A"));
      m_settings->setAppCoreCameraEnabled(true);
      m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
      QTRY_VERIFY(bubble() && bubble()->isVisible());
      QVERIFY(QTest::qWaitForWindowExposed(bubble()));
    }
    QTRY_VERIFY(m_a->isStreaming());
    CameraOverlayBubbleWindow* window = bubble();
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window->winId())});
    QTRY_COMPARE(windowManagerState(window), QStringLiteral("Iconic"));
    QTRY_VERIFY(!m_a->isStreaming());
    QVERIFY(!m_b->isStreaming());
    // A settings write or a camera coming while minimised starts nothing.
    m_settings->setCameraMirrorEnabled(true);
    m_manager->camerasChanged();
    QTest::qWait(300);
    QVERIFY(!m_a->isStreaming());
    QCOMPARE(bubble(), window);

    window->showNormal();
    QTRY_COMPARE(windowManagerState(window), QStringLiteral("Normal"));
    QTRY_VERIFY(m_a->isStreaming());
    QVERIFY(!m_b->isStreaming());
  }

  // The chosen camera went away: the bubble says so and no other camera stands in for it; the
  // chosen one plugged in again is filmed again.
  void aLostCameraIsNotReplacedByAnother() {
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(bubble() && bubble()->isVisible());
    QTRY_VERIFY(m_b->isStreaming());
    m_connected = {m_a};
    m_b->markDisconnected();
    QTRY_VERIFY(bubble()->showsNoCameraNotice());
    m_manager->camerasChanged();
    QTest::qWait(400);
    QVERIFY(!m_a->isStreaming());
    QVERIFY(bubble()->showsNoCameraNotice());

    m_b = syntheticCamera(QStringLiteral("B"));
    m_connected = {m_a, m_b};
    m_manager->camerasChanged();
    QTRY_VERIFY(m_b->isStreaming());
    QTRY_VERIFY(!bubble()->showsNoCameraNotice());
    QVERIFY(!m_a->isStreaming());
  }

  // A bubble opened while its chosen camera is not connected films no other camera: it waits for
  // the chosen one and shows it once it is plugged in.
  void aBubbleOpenedWithoutItsCameraWaitsForIt() {
    m_settings->setRecordingEngine(QStringLiteral("appcore"));
    m_settings->setAppCoreCameraDeviceID(QStringLiteral("synthetic:B"));
    m_connected = {m_a};
    m_b->markDisconnected();
    m_settings->setAppCoreCameraEnabled(true);
    m_fixture->center.post(QStringLiteral("AppCoreCameraChanged"));
    QTRY_VERIFY(bubble() && bubble()->isVisible());
    QTest::qWait(400);
    QVERIFY(!m_a->isStreaming());
    QVERIFY(bubble()->showsNoCameraNotice());
    if (const QString dir = qEnvironmentVariable("QUILLORA_CAMERA_GRABS"); !dir.isEmpty())
      bubble()->grab().save(dir + QStringLiteral("/bubble-waiting.png"));

    m_b = syntheticCamera(QStringLiteral("B"));
    m_connected = {m_a, m_b};
    m_manager->camerasChanged();
    QTRY_VERIFY(m_b->isStreaming());
    QTRY_VERIFY(!bubble()->showsNoCameraNotice());
    QVERIFY(!m_a->isStreaming());
  }

  void deniedAccessShowsNothing() {
    m_manager->setAccessRequest([](std::function<void(bool)> answer) { answer(false); });
    LogCapture log;
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(true);
    QTest::qWait(300);
    QVERIFY(!m_manager->windowController());
    QVERIFY(!m_manager->service().hasPermission());
    QVERIFY(!log.contains("CameraOverlay"));
  }

  void theCameraSwitchedOffDuringTheShowFlowStopsTheSession() {
    LogCapture log;
    m_settings->setCameraEnabled(true);
    m_settings->setCameraPreviewEnabled(true);
    m_settings->setCameraEnabled(false);  // before the configuration completes
    QTRY_VERIFY(log.hasLine(
        "⚠️ CameraOverlayManager: Permission granted but camera disabled during setup; stopping session"));
    QVERIFY(!m_manager->windowController());
  }

  void aSizePresetChangeReplacesTheBubble() {
    QVERIFY(showBubble());
    m_posted.clear();
    const QRect before = bubble()->geometry();
    m_settings->setCameraSizePreset(QStringLiteral("large"));
    QCOMPARE(bubble()->size(), QSize(480, 270));
    QVERIFY(m_posted.contains(QStringLiteral("CameraPiPLayoutChanged")));
    QCOMPARE(bubble()->cornerRadius(), 20.25);
    // Still at the stored position, inside the margins.
    const QRectF v = visibleFrame();
    QVERIFY(bubble()->geometry().right() + 1 <= v.x() + v.width() - 16);
    QVERIFY(bubble()->geometry().bottom() + 1 <= v.y() + v.height() - 16);
    QVERIFY(bubble()->geometry() != before);
    // Within a point of the preset: left where it is, nothing posted.
    m_posted.clear();
    m_settings->setCameraMirrorEnabled(true);  // mirroring is always on; the notification still comes
    QVERIFY(bubble()->isMirrored());
    QVERIFY(!m_posted.contains(QStringLiteral("CameraPiPLayoutChanged")));
  }

  void dropsSnapToTheMarginLinesWithinTwelvePixels() {
    QVERIFY(showBubble());
    const QRectF v = visibleFrame();
    const int marginLine = qRound(v.x() + v.width() - 16);
    auto dragBy = [&](int dx) {
      const QPoint from = bubble()->mapToGlobal(QPoint(100, 60));
      XSessionTools::liveDrag(from, {QPoint(dx / 2, 0), QPoint(dx - dx / 2, 0)});
    };
    // Right edge 8 px short of the margin line: pulled onto it and stored.
    bubble()->move(marginLine - 320 - 8 - 40, bubble()->y());
    QTest::qWait(200);
    dragBy(40);
    QTRY_COMPARE(bubble()->x(), marginLine - 320);
    QCOMPARE(m_settings->cameraPiPNormalizedX(), (marginLine - 320 - v.x()) / (v.width() - 320));
    // 12 px away: stays where it was dropped.
    bubble()->move(marginLine - 320 - 12 - 40, bubble()->y());
    QTest::qWait(200);
    dragBy(40);
    QTRY_COMPARE(bubble()->x(), marginLine - 320 - 12);
  }

  void theHandleResizesKeepingTheBottomLeftCorner() {
    QVERIFY(showBubble());
    bubble()->move(bubble()->x() - 200, bubble()->y() - 300);  // away from every margin line
    QTest::qWait(200);
    const QRect before = bubble()->geometry();
    const QPoint handle = bubble()->mapToGlobal(bubble()->handleRect().center());
    XSessionTools::liveDrag(handle, {QPoint(20, 100), QPoint(20, 100)});
    QTRY_COMPARE(bubble()->size(), QSize(360, 90));
    QCOMPARE(bubble()->geometry().bottomLeft(), before.bottomLeft());
  }

  void alignmentAndClampingRules_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QRectF>("aligned");
    QTest::addColumn<QRectF>("clamped");
    const QRectF v(0, 0, 1440, 875);  // margin 16: lines at x 16 and 1424, y 16 and 859
    QTest::newRow("right 8 short") << QRectF(1096, 300, 320, 180) << QRectF(1104, 300, 320, 180)
                                   << QRectF(1096, 300, 320, 180);
    QTest::newRow("right 12 short") << QRectF(1092, 300, 320, 180) << QRectF(1092, 300, 320, 180)
                                    << QRectF(1092, 300, 320, 180);
    QTest::newRow("bottom 5 over") << QRectF(30, 684, 320, 180) << QRectF(30, 679, 320, 180)
                                   << QRectF(30, 679, 320, 180);
    QTest::newRow("top-left 11 in") << QRectF(27, 27, 320, 180) << QRectF(16, 16, 320, 180)
                                    << QRectF(27, 27, 320, 180);
    QTest::newRow("off screen stays") << QRectF(-200, -100, 320, 180) << QRectF(-200, -100, 320, 180)
                                      << QRectF(16, 16, 320, 180);
    QTest::newRow("too large: left and bottom win") << QRectF(0, 0, 1500, 900) << QRectF(0, 0, 1500, 900)
                                                    << QRectF(16, -41, 1500, 900);
  }
  void alignmentAndClampingRules() {
    QFETCH(QRectF, frame);
    QFETCH(QRectF, aligned);
    QFETCH(QRectF, clamped);
    const QRectF v(0, 0, 1440, 875);
    QCOMPARE(CameraOverlayWindowController::marginAlignedFrame(frame, v, 16), aligned);
    QCOMPARE(CameraOverlayWindowController::clampedToVisibleFrame(frame, v, 16), clamped);
  }

  void framesPerSecondText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fps");
    QTest::newRow("60") << "60" << 60;
    QTest::newRow("plus") << "+24" << 24;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("empty") << "" << 30;
    QTest::newRow("letters") << "abc" << 30;
    QTest::newRow("digits then letters") << "24fps" << 30;
  }
  void framesPerSecondText() {
    QFETCH(QString, text);
    QFETCH(int, fps);
    QCOMPARE(CameraOverlayManager::framesPerSecond(text), fps);
  }

  void initialOriginFollowsThePositionPreset() {
    QScreen* screen = CameraOverlayWindowController::primaryScreen();
    const QRectF v = screen->availableGeometry();
    const QSizeF size(320, 180);
    QCOMPARE(CameraOverlayWindowController::initialOrigin(QStringLiteral("topLeft"), size, 16, screen),
             QPointF(v.x() + 16, v.y() + 16));
    QCOMPARE(CameraOverlayWindowController::initialOrigin(QStringLiteral("nowhere"), size, 16, screen),
             QPointF(v.x() + v.width() - 336, v.y() + v.height() - 196));
    QCOMPARE(CameraOverlayWindowController::initialOrigin(QStringLiteral("topLeft"), size, 16, nullptr),
             QPointF(100, 100));
  }
};

QUILLORA_TEST_MAIN(CameraOverlayManagerSessionTest)
#include "test_camera_overlay_manager_session.moc"
