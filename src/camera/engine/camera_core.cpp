#include "camera/engine/camera_core.h"

#include "camera/devices/camera_core_slot_selection.h"
#include "camera/engine/camera_core_format_selection.h"
#include "platform/foundation/log.h"
#include "platform/media/camera_device_registry.h"

#include <atomic>
#include <cmath>

namespace {
// Set when opening a camera was refused (EACCES), cleared when a camera opens again: the
// camera "authorisation" on this platform.
std::atomic<bool> cameraAccessRefused{false};
}  // namespace

QString CameraCore::State::text() const {
  switch (kind) {
    case Case::idle:
      return QStringLiteral("idle");
    case Case::recording:
      return QStringLiteral("recording(%1)").arg(fileURL);
    case Case::finalizing:
      return QStringLiteral("finalizing");
    case Case::interrupted:
      return QStringLiteral("interrupted(%1)").arg(reason);
    case Case::recovering:
      return QStringLiteral("recovering(%1)").arg(reason);
  }
  return {};
}

CameraCore::CameraCore() : CameraCore(CameraDeviceRegistry::shared()) {}

CameraCore::CameraCore(CameraDeviceRegistry& cameras)
    : m_cameras(cameras), m_primarySource(std::make_unique<CameraCoreCaptureSource>(CameraCoreCameraSlot::primary)) {}

CameraCore::~CameraCore() {
  for (const auto& observer : m_deviceObservers) QObject::disconnect(observer);
  *m_alive = false;
  m_writerOpenQ.waitForIdle(5000);
  m_sessionQueue.sync([this] {
    cancelWatchdog();
    releaseRecordingResources();  // a movie still being written is finished by its writer
    m_primarySource->tearDown();
    if (m_secondarySource) m_secondarySource->tearDown();
  });
  m_sessionQueue.waitForIdle(5000);
}

void CameraCore::log(const QString& line) {
  qlog(line);
  if (onLog) onLog(line);
}

CameraCoreCaptureSource::LogSink CameraCore::logSink() {
  std::weak_ptr<bool> alive = m_alive;
  return [this, alive](const QString& line) {
    if (alive.lock()) log(line);
  };
}

// ---- configuration ----------------------------------------------------------------------------

CameraCoreOutcome CameraCore::configure(bool wantsMic, CameraCoreResolution resolution, CameraCoreFrameRate frameRate,
                                        const std::optional<QString>& cameraDeviceID,
                                        const std::optional<QString>& secondaryCameraDeviceID,
                                        const std::optional<QString>& microphoneDeviceID, CameraCoreCodec codec,
                                        CameraCoreEncodingTier encodingTier) {
  CameraCoreOutcome outcome;
  m_sessionQueue.sync([&] {
    m_wantsMic = wantsMic;
    m_qualityResolution = resolution;
    m_qualityFrameRate = frameRate;
    m_cameraDeviceID = cameraDeviceID;
    // Another camera chosen: the lost one is no longer waited for.
    if (m_lostPrimaryID && cameraDeviceID != m_lostPrimaryID) m_lostPrimaryID.reset();
    m_secondaryCameraDeviceID = secondaryCameraDeviceID;
    if (m_lostSecondaryID && secondaryCameraDeviceID != m_lostSecondaryID) m_lostSecondaryID.reset();
    if (secondaryCameraDeviceID && cameraDeviceID && *secondaryCameraDeviceID == *cameraDeviceID)
      m_secondaryCameraDeviceID.reset();
    m_microphoneDeviceID = microphoneDeviceID;
    m_encodingCodec = codec;
    m_encodingTier = encodingTier;
    outcome = configureLocked();
    noteAccess(outcome);
    // Watched also when the chosen camera is not connected yet: it is taken when it comes.
    installDeviceObservers();
  });
  return outcome;
}

void CameraCore::noteAccess(const CameraCoreOutcome& outcome) {
  if (!outcome) {
    cameraAccessRefused = false;
  } else if (CameraDeviceErrors::isAccessDenied(outcome->platform)) {
    cameraAccessRefused = true;
  }
}

std::shared_ptr<CameraDevice> CameraCore::findPrimaryDevice() const {
  // A lost camera is waited for, never replaced by another.
  if (m_lostPrimaryID) return m_cameras.device(*m_lostPrimaryID);
  // The user's Camera 1 when connected, else the first camera.
  QStringList ids;
  for (const auto& device : m_cameras.devices()) ids.append(device->uniqueID());
  const auto id = CameraCoreSlotSelection::preferredCameraID(m_cameraDeviceID, ids);
  return id ? m_cameras.device(*id) : nullptr;
}

std::shared_ptr<CameraDevice> CameraCore::desiredSecondaryDevice() const {
  if (!m_secondaryCameraDeviceID || m_secondaryCameraDeviceID->isEmpty()) return nullptr;
  if (m_cameraDeviceID && *m_cameraDeviceID == *m_secondaryCameraDeviceID) return nullptr;
  const auto primaryInput = m_primarySource->videoInput();
  if (primaryInput && primaryInput->uniqueID() == *m_secondaryCameraDeviceID) return nullptr;
  return m_cameras.device(*m_secondaryCameraDeviceID);
}

CameraCoreOutcome CameraCore::configureLocked() {
  if (!m_isConfigured) return configureSessionGraphLocked();
  const bool recordingBusy = m_state.kind == State::Case::recording || m_state.kind == State::Case::finalizing;
  if (recordingBusy) {
    log(QStringLiteral("configureLocked: skipping quality update — session busy (%1)").arg(m_state.text()));
    return std::nullopt;
  }
  const auto primaryInput = m_primarySource->videoInput();
  const auto found = findPrimaryDevice();
  const bool primaryCameraChanged = !primaryInput || !found || found->uniqueID() != primaryInput->uniqueID();
  if (m_state.kind != State::Case::idle) {
    // Interrupted (a camera another program holds) or recovering: the camera that stopped is not
    // the one to wait for once the user chose another. The session is built again with the new
    // camera and the old one is no longer tried.
    if (!primaryCameraChanged) {
      // Camera 2 left (its window went off screen, None chosen) goes all the same: nothing films
      // a Camera 2 nobody sees, nor tries it again once it is free.
      if (m_secondarySource && !desiredSecondaryDevice()) tearDownSecondaryLocked();
      log(QStringLiteral("configureLocked: skipping quality update — session busy (%1)").arg(m_state.text()));
      return std::nullopt;
    }
    m_interruptedSlots[0] = false;
    m_state = State::idle();
    announceState();
    return rebuildSessionGraphLocked();
  }
  const auto desired = desiredSecondaryDevice();
  const auto secondaryInput = m_secondarySource ? m_secondarySource->videoInput() : nullptr;
  const std::optional<QString> currentSecondaryID =
      secondaryInput ? std::optional<QString>(secondaryInput->uniqueID()) : std::nullopt;
  const std::optional<QString> desiredID = desired ? std::optional<QString>(desired->uniqueID()) : std::nullopt;
  const bool secondaryCameraChanged = currentSecondaryID != desiredID;

  if (primaryCameraChanged) return rebuildSessionGraphLocked();
  if (auto failure = applyQualityLocked(m_primarySource.get(), CameraCoreCameraSlot::primary)) return failure;
  if (secondaryCameraChanged) {
    if (auto failure = configureSecondaryLocked()) {
      log(QStringLiteral("⚠️ CameraCore: Camera 2 update failed (%1); keeping Camera 1.").arg(failure->description()));
      tearDownSecondaryLocked();
      m_secondaryCameraDeviceID.reset();
    }
    return std::nullopt;
  }
  if (m_secondarySource && m_secondarySource->isConfigured())
    return applyQualityLocked(m_secondarySource.get(), CameraCoreCameraSlot::secondary);
  return std::nullopt;
}

CameraCoreOutcome CameraCore::rebuildSessionGraphLocked() {
  log(QStringLiteral("CameraCore: Rebuilding session graph (camera or full reset)."));
  const auto sink = logSink();
  m_primarySource->stopRunning(sink);
  if (m_secondarySource) m_secondarySource->stopRunning(sink);
  m_primarySource->tearDown();
  tearDownSecondaryLocked();
  m_isConfigured = false;
  return configureSessionGraphLocked();
}

CameraCoreOutcome CameraCore::configureSource(CameraCoreCaptureSource& source,
                                              const std::shared_ptr<CameraDevice>& device) {
  std::weak_ptr<bool> alive = m_alive;
  return source.configureCapture(
      device, m_qualityResolution,
      [this, alive](CameraCoreCameraSlot slot, const VideoSampleBuffer& frame) {
        if (alive.lock()) handleFrame(slot, frame);
      },
      [this, alive](CameraCoreCameraSlot slot, const PlatformError& error) {
        if (alive.lock()) handleStreamError(slot, error);
      },
      &m_sessionQueue, logSink());
}

CameraCoreOutcome CameraCore::configureSessionGraphLocked() {
  const auto device = findPrimaryDevice();
  if (!device) {
    const bool noID = !m_cameraDeviceID || m_cameraDeviceID->isEmpty();
    return CameraCoreFailure::of(noID ? CameraCoreError::notConfigured() : CameraCoreError::noCameraDevice());
  }
  m_lostPrimaryID.reset();
  log(QStringLiteral("📹 CameraCore: Using Camera 1: ") + device->localizedName());
  if (auto error = CameraCoreFormatSelection::configureDeviceFormat(*device, m_qualityResolution, m_qualityFrameRate,
                                                                    logSink()))
    return CameraCoreFailure::of(*error);
  if (auto failure = configureSource(*m_primarySource, device)) return failure;
  m_isConfigured = true;
  if (auto failure = configureSecondaryLocked()) {
    log(QStringLiteral("⚠️ CameraCore: Camera 2 configure failed (%1); continuing with Camera 1 only.")
            .arg(failure->description()));
    tearDownSecondaryLocked();
    m_secondaryCameraDeviceID.reset();
  }
  QString graph = QStringLiteral("Configured capture session graph (Camera 1");
  if (m_secondarySource && m_secondarySource->isConfigured()) graph += QStringLiteral(" + Camera 2");
  if (m_wantsMic) graph += QStringLiteral(" + MCMicCapture");
  log(graph + QStringLiteral(")."));
  return std::nullopt;
}

CameraCoreOutcome CameraCore::configureSecondaryLocked() {
  const auto device = desiredSecondaryDevice();
  if (!device) {
    tearDownSecondaryLocked();
    return std::nullopt;
  }
  if (!m_secondarySource) m_secondarySource = std::make_unique<CameraCoreCaptureSource>(CameraCoreCameraSlot::secondary);
  log(QStringLiteral("📹 CameraCore: Using Camera 2: ") + device->localizedName());
  if (auto error = CameraCoreFormatSelection::configureDeviceFormat(*device, m_qualityResolution, m_qualityFrameRate,
                                                                    logSink()))
    return CameraCoreFailure::of(*error);
  if (auto failure = configureSource(*m_secondarySource, device)) return failure;
  if (m_state.kind == State::Case::idle && m_primarySource->isRunning()) m_secondarySource->startRunning(logSink());
  return std::nullopt;
}

void CameraCore::tearDownSecondaryLocked() {
  // A busy Camera 2 that is let go is not tried again.
  m_interruptedSlots[1] = false;
  if (m_secondarySource) {
    m_secondarySource->stopRunning(logSink());
    m_secondarySource->tearDown();
  }
  m_secondarySource.reset();
}

CameraCoreOutcome CameraCore::applyQualityLocked(CameraCoreCaptureSource* source, CameraCoreCameraSlot slot) {
  if (!source) return std::nullopt;
  const auto device = source->videoInput();
  if (!device) {
    if (slot == CameraCoreCameraSlot::primary) return CameraCoreFailure::of(CameraCoreError::notConfigured());
    return std::nullopt;
  }
  if (auto error = CameraCoreFormatSelection::configureDeviceFormat(*device, m_qualityResolution, m_qualityFrameRate,
                                                                    logSink()))
    return CameraCoreFailure::of(*error);
  if (source->isConfigured()) source->setSessionPreset(m_qualityResolution);
  return std::nullopt;
}

void CameraCore::installDeviceObservers() {
  if (!m_deviceObservers.isEmpty()) return;
  m_knownCameraIDs.clear();
  for (const auto& device : m_cameras.devices()) m_knownCameraIDs.insert(device->uniqueID());
  std::weak_ptr<bool> alive = m_alive;
  m_deviceObservers.append(QObject::connect(&m_cameras, &CameraDeviceRegistry::devicesChanged, [this, alive] {
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive] {
      if (!alive.lock()) return;
      handleDevicesChanged();
      if (onDeviceAvailabilityChange) onDeviceAvailabilityChange();
    });
  }));
}

// ---- sessions -----------------------------------------------------------------------------------

CameraCoreOutcome CameraCore::startSession() {
  CameraCoreOutcome outcome;
  m_sessionQueue.sync([&] {
    // Wanted even without a camera to start yet: the one chosen is started once it comes.
    m_sessionWanted = true;
    if (!m_isConfigured) {
      outcome = CameraCoreFailure::of(CameraCoreError::notConfigured());
      return;
    }
    const auto sink = logSink();
    m_primarySource->ensureVideoConnection(sink);
    if (m_secondarySource) m_secondarySource->ensureVideoConnection(sink);
    if (m_primarySource->isConfigured() && !m_primarySource->isRunning()) m_primarySource->startRunning(sink);
    if (m_secondarySource && m_secondarySource->isConfigured() && !m_secondarySource->isRunning())
      m_secondarySource->startRunning(sink);
    refreshPreviewPresentersLocked();
  });
  return outcome;
}

void CameraCore::stopSession() {
  m_sessionQueue.async([this] {
    if (m_state.kind == State::Case::recording || m_state.kind == State::Case::finalizing) {
      log(QStringLiteral("stopSession(): active recording/finalizing; ignoring."));
      return;
    }
    // Nobody uses the camera any more: a busy camera is not tried again, so it never starts
    // streaming on its own once the other program lets it go.
    m_sessionWanted = false;
    ++m_sessionGeneration;
    m_interruptedSlots[0] = m_interruptedSlots[1] = false;
    m_busyRetryScheduled[0] = m_busyRetryScheduled[1] = false;
    if (m_state.kind == State::Case::interrupted) {
      m_state = State::idle();
      announceState();
    }
    const auto sink = logSink();
    m_primarySource->stopRunning(sink);
    if (m_secondarySource) m_secondarySource->stopRunning(sink);
  });
}

void CameraCore::handleFrame(CameraCoreCameraSlot slot, const VideoSampleBuffer& frame) {
  if (trackTakesFrames(slot)) {
    // The frames the engine's queue lost while it was behind are lost to the recording, unless
    // they were captured in a pause.
    const std::size_t index = slot == CameraCoreCameraSlot::primary ? 0 : 1;
    for (const MediaTime& lost : frame.droppedBefore)
      if (!m_pauseTimeline.isPausedAt(lost)) {
        ++m_framesLostWaiting[index];
        ++m_framesNumbered[index];
      }
  }
  PixelBuffer processed;
  if (slot == CameraCoreCameraSlot::primary) {
    if (frame.pixels.width() > 0 && frame.pixels.height() > 0)
      m_lastOverlayVideoFrameSize = QSize(frame.pixels.width(), frame.pixels.height());
    processed = m_filterPipeline.processPrimaryFrame(frame.pixels, m_wantsMirror);
  } else {
    processed = m_filterPipeline.processSecondaryFrame(frame.pixels, m_wantsMirror);
  }
  if (processed.isNull()) {
    // No buffer for the processed picture: the frame is dropped, never shown or written raw.
    noteDroppedFrame(slot);
    return;
  }
  if (onProcessedFrame) onProcessedFrame(slot, processed, frame.presentationTime());
  presentPreview(slot, processed);
  recordFrame(slot, processed, frame.presentationTime());
}

void CameraCore::handleStreamError(CameraCoreCameraSlot slot, const PlatformError& error) {
  if (CameraDeviceErrors::isAccessDenied(error)) cameraAccessRefused = true;
  const int index = slot == CameraCoreCameraSlot::primary ? 0 : 1;
  if (CameraDeviceErrors::isBusy(error)) {
    if (!captureWanted()) return;  // a late report of a session that was stopped meanwhile
    // Another program holds the camera: an interruption, tried again every second.
    if (!m_interruptedSlots[index]) {
      log(QStringLiteral("⚠️ CameraCore: %1 stopped: %2").arg(displayName(slot), error.localizedDescription));
      handleInterruptionBegan(QStringLiteral("interrupted"), slot);
    }
    scheduleBusyRetry(slot);
    return;
  }
  log(QStringLiteral("⚠️ CameraCore: %1 stopped: %2").arg(displayName(slot), error.localizedDescription));
  if (CameraDeviceErrors::isAccessDenied(error)) return;
  CameraCoreCaptureSource* source = slot == CameraCoreCameraSlot::primary ? m_primarySource.get() : m_secondarySource.get();
  const auto device = source ? source->videoInput() : nullptr;
  if (!device) return;
  // A camera taken off the catalogue is a lost device; one that fails while still listed is a
  // runtime error.
  if (CameraDeviceErrors::isGone(error) && !device->isConnected()) {
    handleCameraLost(slot, device->localizedName());
    return;
  }
  handleRuntimeError(error.localizedDescription, slot);
}

// ---- accessors ----------------------------------------------------------------------------------

bool CameraCore::isSessionRunning() {
  bool running = false;
  m_sessionQueue.sync([&] { running = m_primarySource->isRunning(); });
  return running;
}

std::optional<QString> CameraCore::lostCameraID() {
  std::optional<QString> id;
  m_sessionQueue.sync([&] { id = m_lostPrimaryID; });
  return id;
}

void CameraCore::waitForCamera(const QString& uniqueID) {
  m_sessionQueue.sync([&] { m_lostPrimaryID = uniqueID; });
}

bool CameraCore::isSessionWanted() {
  bool wanted = false;
  m_sessionQueue.sync([&] { wanted = captureWanted(); });
  return wanted;
}

bool CameraCore::isSecondarySessionRunning() {
  bool running = false;
  m_sessionQueue.sync([&] { running = m_secondarySource && m_secondarySource->isRunning(); });
  return running;
}

bool CameraCore::isDualCameraActive() {
  bool active = false;
  m_sessionQueue.sync([&] { active = m_secondarySource && m_secondarySource->isConfigured(); });
  return active;
}

CameraCoreFilterID CameraCore::activeFilterID() {
  CameraCoreFilterID filter = CameraCoreFilterID::none;
  m_sessionQueue.sync([&] { filter = m_activeFilterID; });
  return filter;
}

CameraCore::State CameraCore::state() {
  State current;
  m_sessionQueue.sync([&] { current = m_state; });
  return current;
}

QSize CameraCore::lastOverlayVideoFrameSize() {
  QSize size;
  m_sessionQueue.sync([&] { size = m_lastOverlayVideoFrameSize; });
  return size;
}

std::optional<QString> CameraCore::configuredCameraName() {
  std::optional<QString> name;
  m_sessionQueue.sync([&] {
    if (m_isConfigured && m_primarySource->videoInput()) name = m_primarySource->videoInput()->localizedName();
  });
  return name;
}

void CameraCore::setFilter(CameraCoreFilterID filter) {
  m_sessionQueue.async([this, filter] {
    m_activeFilterID = filter;
    m_filterPipeline.activeFilter = filter;
    log(QStringLiteral("Filter set to ") + caseName(filter));
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::main().async([this, alive, filter] {
      if (alive.lock() && onFilterChange) onFilterChange(filter);
    });
  });
}

void CameraCore::setVideoLoupe(bool enabled, double zoom, double sizePercent, QPointF centerNormalized) {
  m_sessionQueue.async([this, enabled, zoom, sizePercent, centerNormalized] {
    m_filterPipeline.setVideoLoupe(enabled, zoom, sizePercent, centerNormalized);
  });
}

void CameraCore::setVideoLoupeCenter(QPointF centerNormalized) {
  m_sessionQueue.async([this, centerNormalized] { m_filterPipeline.setVideoLoupeCenter(centerNormalized); });
}

void CameraCore::setOverlayPayload(const std::optional<CameraCoreOverlayPayload>& payload, int slot) {
  m_sessionQueue.async([this, payload, slot] {
    m_filterPipeline.setOverlayPayload(payload, slot);
    if (payload)
      log(QStringLiteral("Overlay slot %1 set (%2×%3)")
              .arg(slot)
              .arg(qRound(payload->imagePixelSize.width()))
              .arg(qRound(payload->imagePixelSize.height())));
    else
      log(QStringLiteral("Overlay slot %1 cleared").arg(slot));
  });
}

void CameraCore::setOverlayPayloads(const std::map<int, CameraCoreOverlayPayload>& payloads) {
  m_sessionQueue.async([this, payloads] {
    m_filterPipeline.setOverlayPayloads(payloads);
    log(QStringLiteral("Overlay payloads set (%1 occupied)").arg(payloads.size()));
  });
}

void CameraCore::clearOverlays() {
  m_sessionQueue.async([this] {
    m_filterPipeline.clearOverlayPayloads();
    log(QStringLiteral("Overlay cleared (all slots)"));
  });
}

void CameraCore::updateOverlayLayout(int slot, double sizePercent, QPointF origin) {
  m_sessionQueue.async([this, slot, sizePercent, origin] { applyOverlayLayoutOnQueue(slot, sizePercent, origin); });
}

void CameraCore::applyOverlayLayoutOnQueue(int slot, double sizePercent, QPointF origin) {
  const auto imageSize = m_filterPipeline.overlayImagePixelSize(slot);
  if (!imageSize) return;
  // Before the first frame, the configured resolution's size.
  QSizeF canvas(m_lastOverlayVideoFrameSize);
  if (canvas.width() <= 0 || canvas.height() <= 0)
    canvas = m_qualityResolution == CameraCoreResolution::p1080 ? QSizeF(1920, 1080) : QSizeF(1280, 720);
  const CameraCoreOverlayLayout layout = CameraCoreOverlayLayout{sizePercent, origin}.clamped(*imageSize, canvas);
  m_filterPipeline.updateOverlayLayout(slot, layout);
  std::weak_ptr<bool> alive = m_alive;
  Scheduler::main().async([this, alive, slot, layout] {
    if (alive.lock() && onOverlayLayoutChange) onOverlayLayoutChange(slot, layout);
  });
}

void CameraCore::updateOverlayOrigin(int slot, QPointF origin) {
  m_sessionQueue.async([this, slot, origin] {
    const auto layout = m_filterPipeline.overlayLayout(slot);
    if (!layout || !m_filterPipeline.overlayImagePixelSize(slot)) return;
    applyOverlayLayoutOnQueue(slot, layout->sizePercent, origin);
  });
}

std::vector<int> CameraCore::activeOverlaySlots() { return m_filterPipeline.activeOverlaySlots(); }

std::optional<CameraCoreOverlayLayout> CameraCore::overlayLayout(int slot) {
  std::optional<CameraCoreOverlayLayout> layout;
  m_sessionQueue.sync([&] { layout = m_filterPipeline.overlayLayout(slot); });
  return layout;
}

void CameraCore::setMirror(bool mirrored) {
  m_sessionQueue.async([this, mirrored] { m_wantsMirror = mirrored; });
}

CameraCoreCaptureStatusSnapshot CameraCore::captureStatusSnapshot() {
  CameraCoreCaptureStatusSnapshot snapshot;
  m_sessionQueue.sync([&] {
    const bool authorized = !cameraAccessRefused;
    snapshot.cameraAuthorization =
        authorized ? CameraCoreMediaAuthorization::authorized : CameraCoreMediaAuthorization::denied;
    snapshot.microphoneAuthorization = CameraCoreMediaAuthorization::authorized;
    if (authorized) {
      // A camera another program holds is configured but cannot stream: it is tried again every
      // second, and meanwhile it is in use, not live.
      if (m_isConfigured && m_primarySource->isConfigured())
        snapshot.primaryAvailability =
            m_interruptedSlots[0] ? CameraCoreDeviceAvailability::inUse : CameraCoreDeviceAvailability::available;
      else if (!m_cameras.devices().empty() || (m_cameraDeviceID && !m_cameraDeviceID->isEmpty()))
        snapshot.primaryAvailability = CameraCoreDeviceAvailability::disconnected;
      else
        snapshot.primaryAvailability = CameraCoreDeviceAvailability::noneFound;
    } else {
      snapshot.primaryAvailability = CameraCoreDeviceAvailability::permissionDenied;
    }
    if (!m_secondaryCameraDeviceID)
      snapshot.secondaryAvailability = CameraCoreDeviceAvailability::available;
    else if (authorized)
      snapshot.secondaryAvailability = !(m_secondarySource && m_secondarySource->isConfigured())
                                           ? CameraCoreDeviceAvailability::disconnected
                                       : m_interruptedSlots[1] ? CameraCoreDeviceAvailability::inUse
                                                               : CameraCoreDeviceAvailability::available;
    else
      snapshot.secondaryAvailability = snapshot.primaryAvailability;
    snapshot.microphoneAvailability = CameraCoreDeviceAvailability::available;
    if (m_isConfigured && m_primarySource->videoInput())
      snapshot.primaryCameraName = m_primarySource->videoInput()->localizedName();
    if (m_secondarySource && m_secondarySource->isConfigured() && m_secondarySource->videoInput())
      snapshot.secondaryCameraName = m_secondarySource->videoInput()->localizedName();
  });
  return snapshot;
}

void CameraCore::requestAccess(CameraCoreMediaType mediaType, std::function<void(bool)> completion) {
  const bool granted = mediaType == CameraCoreMediaType::audio || !cameraAccessRefused;
  Scheduler::main().async([completion = std::move(completion), granted] { completion(granted); });
}

void CameraCore::requestPermissions(std::function<void(bool)> completion) {
  requestAccess(CameraCoreMediaType::video, [completion = std::move(completion)](bool video) mutable {
    requestAccess(CameraCoreMediaType::audio,
                  [completion = std::move(completion), video](bool audio) { completion(video && audio); });
  });
}
