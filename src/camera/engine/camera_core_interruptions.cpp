// What the engine does when a camera or the microphone stops delivering: interruptions (a camera
// busy with another program), runtime errors, and devices that are unplugged.
#include "camera/engine/camera_core.h"
#include "camera/engine/camera_core_format_selection.h"

#include "camera/writer/camera_core_dual_track_writer.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/camera_device_registry.h"
#include "recording/engine/primitives/mc_mic_capture.h"

namespace {
int cameraSlotIndex(CameraCoreCameraSlot slot) { return slot == CameraCoreCameraSlot::primary ? 0 : 1; }
}  // namespace

void CameraCore::handleRuntimeError(const QString& message, CameraCoreCameraSlot slot) {
  log(QStringLiteral("Runtime error (%1): %2").arg(displayName(slot), message));
  if (slot == CameraCoreCameraSlot::secondary) {
    if (m_state.kind == State::Case::recording) {
      if (m_dualTrackWriter) m_dualTrackWriter->secondaryAppendEnabled = false;
      if (m_secondarySource) m_secondarySource->appendToWriter = false;
    }
    tearDownSecondaryLocked();
    m_secondaryCameraDeviceID.reset();
    if (onDeviceAvailabilityChange) onDeviceAvailabilityChange();
    return;
  }
  const CameraCoreError error = CameraCoreError::sessionRuntimeError(message);
  // The movie written so far is finished and kept before the capture graph is rebuilt.
  finishRecordingUnattended(error);
  RecordingCompletion start = std::move(m_onDidStart);
  RecordingCompletion stop = std::move(m_onStopCompletion);
  m_onDidStart = nullptr;
  m_onStopCompletion = nullptr;
  cancelWatchdog();
  m_attendedFinalizeID = 0;
  hardResetCaptureGraph(QStringLiteral("runtime error: ") + message);
  resumeCaptureIfConfigured();
  m_interruptedSlots[0] = false;
  m_state = State::idle();
  announceState();
  if (start) start(CameraCoreRecordingOutcome::failed(error));
  if (stop) stop(CameraCoreRecordingOutcome::failed(error));
  drainQueuedStart();
}

void CameraCore::handleInterruptionBegan(const QString& reason, CameraCoreCameraSlot slot) {
  m_interruptedSlots[cameraSlotIndex(slot)] = true;
  log(QStringLiteral("Session interrupted (%1): %2").arg(displayName(slot), reason));
  if (slot == CameraCoreCameraSlot::secondary) return;
  // The movie written so far is finished and kept rather than left unfinalised.
  finishRecordingUnattended(CameraCoreError::recordingStartFailed(QStringLiteral("Currently interrupted: ") + reason));
  m_state = State::interrupted(reason);
  announceState();
}

void CameraCore::handleInterruptionEnded(CameraCoreCameraSlot slot) {
  m_interruptedSlots[cameraSlotIndex(slot)] = false;
  log(QStringLiteral("Interruption ended (%1).").arg(displayName(slot)));
  if (slot == CameraCoreCameraSlot::secondary) {
    if (m_secondarySource && captureWanted()) m_secondarySource->startRunning(logSink());
    return;
  }
  resumeCaptureIfConfigured();
  if (m_state.kind != State::Case::finalizing) {
    m_state = State::idle();
    announceState();
    drainQueuedStart();
  }
}

bool CameraCore::captureWanted() const {
  return m_sessionWanted || m_state.kind == State::Case::recording || m_state.kind == State::Case::finalizing;
}

void CameraCore::scheduleBusyRetry(CameraCoreCameraSlot slot) {
  const int index = cameraSlotIndex(slot);
  if (m_busyRetryScheduled[index] || !captureWanted()) return;
  m_busyRetryScheduled[index] = true;
  std::weak_ptr<bool> alive = m_alive;
  const quint64 generation = m_sessionGeneration;
  clock().after(1000, [this, alive, slot, index, generation] {
    if (!alive.lock()) return;
    m_sessionQueue.async([this, alive, slot, index, generation] {
      if (!alive.lock()) return;
      // A retry scheduled before the session was stopped has nothing left to do.
      if (generation != m_sessionGeneration) return;
      m_busyRetryScheduled[index] = false;
      if (!m_interruptedSlots[index] || !captureWanted()) return;
      CameraCoreCaptureSource* source =
          slot == CameraCoreCameraSlot::primary ? m_primarySource.get() : m_secondarySource.get();
      if (!source || !source->isConfigured()) {
        m_interruptedSlots[index] = false;
        return;
      }
      // Still busy: the start reports EBUSY again, which schedules the next try.
      if (!source->isRunning()) source->startRunning(logSink());
      if (source->isRunning()) handleInterruptionEnded(slot);
    });
  });
}

void CameraCore::resumeCaptureIfConfigured() {
  const bool secondaryConfigured = m_secondarySource && m_secondarySource->isConfigured();
  if (!m_isConfigured && !m_primarySource->isConfigured() && !secondaryConfigured) return;
  if (!captureWanted()) return;  // nobody uses the camera: it stays off
  const auto sink = logSink();
  m_primarySource->ensureVideoConnection(sink);
  if (m_secondarySource) m_secondarySource->ensureVideoConnection(sink);
  if (m_primarySource->isConfigured() && !m_primarySource->isRunning()) m_primarySource->startRunning(sink);
  if (secondaryConfigured && !m_secondarySource->isRunning()) m_secondarySource->startRunning(sink);
  refreshPreviewPresentersLocked();
}

void CameraCore::handleDevicesChanged() {
  // A camera that comes is only listed: what is being shown or recorded stays as it is.
  QSet<QString> present;
  for (const auto& device : m_cameras.devices()) {
    present.insert(device->uniqueID());
    if (!m_knownCameraIDs.contains(device->uniqueID()))
      log(QStringLiteral("Camera connected (list only, no auto-activate): ") + device->localizedName());
  }
  m_knownCameraIDs = present;
  // A camera of ours that left the catalogue is lost (its stream may have said so already).
  for (CameraCoreCameraSlot slot : {CameraCoreCameraSlot::primary, CameraCoreCameraSlot::secondary}) {
    CameraCoreCaptureSource* source =
        slot == CameraCoreCameraSlot::primary ? m_primarySource.get() : m_secondarySource.get();
    const auto device = source ? source->videoInput() : nullptr;
    if (!device) continue;
    if (device->isConnected() && m_cameras.device(device->uniqueID())) continue;
    handleCameraLost(slot, device->localizedName());
  }
  // A window that lost its camera shows it again once that camera is back, rather than the last
  // picture it had; another camera coming is only listed (the user chooses it). A recording that
  // was filming it films it again.
  const bool chosenCameraPresent =
      m_cameraDeviceID && !m_cameraDeviceID->isEmpty() ? m_cameras.device(*m_cameraDeviceID) != nullptr
                                                        : !m_cameras.devices().empty();
  const bool recording = m_state.kind == State::Case::recording;
  if (!m_primarySource->isConfigured() && captureWanted() && chosenCameraPresent) {
    if (m_state.kind == State::Case::idle) {
      log(QStringLiteral("CameraCore: a camera is connected again; restarting the preview."));
      if (auto failure = configureSessionGraphLocked()) {
        log(QStringLiteral("Camera 1 reconnect/rebuild failed: ") + failure->description());
        return;
      }
      resumeCaptureIfConfigured();
    } else if (recording && m_dualTrackWriter) {
      resumePrimaryInRecordingLocked();
    }
  }
  // Camera 2 lost while in use, or chosen (its window on screen) while it was not plugged in: taken
  // once it is there. One that never streamed joins a recording only from the next one.
  const bool secondaryCame = m_lostSecondaryID ? m_cameras.device(*m_lostSecondaryID) != nullptr
                                               : m_state.kind == State::Case::idle && desiredSecondaryDevice();
  if (secondaryCame && captureWanted() && (m_state.kind == State::Case::idle || recording) &&
      !(m_secondarySource && m_secondarySource->isConfigured())) {
    log(m_lostSecondaryID ? QStringLiteral("CameraCore: Camera 2 is connected again.")
                          : QStringLiteral("CameraCore: Camera 2 is connected."));
    m_lostSecondaryID.reset();
    if (auto failure = configureSecondaryLocked()) {
      log(QStringLiteral("Camera 2 reconnect failed: ") + failure->description());
      tearDownSecondaryLocked();
      return;
    }
    if (m_secondarySource && m_secondarySource->isConfigured()) {
      if (!m_secondarySource->isRunning()) m_secondarySource->startRunning(logSink());
      if (recording && m_dualTrackWriter) m_dualTrackWriter->secondaryAppendEnabled = true;
    }
    refreshPreviewPresentersLocked();
  }
}

void CameraCore::resumePrimaryInRecordingLocked() {
  const auto device = findPrimaryDevice();
  if (!device) return;
  log(QStringLiteral("CameraCore: Camera 1 is connected again; the recording films it again."));
  m_lostPrimaryID.reset();
  if (auto error = CameraCoreFormatSelection::configureDeviceFormat(*device, m_qualityResolution, m_qualityFrameRate,
                                                                    logSink())) {
    log(QStringLiteral("Camera 1 reconnect failed: ") + error->localizedDescription);
    return;
  }
  if (auto failure = configureSource(*m_primarySource, device)) {
    log(QStringLiteral("Camera 1 reconnect failed: ") + failure->description());
    return;
  }
  m_isConfigured = true;
  m_primarySource->startRunning(logSink());
  m_dualTrackWriter->primaryAppendEnabled = true;
  refreshPreviewPresentersLocked();
}

void CameraCore::handleCameraLost(CameraCoreCameraSlot slot, const QString& name) {
  const auto sink = logSink();
  if (slot == CameraCoreCameraSlot::secondary) {
    log(QStringLiteral("Camera 2 disconnected: ") + name);
    if (m_state.kind == State::Case::recording) {
      if (m_dualTrackWriter) m_dualTrackWriter->secondaryAppendEnabled = false;
      if (m_secondarySource) m_secondarySource->appendToWriter = false;
      log(QStringLiteral("Camera 2 lost mid-record; continuing with Camera 1 + mic."));
    }
    // Camera 2 stays the chosen one: its window says it is disconnected, and it is filmed again
    // (in the recording too) once it is back.
    if (const auto lost = m_secondarySource ? m_secondarySource->videoInput() : nullptr) m_lostSecondaryID = lost->uniqueID();
    tearDownSecondaryLocked();
    m_interruptedSlots[1] = false;
    if (onDeviceAvailabilityChange) onDeviceAvailabilityChange();
    return;
  }
  log(QStringLiteral("Camera 1 disconnected: ") + name);
  if (m_state.kind == State::Case::recording) {
    if (m_dualTrackWriter) {
      m_dualTrackWriter->primaryAppendEnabled = false;
    } else {
      log(QStringLiteral("Camera 1 lost mid-record (single-cam); stopping recording."));
      stopRecordingLocked({}, 15.0);
    }
  }
  const bool wasRunning = m_primarySource->isRunning() || (m_secondarySource && m_secondarySource->isRunning());
  // The lost camera stays the chosen one: the window says it is disconnected in place of its
  // picture rather than filming another camera, and the camera comes back when this one does
  // (handleDevicesChanged). Whatever the window shows is then what a recording films.
  if (const auto lost = m_primarySource->videoInput()) m_cameraDeviceID = m_lostPrimaryID = lost->uniqueID();
  m_primarySource->stopRunning(sink);
  m_primarySource->tearDown();
  m_interruptedSlots[0] = false;
  // Held by another program when it went: that interruption went with it, and the camera's return
  // starts it again as it does for one that was running.
  if (m_state.kind == State::Case::interrupted) {
    m_state = State::idle();
    announceState();
  }
  if (m_secondarySource) {
    m_isConfigured = m_secondarySource->isConfigured();
    if (m_isConfigured && wasRunning && !m_secondarySource->isRunning()) m_secondarySource->startRunning(sink);
  } else {
    m_isConfigured = false;
  }
  if (onDeviceAvailabilityChange) onDeviceAvailabilityChange();
}

void CameraCore::handleMicrophoneLost() {
  if (!m_micCapture) return;
  log(QStringLiteral("Microphone disconnected: ") + m_micCapture->deviceUniqueID());
  m_microphoneDeviceID.reset();
  // A stop waiting for the microphone's last sound waits no longer.
  if (m_drainingMicAtStop) endMicrophoneDrain();
  if (m_state.kind == State::Case::recording) {
    closeMicrophoneLocked();
    m_pendingMicBuffers.clear();
    // The sound ends here and the pictures go on: a recovery after a crash must not take the
    // sound's end for sound still on its way to the disk and cut the pictures back to it.
    MovieWriter* writer = m_dualTrackWriter ? m_dualTrackWriter->writer.get()
                          : m_writerBundle  ? m_writerBundle->writer.get()
                                            : nullptr;
    if (writer && m_writerStarted && m_micSoundEnd.isValid()) writer->noteSoundSourceEnded(m_micSoundEnd);
    log(QStringLiteral("Microphone lost mid-record; continuing video-only (no second mic)."));
  }
  if (onDeviceAvailabilityChange) onDeviceAvailabilityChange();
}
