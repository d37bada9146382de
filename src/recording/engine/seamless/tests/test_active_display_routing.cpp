#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/seamless/active_display_frame_router.h"
#include "recording/engine/seamless/active_display_input_monitoring_prompt.h"
#include "recording/engine/seamless/active_display_switch_debouncer.h"
#include "recording/engine/seamless/multi_stream_sink.h"
#include "recording/engine/seamless/seamless_active_display_sink.h"
#include "recording/engine/seamless/seamless_display_pipeline.h"

#include <QtTest>
#include <cstring>

namespace {

struct RoutingReport {
  quint32 displayID;
  int atMs;
};

PixelBuffer routingSolid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  PixelBuffer buffer = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = buffer.data() + size_t(y) * buffer.bytesPerRow();
    for (int x = 0; x < width; ++x) {
      row[x * 4] = b;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = r;
      row[x * 4 + 3] = 255;
    }
  }
  return buffer;
}

const uint8_t* routingPixel(const PixelBuffer& buffer, int x, int y) {
  return buffer.data() + size_t(y) * buffer.bytesPerRow() + size_t(x) * 4;
}

ScreenDescription routingScreen(quint32 id, QRectF frame, double scale) {
  ScreenDescription s;
  s.displayID = id;
  s.frame = frame;
  s.scale = scale;
  return s;
}

ShareableDisplay routingDisplay(quint32 id, QRect frame) {
  ShareableDisplay d;
  d.displayID = id;
  d.frame = frame;
  return d;
}

}  // namespace

Q_DECLARE_METATYPE(QList<RoutingReport>)

class ActiveDisplayRoutingTest : public QObject {
  Q_OBJECT

 private slots:
  // Display A (1) is active; reports arrive at the given times on the test clock.
  void debouncerSwitchesOncePointerStays_data() {
    QTest::addColumn<QList<RoutingReport>>("reports");
    QTest::addColumn<QList<RoutingReport>>("switches");
    QTest::newRow("B, B, B every 0.1 s") << QList<RoutingReport>{{2, 0}, {2, 100}, {2, 200}}
                                         << QList<RoutingReport>{{2, 200}};
    QTest::newRow("B then back to A") << QList<RoutingReport>{{2, 0}, {1, 100}} << QList<RoutingReport>{};
    QTest::newRow("B then C") << QList<RoutingReport>{{2, 0}, {3, 100}} << QList<RoutingReport>{{3, 300}};
    QTest::newRow("A with nothing pending") << QList<RoutingReport>{{1, 0}} << QList<RoutingReport>{};
  }
  void debouncerSwitchesOncePointerStays() {
    QFETCH(QList<RoutingReport>, reports);
    QFETCH(QList<RoutingReport>, switches);
    TestScheduler clock;
    ActiveDisplaySwitchDebouncer debouncer(clock, 200);
    QList<RoutingReport> fired;
    int now = 0;
    const auto action = [&](quint32 id) { fired.append({id, int(clock.monotonicMs())}); };
    for (const RoutingReport& report : reports) {
      clock.advance(report.atMs - now);
      now = report.atMs;
      // A fired switch makes its display the active one, as the router does.
      debouncer.request(report.displayID, fired.isEmpty() ? 1 : fired.last().displayID, action);
    }
    clock.advance(1000);
    QCOMPARE(fired.size(), switches.size());
    for (int i = 0; i < switches.size(); ++i) {
      QCOMPARE(fired[i].displayID, switches[i].displayID);
      QCOMPARE(fired[i].atMs, switches[i].atMs);
    }
    if (switches.isEmpty()) QVERIFY(!debouncer.isArmed());
  }

  void routerSwitchesWritesTheCachedFrameAndPosts() {
    NotificationCenter center;
    TestScheduler main;
    QList<QVariantMap> posted;
    center.addObserver(ActiveDisplayNotifications::kDidSwitch, [&](const Notification& n) { posted.append(n.userInfo); });
    auto router = ActiveDisplayFrameRouter::make(center, main);
    QList<QPair<int, MediaTime>> written;  // frame width, time
    router->setOnWriteFrame([&](const PixelBuffer& frame, MediaTime time) { written.append({frame.width(), time}); });
    auto a = std::make_shared<MultiStreamSink>(11);
    auto b = std::make_shared<MultiStreamSink>(22);
    router->registerSink(a, 11);
    router->registerSink(b, 22);
    LogCapture log;

    router->switchActiveDisplay(11);
    QVERIFY(log.hasLine(QStringLiteral("ActiveDisplayFrameRouter: Switched from 0 to 11 (switch #1)")));
    a->receive(routingSolid(4, 4, 0, 0, 255), MediaTime(10, 600));
    b->receive(routingSolid(8, 8, 255, 0, 0), MediaTime(11, 600));  // inactive: cached only
    QCOMPARE(written.size(), 1);

    router->switchActiveDisplay(22);
    // The static new display shows at once: its cached frame with its cached time.
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.last().first, 8);
    QCOMPARE(written.last().second, MediaTime(11, 600));
    QVERIFY(log.hasLine(QStringLiteral("ActiveDisplayFrameRouter: Switched from 11 to 22 (switch #2)")));
    a->receive(routingSolid(4, 4, 0, 0, 255), MediaTime(12, 600));
    QCOMPARE(written.size(), 2);

    // The same display again: nothing at all.
    router->switchActiveDisplay(22);
    QCOMPARE(router->switchCount(), 2);
    QCOMPARE(written.size(), 2);
    main.runPending();
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.last().value(QStringLiteral("displayID")).toUInt(), 22u);

    log.clear();
    router->reset();
    QCOMPARE(log.count(QStringLiteral("Deactivated")), 1);
    QVERIFY(log.hasLine(QStringLiteral("MultiStreamSink[22]: Deactivated")));
    QCOMPARE(router->activeDisplayID(), 0u);
    QCOMPARE(router->switchCount(), 0);
    b->receive(routingSolid(8, 8, 255, 0, 0), MediaTime(13, 600));
    QCOMPARE(written.size(), 2);
  }

  void sinkTimesFramesOnOneStrictlyIncreasingClock() {
    SerialQueue queue(QStringLiteral("test.seamless.video"));
    auto holder = std::make_shared<MultiStreamSink>(5);
    const MediaTime t0(10 * 1000000000LL, 1000000000);
    SeamlessActiveDisplaySink sink(5, holder, t0, 4, 4, &queue, MobilityCoreOptions());
    QCOMPARE(sink.presentationTime(MediaTime(9 * 1000000000LL, 1000000000)), MediaTime(0, 600));  // before t0
    QCOMPARE(sink.presentationTime(MediaTime(10 * 1000000000LL, 1000000000)), MediaTime(1, 600));  // equal: +1/600
    QCOMPARE(sink.presentationTime(MediaTime(11 * 1000000000LL, 1000000000)), MediaTime(600, 600));
  }

  void letterboxFitsAndCentresOnBlack() {
    const PixelBuffer red = routingSolid(1920, 1080, 0, 0, 255);
    const std::optional<PixelBuffer> boxed = letterboxedPixelBuffer(red, 1920, 1200);
    QVERIFY(boxed);
    QCOMPARE(boxed->width(), 1920);
    QCOMPARE(boxed->height(), 1200);
    QCOMPARE(routingPixel(*boxed, 960, 30)[2], uint8_t(0));     // top band
    QCOMPARE(routingPixel(*boxed, 960, 1170)[2], uint8_t(0));   // bottom band
    QCOMPARE(routingPixel(*boxed, 960, 61)[2], uint8_t(255));   // picture
    QCOMPARE(routingPixel(*boxed, 960, 1138)[2], uint8_t(255));
    // A narrower source gets bars at the sides.
    const std::optional<PixelBuffer> pillar = letterboxedPixelBuffer(routingSolid(1280, 1024, 255, 0, 0), 1920, 1080);
    QVERIFY(pillar);
    QCOMPARE(routingPixel(*pillar, 100, 540)[0], uint8_t(0));
    QCOMPARE(routingPixel(*pillar, 960, 540)[0], uint8_t(255));
    QVERIFY(!letterboxedPixelBuffer(red, 0, 1080));
    QVERIFY(!letterboxedPixelBuffer(PixelBuffer(), 1920, 1080));
  }

  void pointerAndPixelSizeFollowTheScreens() {
    const QList<ScreenDescription> screens{routingScreen(1, QRectF(0, 0, 1920, 1080), 1.0),
                                           routingScreen(2, QRectF(1920, 0, 960, 540), 2.0)};
    const QList<ShareableDisplay> displays{routingDisplay(1, QRect(0, 0, 1920, 1080)),
                                           routingDisplay(2, QRect(1920, 0, 1920, 1080))};
    QCOMPARE(SeamlessDisplayPipeline::displayUnderPointer(displays, screens, QPointF(2000, 10))->displayID, 2u);
    QCOMPARE(SeamlessDisplayPipeline::displayUnderPointer(displays, screens, QPointF(1919.5, 10))->displayID, 1u);
    // Off every screen, or on a screen that is not recorded: the first listed.
    QCOMPARE(SeamlessDisplayPipeline::displayUnderPointer(displays, screens, QPointF(5000, 5000))->displayID, 1u);
    QCOMPARE(SeamlessDisplayPipeline::displayUnderPointer({displays[1]}, screens, QPointF(10, 10))->displayID, 2u);
    QVERIFY(!SeamlessDisplayPipeline::displayUnderPointer({}, screens, QPointF(10, 10)));

    LogCapture log;
    QCOMPARE(SeamlessDisplayPipeline::pixelSize(routingDisplay(1, QRect(0, 0, 1366, 767)), screens), QSize(1366, 766));
    QCOMPARE(log.lines().size(), 0);
    QCOMPARE(SeamlessDisplayPipeline::pixelSize(displays[1], screens, QStringLiteral("P")), QSize(1920, 1080));
    QVERIFY(log.hasLine(QStringLiteral("P: Using native pixels - 1920x1080 (logical: 960x540, retina 2.0x)")));
    QCOMPARE(SeamlessDisplayPipeline::pixelSize(routingDisplay(9, QRect(0, 0, 801, 601)), screens, QStringLiteral("P")),
             QSize(800, 600));
    QVERIFY(log.hasLine(QStringLiteral("P: Screen not found for display 9, using its pixel size")));
  }

  void inputMonitoringAlertIsShownOnceEver() {
    auto defaults = UserDefaults::makeScratch();
    TestScheduler main;
    RecordingAlertPresenter alerts(1);  // "Continue with Polling"
    ActiveDisplayInputMonitoringPrompt::showIfNeeded(*defaults, main);
    QVERIFY(defaults->boolOr(ActiveDisplayInputMonitoringPrompt::kAlertShownKey, false));  // before it shows
    main.runPending();
    ActiveDisplayInputMonitoringPrompt::showIfNeeded(*defaults, main);
    main.runPending();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Improve Active Display Tracking")});
    const AlertRequest& shown = alerts.alerts.first();
    QCOMPARE(shown.buttons.size(), 2);
    QCOMPARE(shown.resolvedCancelButton(), 1);
    QVERIFY(!shown.message.contains(QStringLiteral("macOS")) && !shown.message.contains(QStringLiteral("System Settings")));
  }
};

QUILLORA_TEST_MAIN(ActiveDisplayRoutingTest)
#include "test_active_display_routing.moc"
