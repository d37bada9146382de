#include "platform/testing/test_registry.h"
#include "recording/appcore/app_core_audio_peak_accumulator.h"
#include "recording/appcore/app_core_audio_waveform_model.h"

#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// An accumulator on a clock the test moves, counting its snapshots.
struct WaveformRig {
  double now = 100.0;
  std::vector<AppCoreWaveformSnapshot> snapshots;
  std::unique_ptr<AppCoreAudioPeakAccumulator> acc;

  explicit WaveformRig(double rate) {
    acc = std::make_unique<AppCoreAudioPeakAccumulator>(rate, [this] { return now; });
    acc->setOnSnapshot([this](const AppCoreWaveformSnapshot& s) { snapshots.push_back(s); });
  }
  void ingest(std::vector<float> values) {
    const int64_t frames = int64_t(values.size() / 2);
    acc->ingest(std::move(values), frames);
    acc->waitUntilIdle();
  }
};

}  // namespace

class AppCoreWaveformTest : public QObject {
  Q_OBJECT

 private slots:
  void bucketSizeFollowsTheRate_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("perBucket");
    QTest::addColumn<double>("elapsedOf8000Frames");
    QTest::newRow("48 kHz") << 48000.0 << 1066 << 8000.0 / 48000.0;
    QTest::newRow("44.1 kHz") << 44100.0 << 980 << 8000.0 / 44100.0;
    QTest::newRow("4 kHz counts as 8 kHz") << 4000.0 << 177 << 1.0;
  }
  void bucketSizeFollowsTheRate() {
    QFETCH(double, rate);
    QFETCH(int, perBucket);
    QFETCH(double, elapsedOf8000Frames);
    WaveformRig rig(rate);
    QCOMPARE(rig.acc->samplesPerBucket(), int64_t(perBucket));
    rig.ingest(std::vector<float>(16000, 0.0f));
    QCOMPARE(rig.snapshots.back().elapsed, elapsedOf8000Frames);
  }

  void bucketsCloseWhenFullAndFlushClosesTheRest() {
    WaveformRig rig(48000);
    std::vector<float> values(1066, 0.25f);
    values[3] = -0.5f;
    rig.ingest(values);
    QCOMPARE(rig.acc->micBuckets().size(), size_t(1));
    QCOMPARE(rig.acc->micBuckets()[0].min, -0.5f);
    QCOMPARE(rig.acc->micBuckets()[0].max, 0.25f);
    rig.now += 1;
    rig.ingest(std::vector<float>(1064, 0.0f));  // 1064 values stay in the partial bucket
    QCOMPARE(rig.acc->micBuckets().size(), size_t(1));
    rig.acc->flush();
    rig.acc->waitUntilIdle();
    QCOMPARE(rig.snapshots.back().micBuckets.size(), size_t(2));
    QCOMPARE(rig.snapshots.back().micBuckets[1].min, 0.0f);
    QCOMPARE(rig.snapshots.back().micBuckets[1].max, 0.0f);
    // A flush with nothing partial adds nothing but still publishes.
    const size_t published = rig.snapshots.size();
    rig.acc->flush();
    rig.acc->waitUntilIdle();
    QCOMPARE(rig.snapshots.size(), published + 1);
    QCOMPARE(rig.snapshots.back().micBuckets.size(), size_t(2));
  }

  void levelIsTheChunkPeakAtMostOne() {
    WaveformRig rig(48000);
    rig.ingest({0.0f, 0.0f});
    QCOMPARE(rig.snapshots.back().micLevel, 0.0f);
    rig.now += 1;
    rig.ingest(std::vector<float>(1066, -1.5f));
    QCOMPARE(rig.snapshots.back().micLevel, 1.0f);
    QCOMPARE(rig.snapshots.back().micBuckets[0].min, -1.5f);
  }

  void theListHalvesBeyondThreeThousandBuckets() {
    WaveformRig rig(8000);
    rig.ingest(std::vector<float>(size_t(3000) * 177, 0.1f));
    QCOMPARE(rig.acc->micBuckets().size(), size_t(3000));
    rig.now += 1;
    rig.ingest(std::vector<float>(177, 0.1f));
    QCOMPARE(rig.acc->micBuckets().size(), size_t(1501));
    QCOMPARE(rig.acc->samplesPerBucket(), int64_t(354));
    QCOMPARE(rig.snapshots.back().elapsed, double(3001 * 177 / 2) / 8000.0);
  }

  void snapshotsAreThrottledButFlushAlwaysPublishes() {
    WaveformRig rig(48000);
    rig.ingest({0.1f, 0.1f});
    rig.now += 0.010;  // 10 ms later: within 1/45 s
    rig.ingest({0.2f, 0.2f});
    QCOMPARE(rig.snapshots.size(), size_t(1));
    rig.now += 0.013;  // 23 ms after the first
    rig.ingest({0.3f, 0.3f});
    QCOMPARE(rig.snapshots.size(), size_t(2));
    rig.acc->flush();
    rig.acc->waitUntilIdle();
    QCOMPARE(rig.snapshots.size(), size_t(3));
    rig.acc->reset();
    rig.ingest({0.3f, 0.3f});  // a reset forgets the last publish time
    QCOMPARE(rig.snapshots.size(), size_t(4));
    QCOMPARE(rig.snapshots.back().elapsed, 1.0 / 48000.0);
  }

  void theModelDropsSnapshotsOnceItLeftTheProducersState() {
    AppCoreAudioWaveformModel model;
    AppCoreWaveformSnapshot snapshot;
    snapshot.micBuckets = {AppCoreWaveformBucket{-0.5f, 0.5f}};
    snapshot.micLevel = 0.5f;
    snapshot.elapsed = 2.0;
    model.beginRecording(QStringLiteral("Microphone"));
    QVERIFY(model.isActive() && !model.isMonitoring());
    auto handler = model.recordingSnapshotHandler();
    handler(snapshot);
    QTRY_COMPARE(model.elapsed(), 2.0);
    snapshot.elapsed = 3.0;
    handler(snapshot);
    model.markFinished(std::nullopt);  // the stop ran before the late snapshot arrived
    QCoreApplication::processEvents();
    QCOMPARE(model.elapsed(), 2.0);
    QCOMPARE(model.micBuckets().size(), size_t(1));  // the finished waveform stays
    QVERIFY(!model.finalizedURL());
    QCOMPARE(model.micLevel(), 0.0f);
    model.reset();
    QVERIFY(model.micBuckets().empty());
    QCOMPARE(model.elapsed(), 0.0);
    // A monitor's snapshot only counts while monitoring.
    model.beginMonitoring(QStringLiteral("Microphone"));
    QVERIFY(model.isMonitoring() && !model.isActive());
    model.recordingSnapshotHandler()(snapshot);
    model.monitoringSnapshotHandler()(snapshot);
    QTRY_COMPARE(model.elapsed(), 3.0);
    model.markFinished(QUrl::fromLocalFile(QStringLiteral("/x.m4a")));
    QCOMPARE(model.finalizedURL(), std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/x.m4a"))));
  }
};

QUILLORA_TEST_MAIN(AppCoreWaveformTest)
#include "test_app_core_waveform.moc"
