#include "web/recording/capture/web_recording_mic_coordinator.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_permissions.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QSemaphore>
#include <thread>

std::shared_ptr<WebRecordingMicCoordinator> WebRecordingMicCoordinator::make(Authorizer authorizer, CaptureMaker maker) {
  if (!authorizer) authorizer = [](bool request, std::function<void(bool)> answer) {
    MobilityCorePermissions::ensureMicAuthorized(request, std::move(answer));
  };
  if (!maker) maker = [](SerialQueue* q, std::optional<QString> id, std::function<void(const AudioSampleBuffer&)> onSample,
                         double rate) { return MCMicCapture::make(q, std::move(id), std::move(onSample), rate); };
  return std::shared_ptr<WebRecordingMicCoordinator>(new WebRecordingMicCoordinator(std::move(authorizer), std::move(maker)));
}

WebRecordingMicCoordinator::WebRecordingMicCoordinator(Authorizer authorizer, CaptureMaker maker)
    : m_authorizer(std::move(authorizer)),
      m_maker(std::move(maker)),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.webrecording.mic-coordinator"))),
      m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.webrecording.mic-coordinator.audio"))) {}

WebRecordingMicCoordinator::~WebRecordingMicCoordinator() {
  if (m_micCapture) m_micCapture->stop();
  m_micCapture.reset();
  // The last owner may be a task of one of these queues, whose destructors wait for their own
  // tasks: they go on a thread of their own.
  std::shared_ptr<SerialQueue> queue(std::move(m_queue));
  std::shared_ptr<SerialQueue> audioQ(std::move(m_audioQ));
  std::thread([queue, audioQ]() mutable {
    queue.reset();
    audioQ.reset();
  }).detach();
}

void WebRecordingMicCoordinator::prune() {
  for (auto it = m_consumers.begin(); it != m_consumers.end();) {
    if (it->expired()) it = m_consumers.erase(it);
    else ++it;
  }
}

std::optional<EngineFailure> WebRecordingMicCoordinator::addConsumer(
    const std::shared_ptr<WebRecordingMicSampleConsumer>& consumer, const MobilityCoreOptions& options) {
  prune();
  const QUuid key = consumer->micConsumerTabID().value_or(QUuid::createUuid());
  m_consumers.insert(key, consumer);
  if (!m_captureOptions) m_captureOptions = options;
  if (!m_micCapture) return startCapture(options);
  return std::nullopt;
}

void WebRecordingMicCoordinator::removeConsumer(const QUuid& tabID) {
  m_queue->sync([this, tabID] {
    m_consumers.remove(tabID);
    prune();
    if (m_consumers.isEmpty()) {
      stopCapture();
      m_captureOptions.reset();
    }
  });
}

void WebRecordingMicCoordinator::setAudioTabID(const std::optional<QUuid>& tabID) {
  m_queue->sync([this, tabID] { m_audioTabID = tabID; });
}

std::optional<EngineFailure> WebRecordingMicCoordinator::startCapture(const MobilityCoreOptions& options) {
  // The answer may come from a prompt the user has to answer: the queue waits for it.
  auto granted = std::make_shared<bool>(false);
  auto answered = std::make_shared<QSemaphore>(0);
  m_authorizer(true, [granted, answered](bool ok) {
    *granted = ok;
    answered->release();
  });
  answered->acquire();
  if (!*granted) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::micPermissionDenied));

  std::optional<QString> device;
  if (options.preferredMicUniqueID && !options.preferredMicUniqueID->isEmpty()) device = options.preferredMicUniqueID;
  std::weak_ptr<WebRecordingMicCoordinator> weak = weak_from_this();
  auto made = m_maker(m_audioQ.get(), device,
                      [weak](const AudioSampleBuffer& buffer) {
                        auto self = weak.lock();
                        if (!self) return;
                        self->m_queue->async([weak, buffer] {
                          if (auto s = weak.lock()) s->route(buffer);
                        });
                      },
                      options.audioSampleRate);
  if (!made) return made.failure();
  m_micCapture = made.value();
  // start() re-arms the warm-up and the 2,400-sample fade-in.
  m_micCapture->start();
  qlog(QStringLiteral("🎤 WebRecordingMicCoordinator: Microphone capture started (%1 consumer(s))").arg(m_consumers.size()));
  return std::nullopt;
}

void WebRecordingMicCoordinator::stopCapture() {
  if (m_micCapture) {
    // Waits for the buffers already queued on the audio queue.
    m_micCapture->stop();
    m_audioQ->sync([] {});
    m_micCapture.reset();
  }
  qlog(QStringLiteral("🎤 WebRecordingMicCoordinator: Microphone capture stopped"));
}

void WebRecordingMicCoordinator::route(const AudioSampleBuffer& buffer) {
  prune();
  if (!m_audioTabID || !m_consumers.contains(*m_audioTabID)) return;
  std::weak_ptr<WebRecordingMicSampleConsumer> weak = m_consumers.value(*m_audioTabID);
  std::shared_ptr<WebRecordingMicSampleConsumer> target = weak.lock();
  if (!target) return;
  target->micConsumerQueue()->async([weak, buffer] {
    if (auto consumer = weak.lock()) consumer->consumeMicSampleBuffer(buffer);
  });
}
