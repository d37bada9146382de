#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/primitives/mc_audio_feeder.h"

#include <QtTest>

namespace {

// A writer input whose readiness and append results the test decides.
class ScriptedInput : public MCAudioFeeder::Input {
 public:
  bool isReadyForMoreMediaData() const override { return readyFor > 0; }
  bool append(const AudioSampleBuffer& buffer) override {
    --readyFor;
    appended.push_back(buffer.presentationTime().value());
    return !failAppends;
  }
  void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> b) override {
    blockQueue = queue;
    block = std::move(b);
  }
  bool hasFailed() const override { return writerFailed; }
  int readyFor = 0;
  bool failAppends = false;
  bool writerFailed = false;
  std::vector<int64_t> appended;
  SerialQueue* blockQueue = nullptr;
  std::function<void()> block;
};

AudioSampleBuffer bufferAt(int64_t n) { return AudioSampleBuffer(std::vector<float>(2048, 0.1f), 2, 48000, MediaTime(n, 600)); }

}  // namespace

class MCAudioFeederTest : public QObject {
  Q_OBJECT

 private slots:
  void aFullQueueDropsTheOldest() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    auto feeder = MCAudioFeeder::make(input, &queue);
    LogCapture log;
    for (int i = 0; i < 64; ++i) feeder->enqueue(bufferAt(i));
    queue.sync([] {});
    feeder->enqueue(bufferAt(64));
    for (int i = 65; i < 64 + 19; ++i) feeder->enqueue(bufferAt(i));
    queue.sync([&] {
      QCOMPARE(feeder->pendingCount(), 64);
      QCOMPARE(feeder->droppedBuffers(), 19);
      QCOMPARE(feeder->buffersIn(), 83);
    });
    QVERIFY(!log.contains(QStringLiteral("Queue full")));
    feeder->enqueue(bufferAt(83));
    for (int i = 84; i < 104; ++i) feeder->enqueue(bufferAt(i));
    queue.sync([] {});
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MCAudioFeeder: Queue full, dropped 20 buffers (writer too slow)")));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MCAudioFeeder: Queue full, dropped 40 buffers (writer too slow)")));
    input->readyFor = 1;
    queue.sync([&] { feeder->drainPending(); });
    QCOMPARE(input->appended, std::vector<int64_t>{40});  // the oldest kept buffer
  }

  void clearingKeepsTheCounters() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    auto feeder = MCAudioFeeder::make(input, &queue);
    for (int i = 0; i < 5; ++i) feeder->enqueue(bufferAt(i));
    feeder->clearPending();
    queue.sync([&] {
      QCOMPARE(feeder->pendingCount(), 0);
      QCOMPARE(feeder->buffersIn(), 5);
    });
  }

  void drainsStopWhenTheInputIsFull() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    auto feeder = MCAudioFeeder::make(input, &queue);
    feeder->start();
    QVERIFY(input->block);
    QCOMPARE(input->blockQueue, &queue);
    for (int i = 0; i < 5; ++i) feeder->enqueue(bufferAt(i));
    input->readyFor = 2;
    queue.sync([&] { input->block(); });
    QCOMPARE(input->appended, (std::vector<int64_t>{0, 1}));
    queue.sync([&] { QCOMPARE(feeder->pendingCount(), 3); });
  }

  void failedAppendsAreLoggedAndSkipped() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    input->failAppends = true;
    auto feeder = MCAudioFeeder::make(input, &queue);
    feeder->start();
    feeder->enqueue(bufferAt(0));
    feeder->enqueue(bufferAt(1));
    LogCapture log;
    input->readyFor = 1;
    queue.sync([&] { input->block(); });
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MCAudioFeeder: Append failed")));
    input->readyFor = 1;
    queue.sync([&] { feeder->drainPending(); });
    QVERIFY(log.containsInOrder({QStringLiteral("❌ MCAudioFeeder: Append failed"),
                                 QStringLiteral("❌ MCAudioFeeder: Buffer format - rate=48000.0Hz, ch=2, frames=1024")}));
    queue.sync([&] { QCOMPARE(feeder->pendingCount(), 0); });  // not retried
  }

  // Once the writer failed for good (a full disk), the sound that keeps coming until the stop is
  // let go quietly: the log says so once, never "writer too slow" again and again.
  void aFailedWriterIsNotCalledSlow() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    input->writerFailed = true;
    auto feeder = MCAudioFeeder::make(input, &queue);
    LogCapture log;
    for (int i = 0; i < 300; ++i) feeder->enqueue(bufferAt(i));
    queue.sync([&] { QVERIFY(feeder->pendingCount() <= MCAudioFeeder::maxPendingBuffers); });
    QVERIFY(!log.contains(QStringLiteral("writer too slow")));
    QCOMPARE(log.count(QStringLiteral("⚠️ MCAudioFeeder: The writer failed, sound is no longer written")), 1);
  }

  void workForAReleasedFeederDoesNothing() {
    SerialQueue queue(QStringLiteral("test.audio"));
    auto input = std::make_shared<ScriptedInput>();
    auto feeder = MCAudioFeeder::make(input, &queue);
    feeder->start();
    std::weak_ptr<MCAudioFeeder> weak = feeder;
    queue.async([] { QThread::msleep(50); });
    feeder->enqueue(bufferAt(0));
    feeder.reset();
    QVERIFY(weak.expired());
    input->readyFor = 5;
    queue.sync([&] { input->block(); });
    QVERIFY(input->appended.empty());
  }
};

QUILLORA_TEST_MAIN(MCAudioFeederTest)
#include "test_mc_audio_feeder.moc"
