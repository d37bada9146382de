// One microphone capture per window, routed to the audio tab alone, over the session's
// PulseAudio sine source.

#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/core/mobility_core_error.h"
#include "web/recording/capture/web_recording_mic_coordinator.h"

#include <QTest>
#include <atomic>

namespace {

struct CountingMicConsumer final : WebRecordingMicSampleConsumer {
  explicit CountingMicConsumer(std::optional<QUuid> tab) : tab(tab), queue(QStringLiteral("test.mic-consumer")) {}
  std::optional<QUuid> tab;
  SerialQueue queue;
  std::atomic<int> buffers{0};
  std::optional<QUuid> micConsumerTabID() const override { return tab; }
  SerialQueue* micConsumerQueue() override { return &queue; }
  void consumeMicSampleBuffer(const AudioSampleBuffer&) override { ++buffers; }
};

std::optional<EngineFailure> addMicConsumer(WebRecordingMicCoordinator& coordinator,
                                            const std::shared_ptr<WebRecordingMicSampleConsumer>& consumer) {
  std::optional<EngineFailure> failure;
  coordinator.queue().sync([&] { failure = coordinator.addConsumer(consumer, MobilityCoreOptions()); });
  return failure;
}

int ourSourceOutputs() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &out);
  return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

}  // namespace

class TestWebRecordingMicCoordinatorSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void buffersReachTheAudioTabOnly() {
    LogCapture log;
    const int before = ourSourceOutputs();
    auto coordinator = WebRecordingMicCoordinator::make();
    auto a = std::make_shared<CountingMicConsumer>(QUuid::createUuid());
    auto b = std::make_shared<CountingMicConsumer>(QUuid::createUuid());
    coordinator->setAudioTabID(b->tab);
    QCOMPARE(addMicConsumer(*coordinator, a).has_value(), false);
    QCOMPARE(addMicConsumer(*coordinator, b).has_value(), false);
    QVERIFY(log.contains(QStringLiteral("🎤 WebRecordingMicCoordinator: Microphone capture started (1 consumer(s))")));
    QVERIFY(QTest::qWaitFor([&] { return b->buffers.load() > 5; }, 10000));
    QCOMPARE(a->buffers.load(), 0);

    coordinator->setAudioTabID(a->tab);
    b->queue.waitForIdle(2000);
    const int bAtSwitch = b->buffers.load();
    QVERIFY(QTest::qWaitFor([&] { return a->buffers.load() > 5; }, 10000));
    QVERIFY(b->buffers.load() <= bAtSwitch + 2);  // at most what was already on its way

    // An unregistered tab leaves everything as it is; the last removal stops the capture.
    coordinator->removeConsumer(QUuid::createUuid());
    coordinator->queue().sync([&] { QVERIFY(coordinator->isCapturing()); });
    coordinator->removeConsumer(*a->tab);
    coordinator->queue().sync([&] { QVERIFY(coordinator->isCapturing()); });
    QVERIFY(!log.contains(QStringLiteral("Microphone capture stopped")));
    coordinator->removeConsumer(*b->tab);
    QVERIFY(log.hasLine(QStringLiteral("🎤 WebRecordingMicCoordinator: Microphone capture stopped")));
    coordinator->queue().sync([&] {
      QVERIFY(!coordinator->isCapturing());
      QVERIFY(!coordinator->captureOptions());
    });
    QVERIFY(QTest::qWaitFor([&] { return ourSourceOutputs() == before; }, 5000));
  }

  void noAudioTabMeansNobodyHearsAndGoneConsumersArePruned() {
    auto coordinator = WebRecordingMicCoordinator::make();
    auto a = std::make_shared<CountingMicConsumer>(QUuid::createUuid());
    QCOMPARE(addMicConsumer(*coordinator, a).has_value(), false);
    {
      auto gone = std::make_shared<CountingMicConsumer>(QUuid::createUuid());
      QCOMPARE(addMicConsumer(*coordinator, gone).has_value(), false);
    }
    QTest::qWait(500);
    QCOMPARE(a->buffers.load(), 0);
    coordinator->queue().sync([&] { QVERIFY(coordinator->isCapturing()); });
    LogCapture log;
    coordinator->removeConsumer(*a->tab);  // the gone one is pruned: nobody left
    QVERIFY(log.hasLine(QStringLiteral("🎤 WebRecordingMicCoordinator: Microphone capture stopped")));
  }

  void refusedAccessFailsAndIsAskedAgain() {
    int asked = 0;
    bool grant = false;
    auto coordinator = WebRecordingMicCoordinator::make([&](bool, std::function<void(bool)> answer) {
      ++asked;
      answer(grant);
    });
    auto a = std::make_shared<CountingMicConsumer>(QUuid::createUuid());
    const auto failure = addMicConsumer(*coordinator, a);
    QVERIFY(failure && failure->coreError());
    QCOMPARE(failure->description(), QStringLiteral("Microphone permission denied."));
    coordinator->queue().sync([&] {
      QVERIFY(!coordinator->isCapturing());
      QCOMPARE(coordinator->consumerCount(), 1);
      QVERIFY(coordinator->captureOptions());
    });
    grant = true;
    QCOMPARE(addMicConsumer(*coordinator, a).has_value(), false);
    QCOMPARE(asked, 2);
    coordinator->removeConsumer(*a->tab);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingMicCoordinatorSession)
#include "test_web_recording_mic_coordinator_session.moc"
