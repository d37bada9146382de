#include "recording/engine/integration/quillora_mobility_core_integration.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/capture/display_helpers.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/foundation/capture_file_checks.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/window_frame_string.h"
#include "recording/manager/recording_orchestrator.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString integrationBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

PlatformError noFilesSavedError() {
  return PlatformError{QStringLiteral("QuilloraMobilityCore"), -1, QStringLiteral("Recording stopped but no files were saved")};
}

}  // namespace

QuilloraMobilityCoreIntegration::QuilloraMobilityCoreIntegration(Collaborators c)
    : m_settings(c.settings),
      m_scheduler(c.scheduler ? *c.scheduler : Scheduler::main()),
      m_center(c.center ? *c.center : NotificationCenter::defaultCenter()),
      m_orchestrator(c.orchestrator),
      m_fetchContent(std::move(c.fetchContent)) {
  if (!m_fetchContent) m_fetchContent = [](ShareableContent::Completion completion) { ShareableContent::fetch(std::move(completion)); };
  m_engine = std::make_unique<MobilityCoreCaptureEngine>(m_scheduler, std::move(c.makeEngine));
  m_engine->setDelegate(this);
  configureDefaultOptions();
}

QuilloraMobilityCoreIntegration::QuilloraMobilityCoreIntegration() : QuilloraMobilityCoreIntegration(Collaborators{}) {}

QuilloraMobilityCoreIntegration::~QuilloraMobilityCoreIntegration() {
  if (RecordingIntegrationBridge::installed() == this) RecordingIntegrationBridge::install(nullptr);
  m_engine->setDelegate(nullptr);
}

QuilloraMobilityCoreIntegration& QuilloraMobilityCoreIntegration::shared() {
  static QuilloraMobilityCoreIntegration* instance = [] {
    auto* integration = new QuilloraMobilityCoreIntegration();
    RecordingIntegrationBridge::install(integration);
    return integration;
  }();
  return *instance;
}

AppSettings& QuilloraMobilityCoreIntegration::settings() const { return m_settings ? *m_settings : AppSettings::shared(); }

RecordingOrchestrator& QuilloraMobilityCoreIntegration::orchestrator() const {
  return m_orchestrator ? *m_orchestrator : RecordingOrchestrator::shared();
}

bool QuilloraMobilityCoreIntegration::isAppCoreEngine() const {
  return settings().recordingEngine() == QLatin1String("appcore");
}

SubsystemDiagnosticsBuffer& QuilloraMobilityCoreIntegration::areaBuffer() const {
  return isAppCoreEngine() ? SubsystemDiagnosticsBuffer::appCore() : SubsystemDiagnosticsBuffer::mobilityCore();
}

void QuilloraMobilityCoreIntegration::appendLine(int level, const QString& tag, const QString& message,
                                                 const QString& details) const {
  // The buffer drops lines outside a session.
  areaBuffer().append(SubsystemDiagnosticsBuffer::Level(level), tag, message, details);
}

void QuilloraMobilityCoreIntegration::endSession(const QString& detail) const {
  if (isAppCoreEngine())
    SubsystemDiagnosticsBuffer::endAppCoreSession(detail);
  else
    SubsystemDiagnosticsBuffer::endMobilityCoreSession(detail);
}

void QuilloraMobilityCoreIntegration::onMain(std::function<void()> task) {
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.async([alive, task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void QuilloraMobilityCoreIntegration::configureDefaultOptions() {
  MobilityCoreOptions& options = m_engine->options();
  options.outputDirectory = QUrl::fromLocalFile(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  options.exclusiveLockName = QStringLiteral("com.quillora.capture.lock");
  options.preferSCK = true;
  options.probeTimeoutMs = 900;
  options.preflightRequiredFreeBytes = 536870912;
}

// ---- start set-up ---------------------------------------------------------------------------

void QuilloraMobilityCoreIntegration::setRecordingParameters(const QString& quality, bool showCursor,
                                                             RecordingStartCompletion completion) {
  logDisplayDiagnostics();
  m_recordedFiles.clear();
  m_cutShortFiles.clear();
  m_lastStopCutShortFiles.clear();
  m_cutShortReasons.clear();
  m_frameCounts.reset();
  m_lastStopFrameCounts.reset();
  m_currentError.reset();
  m_manualStopRequested = false;
  m_stopFinalized = false;
  // A start still waiting for its answer is answered now, as replaced.
  if (RecordingStartCompletion previous = std::exchange(m_startCompletion, nullptr))
    previous(EngineFailure(recordingOperationCancelledError()));
  m_startCompletion = std::move(completion);
  beginDiagnosticsSession(quality, showCursor);
}

void QuilloraMobilityCoreIntegration::logDisplayDiagnostics() const {
  const QString prefix = QStringLiteral("🔍 Quillora MobilityCore: ");
  qlog(prefix + QStringLiteral("Running display diagnostics..."));
  const QList<ScreenDescription> screens = ScreenDescriptions::current();
  qlog(prefix + QStringLiteral("Found %1 NSScreen.screens:").arg(screens.size()));
  const QScreen* primary = primaryScreen();
  const std::optional<quint32> primaryID =
      primary ? std::optional<quint32>(displayID(primary)) : std::nullopt;
  for (int i = 0; i < screens.size(); ++i) {
    const ScreenDescription& screen = screens[i];
    const quint32 number = screen.displayID.value_or(0);
    const bool isMain = (primaryID && screen.displayID == primaryID) || screen.frame.topLeft() == QPointF(0, 0);
    qlog(prefix + QStringLiteral("Screen %1: ID=%2, frame=%3, scale=%4, main=%5")
                      .arg(i)
                      .arg(number)
                      .arg(WindowFrameString::encode(screen.frame))
                      .arg(screen.scale)
                      .arg(integrationBool(isMain)));
  }
  const QPoint pointer = QCursor::pos();
  qlog(prefix + QStringLiteral("Current mouse location: (%1, %2)").arg(pointer.x()).arg(pointer.y()));
  const ScreenDescription* under = nullptr;
  for (const ScreenDescription& screen : screens)
    if (screen.frame.contains(pointer)) {
      under = &screen;
      break;
    }
  if (under)
    qlog(prefix + QStringLiteral("Mouse is on screen with ID: %1").arg(under->displayID.value_or(0)));
  else
    qlog(prefix + QStringLiteral("Mouse is not on any screen!"));
  const AppSettings& s = settings();
  qlog(prefix + QStringLiteral("Recording target: ") + s.recordingTarget());
  qlog(prefix + QStringLiteral("Show cursor: ") + integrationBool(s.showCursorInRecording()));
  qlog(prefix + QStringLiteral("Record microphone: ") + integrationBool(s.recordMicrophone()));
  qlog(prefix + QStringLiteral("Recording quality: ") + effectiveRecordingQuality(s));
}

void QuilloraMobilityCoreIntegration::beginDiagnosticsSession(const QString& quality, bool showCursor) const {
  const AppSettings& s = settings();
  const QString detail = QStringLiteral("target=") + s.recordingTarget() + QStringLiteral(" quality=") + quality +
                         QStringLiteral(" showCursor=") + integrationBool(showCursor);
  QString line;
  if (!isAppCoreEngine()) {
    SubsystemDiagnosticsBuffer::beginMobilityCoreSession(detail);
    line = QStringLiteral("MobilityCore mic=") + integrationBool(s.recordMicrophone()) + QStringLiteral(" camera=") +
           integrationBool(s.cameraEnabled());
  } else {
    SubsystemDiagnosticsBuffer::beginAppCoreSession(detail);
    const QString mode = s.appCoreAudioCaptureMode() == QLatin1String("perAppAudio") ? QStringLiteral("perAppAudio")
                                                                                   : QStringLiteral("fullSystemAudio");
    line = QStringLiteral("AppCore audio mode=") + mode + QStringLiteral(" mic=") +
           integrationBool(s.appCoreMicrophoneEnabled()) + QStringLiteral(" camera=") +
           integrationBool(s.appCoreCameraEnabled());
  }
  appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("settings.snapshot"), line);
}

void QuilloraMobilityCoreIntegration::setOptions(const MobilityCoreOptions& options) {
  MobilityCoreOptions& held = m_engine->options();
  MobilityCoreOptions next = options;
  // The integration's own choices stand.
  next.exclusiveLockName = held.exclusiveLockName;
  next.preferSCK = held.preferSCK;
  next.probeTimeoutMs = held.probeTimeoutMs;
  next.preflightRequiredFreeBytes = held.preflightRequiredFreeBytes;
  held = next;
}

void QuilloraMobilityCoreIntegration::clearFileNameSegmentOverride() {
  m_engine->options().recordingOutputFileNameSegmentOverride.reset();
  orchestrator().pendingTargets().outputFileNameSegment.reset();
}

bool QuilloraMobilityCoreIntegration::hasFinalizingWork() const { return m_engine->hasFinalizingWork(); }

// ---- stop and engine events -------------------------------------------------------------------

void QuilloraMobilityCoreIntegration::stop(RecordingStopCompletion completion) {
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Stopping recording"));
  m_manualStopRequested = true;
  m_stopFinalized = false;
  if (RecordingStopCompletion previous = std::exchange(m_stopCompletion, nullptr))
    previous(EngineResult<QList<QUrl>>(EngineFailure(recordingOperationCancelledError())));
  m_stopCompletion = std::move(completion);
  // Nothing records: no engine will come back to idle, so the stop is answered on the next turn.
  const bool nothingRuns = !m_engine->currentKind() && !m_engine->isStarting() && !m_engine->isStopping();
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.async([this, alive, nothingRuns] {
    if (alive.expired()) return;
    m_engine->stop();
    if (nothingRuns) finalizeStop();
  });
}

void QuilloraMobilityCoreIntegration::captureEngineStateDidChange(MobilityCoreCaptureEngine*, MobilityCoreState state) {
  qlog(QStringLiteral("🎬 Quillora MobilityCore: State changed to ") + mobilityCoreStateName(state));
  onMain([this, state] { postStateChanged(state); });
  switch (state) {
    case MobilityCoreState::idle: onMain([this] { finalizeStop(); }); break;
    case MobilityCoreState::recording: onMain([this] { handleRecordingEntered(); }); break;
    case MobilityCoreState::stopping:
    case MobilityCoreState::finalizing: onMain([this, state] { recordStateTransition(state); }); break;
    case MobilityCoreState::paused:
      // A start the user paused before it began opens paused: that answers it as well.
      onMain([this] {
        if (!m_startCompletion) return;
        appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("state.paused"),
                   QStringLiteral("Engine entered .paused (paused before it began)"));
        std::exchange(m_startCompletion, nullptr)(std::nullopt);
      });
      break;
    case MobilityCoreState::ready: break;
  }
}

void QuilloraMobilityCoreIntegration::postStateChanged(MobilityCoreState state) {
  // One announcement per change: the second report of the same state is not news.
  if (state == m_lastPostedState) return;
  m_lastPostedState = state;
  m_center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(state));
}

void QuilloraMobilityCoreIntegration::handleRecordingEntered() {
  appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("state.recording"),
             QStringLiteral("Engine entered .recording"));
  if (RecordingStartCompletion completion = std::exchange(m_startCompletion, nullptr)) completion(std::nullopt);
}

void QuilloraMobilityCoreIntegration::recordStateTransition(MobilityCoreState state) {
  appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("state.transition"),
             QStringLiteral("Engine state: ") + mobilityCoreStateName(state));
}

void QuilloraMobilityCoreIntegration::captureEngineDidStartFile(MobilityCoreCaptureEngine*, const QUrl& url,
                                                                quint32 displayID) {
  qlog(QStringLiteral("🎬 Quillora MobilityCore: File started at %1 for display %2").arg(url.fileName()).arg(displayID));
  onMain([this, url, displayID] {
    appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("file.started"),
               QStringLiteral("Output started for display %1").arg(displayID), url.toLocalFile());
  });
}

void QuilloraMobilityCoreIntegration::captureEngineDidFinalizeFile(MobilityCoreCaptureEngine*, const QUrl& url,
                                                                   bool success,
                                                                   const std::optional<MobilityCoreError>& error) {
  qlog(QStringLiteral("🎬 Quillora MobilityCore: File finalized at %1, success=%2").arg(url.fileName(), integrationBool(success)));
  onMain([this, url, success, error] { verifyFinalizedFile(url, success, error); });
}

void QuilloraMobilityCoreIntegration::verifyFinalizedFile(const QUrl& url, bool success,
                                                          const std::optional<MobilityCoreError>& error) {
  using Level = SubsystemDiagnosticsBuffer::Level;
  const QString path = url.toLocalFile();
  const bool usable = recordingFileIsUsable(url);
  if (!success && error && error->kind() == MobilityCoreError::Kind::recordingCutShort && usable) {
    qlog(QStringLiteral("⚠️ Quillora MobilityCore: %1 holds the recording only up to the failure (%2)")
             .arg(url.fileName(), error->reason()));
    appendLine(int(Level::warning), QStringLiteral("file.cutShort"), error->description(), path);
    m_cutShortFiles.append(url);
    m_cutShortReasons.insert(url, error->reason());
    m_recordedFiles.append(url);
    return;
  }
  if (success) {
    appendLine(int(Level::info), QStringLiteral("file.finalized"), QStringLiteral("File finalized success=true"), path);
  } else if (usable) {
    qlog(QStringLiteral("⚠️ Quillora MobilityCore: Verification reported failure but output file exists (%1) — treating as saved for stop completion")
             .arg(url.fileName()));
    appendLine(int(Level::warning), QStringLiteral("file.finalized"), QStringLiteral("Verification false but file on disk"), path);
  } else if (error) {
    appendLine(int(Level::error), QStringLiteral("file.finalized"), QStringLiteral("Finalize failed and file missing/invalid"),
               path + QLatin1Char('\n') + error->description());
    m_currentError = error;
    return;
  } else {
    appendLine(int(Level::error), QStringLiteral("file.finalized"), QStringLiteral("Finalize failed (no error object)"), path);
    return;
  }
  m_recordedFiles.append(url);
}

void QuilloraMobilityCoreIntegration::captureEngineDidFail(MobilityCoreCaptureEngine*, const MobilityCoreError& error) {
  qlog(QStringLiteral("❌ Quillora MobilityCore: Engine error - ") + error.description());
  onMain([this, error] { handleEngineError(error); });
}

void QuilloraMobilityCoreIntegration::captureEngineRecordingInterrupted(MobilityCoreCaptureEngine*, const QString& reason) {
  qlog(QStringLiteral("⚠️ Quillora MobilityCore: Recording interrupted - ") + reason);
  onMain([this, reason] {
    appendLine(int(SubsystemDiagnosticsBuffer::Level::error), QStringLiteral("engine.interrupted"),
               QStringLiteral("Recording stopped: ") + reason);
    m_center.post(QStringLiteral("MobilityCoreRecordingInterrupted"), {}, {{QStringLiteral("reason"), reason}});
  });
}

void QuilloraMobilityCoreIntegration::captureEngineRecordsWithoutMicrophone(MobilityCoreCaptureEngine*,
                                                                             const QString& reason) {
  onMain([this, reason] {
    appendLine(int(SubsystemDiagnosticsBuffer::Level::warning), QStringLiteral("engine.microphone"),
               QStringLiteral("Recording without sound: ") + reason);
    m_center.post(QStringLiteral("MobilityCoreRecordingWithoutMicrophone"), {}, {{QStringLiteral("reason"), reason}});
  });
}

void QuilloraMobilityCoreIntegration::captureEngineRecordsAnotherDisplay(MobilityCoreCaptureEngine*, const QString& name) {
  onMain([this, name] {
    appendLine(int(SubsystemDiagnosticsBuffer::Level::info), QStringLiteral("engine.display"),
               QStringLiteral("Recording the display the desktop's chooser gave: ") + name);
    // The engine knows the display by its output's name; the user, by the name the desktop gives it.
    QString shown = name;
    for (const ScreenDescription& screen : ScreenDescriptions::current())
      if (screen.connectorName == name && !screen.name.trimmed().isEmpty()) shown = screen.name.trimmed();
    m_center.post(QStringLiteral("MobilityCoreRecordingAnotherDisplay"), {}, {{QStringLiteral("display"), shown}});
  });
}

void QuilloraMobilityCoreIntegration::captureEngineDidCountFrames(MobilityCoreCaptureEngine*, const QUrl& url,
                                                                  const RecordingFrameCounts& counts) {
  onMain([this, url, counts] {
    appendLine(int(counts.skipped > 0 ? SubsystemDiagnosticsBuffer::Level::warning : SubsystemDiagnosticsBuffer::Level::info),
               QStringLiteral("frames.counted"), counts.summary(), url.toLocalFile());
    if (!m_frameCounts) m_frameCounts = RecordingFrameCounts{};
    m_frameCounts->add(counts);
  });
}

void QuilloraMobilityCoreIntegration::handleEngineError(const MobilityCoreError& error) {
  appendLine(int(SubsystemDiagnosticsBuffer::Level::error), QStringLiteral("engine.error"), error.description());
  m_currentError = error;
  if (RecordingStartCompletion completion = std::exchange(m_startCompletion, nullptr)) {
    endSession(QStringLiteral("engine error before/during start"));
    completion(EngineFailure(error));
  }
}

void QuilloraMobilityCoreIntegration::finalizeStop() {
  using Level = SubsystemDiagnosticsBuffer::Level;
  if (!m_manualStopRequested) {
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Ignoring automatic idle state transition - manual stop not requested"));
    return;
  }
  // The engine and the facade can both report idle: the stop is answered once.
  if (m_stopFinalized) {
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Ignoring repeated idle state - stop already finalized"));
    return;
  }
  m_stopFinalized = true;
  RecordingStopCompletion completion = std::exchange(m_stopCompletion, nullptr);
  const QList<QUrl> files = m_recordedFiles;
  const std::optional<MobilityCoreError> error = m_currentError;
  m_lastStopCutShortFiles = std::exchange(m_cutShortFiles, {});
  m_lastStopFrameCounts = std::exchange(m_frameCounts, std::nullopt);
  m_recordedFiles.clear();
  m_currentError.reset();

  const int n = int(files.size());
  if (n > 0) {
    if (m_lastStopCutShortFiles.isEmpty())
      qlog(QStringLiteral("✅ Quillora MobilityCore: Stop completed successfully with %1 file(s) saved").arg(n));
    else
      qlog(QStringLiteral("⚠️ Quillora MobilityCore: Stop completed with %1 file(s) kept, %2 of them cut short")
               .arg(n)
               .arg(m_lastStopCutShortFiles.size()));
    if (error) {
      qlog(QStringLiteral("⚠️ Quillora MobilityCore: Some files had errors during finalization, but %1 file(s) were saved successfully").arg(n));
      appendLine(int(Level::warning), QStringLiteral("finalize.partial"),
                 QStringLiteral("Some finalize errors but files present"), error->description());
    } else {
      QStringList paths;
      for (const QUrl& url : files) paths << url.toLocalFile();
      appendLine(int(Level::info), QStringLiteral("finalize.success"), QStringLiteral("Saved %1 file(s)").arg(n),
                 paths.join(QLatin1Char('\n')));
    }
    endSession(QStringLiteral("success"));
    if (completion) completion(EngineResult<QList<QUrl>>(files));
    return;
  }
  if (error) {
    qlog(QStringLiteral("❌ Quillora MobilityCore: Stop completed with error and no saved files - ") + error->description());
    appendLine(int(Level::error), QStringLiteral("finalize.noFiles"), QStringLiteral("Stop completed with no saved files"),
               error->description());
    endSession(QStringLiteral("failed: no output files"));
    if (completion) completion(EngineResult<QList<QUrl>>(EngineFailure(*error)));
    return;
  }
  qlog(QStringLiteral("❌ Quillora MobilityCore: Stop completed with no files saved and no error"));
  appendLine(int(Level::error), QStringLiteral("finalize.noFiles"), QStringLiteral("Stop completed with no files and no NSError set"));
  endSession(QStringLiteral("failed: no files, no error"));
  if (completion) completion(EngineResult<QList<QUrl>>(EngineFailure(noFilesSavedError())));
}
