#include "platform/testing/test_registry.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "recording/appcore/waveform_lane_geometry.h"

#include <QtTest>

class WaveformLaneGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void elapsedTime_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00";
    QTest::newRow("fraction cut, not rounded") << 75.9 << "01:15";
    QTest::newRow("last second of the hour") << 3599.99 << "59:59";
    QTest::newRow("hours") << 3725.0 << "1:02:05";
    QTest::newRow("negative") << -3.0 << "00:00";
    QTest::newRow("not finite") << std::numeric_limits<double>::quiet_NaN() << "00:00";
  }
  void elapsedTime() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatElapsedTime(seconds), text);
  }

  // One bucket fills the whole width as its slot; a silent bucket still shows as a 1-pixel bar
  // on the centre line; a bucket whose peaks lie on one side still touches the centre line.
  void barsTouchTheCentreLine_data() {
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("both sides") << -0.5f << 0.5f << QRectF(15, 25, 70, 50);
    QTest::newRow("silence") << 0.0f << 0.0f << QRectF(15, 50, 70, 1);
    QTest::newRow("only positive") << 0.2f << 0.5f << QRectF(15, 25, 70, 25);
    QTest::newRow("only negative") << -0.5f << -0.25f << QRectF(15, 50, 70, 25);
    QTest::newRow("beyond full scale") << -3.0f << 2.0f << QRectF(15, 0, 70, 100);
  }
  void barsTouchTheCentreLine() {
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(QRectF, rect);
    const auto bars = waveformLaneBars({AppCoreWaveformBucket{min, max}}, 100, 100, std::nullopt);
    QCOMPARE(bars.size(), size_t(1));
    QCOMPARE(bars[0].rect, rect);
    QCOMPARE(bars[0].rect.center().x(), 50.0);
    QCOMPARE(bars[0].cornerRadius, 35.0);
  }

  void playedBarsEndAtThePlayhead() {
    const std::vector<AppCoreWaveformBucket> buckets(4, AppCoreWaveformBucket{-0.1f, 0.1f});
    const auto bars = waveformLaneBars(buckets, 400, 50, 0.375);  // centres 50, 150, 250, 350
    QCOMPARE(bars.size(), size_t(4));
    QVERIFY(bars[0].played && bars[1].played && !bars[2].played && !bars[3].played);
    for (const WaveformLaneBar& bar : waveformLaneBars(buckets, 400, 50, std::nullopt)) QVERIFY(!bar.played);
    // Thousands of buckets on a narrow lane stay visible: at least half a pixel wide.
    const auto dense = waveformLaneBars(std::vector<AppCoreWaveformBucket>(3000), 300, 50, std::nullopt);
    QCOMPARE(dense.front().rect.width(), 0.5);
    QVERIFY(waveformLaneBars({}, 300, 50, 0.5).empty());
  }

  void seekFraction_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("fraction");
    QTest::newRow("left of the lane") << -40.0 << 200.0 << 0.0;
    QTest::newRow("middle") << 100.0 << 200.0 << 0.5;
    QTest::newRow("right of the lane") << 900.0 << 200.0 << 1.0;
    QTest::newRow("no width") << 10.0 << 0.0 << -1.0;
  }
  void seekFraction() {
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(double, fraction);
    const std::optional<double> got = waveformLaneSeekFraction(x, width);
    if (fraction < 0) QVERIFY(!got);
    else QCOMPARE(got.value_or(-1), fraction);
  }

  // The lane's drag reaches the seek action with the clamped fraction; the meter goes away while
  // a played fraction shows.
  void theLaneSeeksAndHidesItsMeterDuringPlayback() {
    WaveformLaneView lane;
    lane.resize(220, 80);
    lane.show();
    QList<double> seeks;
    lane.setOnSeekFraction([&](double f) { seeks << f; });
    QWidget* canvas = lane.canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, 10));
    QMouseEvent beyond(QEvent::MouseMove, QPointF(canvas->width() + 50, 10), canvas->mapToGlobal(QPointF(0, 0)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &beyond);
    QCOMPARE(seeks.size(), 2);
    QVERIFY(std::abs(seeks[0] - 0.5) < 0.01);
    QCOMPARE(seeks[1], 1.0);
    QVERIFY(lane.levelMeter()->isVisible());
    lane.setProgress(0.3);
    QVERIFY(!lane.levelMeter()->isVisible());
    QCOMPARE(LevelMeter::filledWidth(0.25f, 72), 18.0);
    QCOMPARE(LevelMeter::filledWidth(3.0f, 72), 72.0);
  }
};

QUILLORA_TEST_MAIN(WaveformLaneGeometryTest)
#include "test_waveform_lane_geometry.moc"
