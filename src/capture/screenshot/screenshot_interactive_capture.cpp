// The selection screenshot: our screenshot tool lets the user drag a region or click a window.
//
// The tool writes to a private staging file in our runtime folder. Only a result that decodes to
// an image is published, under the name of the request (or the next free one, should it be taken
// by then); nothing in the user's folder is ever removed or replaced.
#include "capture/screenshot/screenshot_manager.h"

#include "capture/screenshot/desktop_capture_notice.h"
#include "capture/screenshot/screenshot_flow_support.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "history/screenshot_file_extension.h"
#include "platform/desktop/portal_request.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

using namespace ScreenshotFlow;

namespace {

// Copies the tool's staged file (on another file system, usually) into a hidden file beside the
// destination and publishes that without replacing anything. The path written, or empty (with
// the failed write's errno in `errorNumber`, 0 when none was told).
QString publishStagedCopy(const QString& staged, const QString& destination, QString* error, int* errorNumber) {
  QFile source(staged);
  if (!source.open(QIODevice::ReadOnly)) {
    *error = source.errorString();
    return {};
  }
  const QByteArray bytes = source.readAll();
  source.close();
  const QString beside = NoClobberFile::stagingPath(destination);
  errno = 0;
  if (!AtomicFile::createExclusive(beside, bytes, error)) {  // it removes what it created
    *errorNumber = errno;
    return {};
  }
  const QString published = NoClobberFile::publish(beside, destination, error);
  if (published.isEmpty()) {
    *errorNumber = errno;
    QFile::remove(beside);
  }
  return published;
}

}  // namespace

bool ScreenshotManager::isInteractiveCaptureRunning() const {
  return (m_tool && m_tool->state() != QProcess::NotRunning) || m_launchAfterStop.has_value();
}

void ScreenshotManager::startInteractiveCapture(const QString& format, const QString& extension,
                                                const QString& fileName, const QString& filePath,
                                                const QString& /*folder*/, const QString& stamp) {
  const bool bridge = screenshotFormatNeedsPNGBridge(format);
  InteractiveCaptureContext context;
  context.fileName = fileName;
  context.bridge = bridge;
  context.finalPath = filePath;
  const QString toolFormat = bridge ? QStringLiteral("png") : extension;
  const QString staging = m_env.stagingFolder ? m_env.stagingFolder() : StandardFolders::runtime();
  context.toolOutputPath = QDir(staging).filePath(sanitizedScreenshotFileName(
      QStringLiteral("Screenshot ") + stamp + QStringLiteral(".interactive.") + Uuid::make().left(8) +
      QLatin1Char('.') + toolFormat));
  context.arguments = {QStringLiteral("-i"), QStringLiteral("-x"), QStringLiteral("-t"), toolFormat,
                       context.toolOutputPath};
  terminateStuckScreencapture();
  context.run = ++m_run;
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("interactive screencapture format=") + format +
                                                     QStringLiteral(" bridge_png=") + yesNo(bridge));
  if (!m_env.askDesktopBeforeTool) {
    launchTool(context);
    return;
  }
  // The desktop's first "may screenshots be taken?" is asked here, not by the tool: the answer
  // goes to whoever asked, and a tool ended meanwhile would take it along, to be asked again. A
  // newer selection ends the older one's wait at once (the desktop's dialog stays for the newer).
  if (m_questionWait) m_questionWait->withdraw();
  m_questionWait = std::make_shared<PortalRequest::Withdrawal>();
  const std::shared_ptr<const PortalRequest::Withdrawal> wait = m_questionWait;
  QPointer<ScreenshotManager> self(this);
  const ScreenshotEnvironment env = m_env;
  runOffInterfaceThread([self, env, context, wait] {
    const bool goOn = env.askDesktopBeforeTool(wait);
    env.scheduler->async([self, goOn, context, wait] {
      if (!self) return;
      if (self->m_questionWait == wait) self->m_questionWait.reset();
      // A newer request, a cancel or a quit while the desktop asked: no tool for this one.
      if (!goOn || context.run != self->m_run || self->m_stoppedRun == context.run) {
        qlog(QStringLiteral("🛑 Screenshot selection dropped while the desktop asked the user"));
        SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("dropped while the desktop asked"));
        return;
      }
      self->launchTool(context);
    });
  });
}

void ScreenshotManager::launchTool(const InteractiveCaptureContext& context) {
  // Two selections at once would fight over the pointer and the keyboard: a stopped tool that
  // has not ended yet is waited for, from its own end (see the finished handler below).
  if (!m_stoppingTools.empty()) {
    qlog(QStringLiteral("⏳ Screenshot selection waits for the stopped screenshot tool to end"));
    m_launchAfterStop = context;
    return;
  }
  std::unique_ptr<QProcess> process = m_env.makeProcess(m_env.toolPath, context.arguments);
  if (!process) {
    qlog(QStringLiteral("❌ Failed to create secure process for screencapture"));
    entry(Level::error, QStringLiteral("screencapture.process"),
          QStringLiteral("Failed to create secure process for screencapture"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("process create failed"));
    return;
  }
  QProcess* raw = process.get();
  // Each end is handled on the main queue, after whatever the main thread is doing now. The tool
  // is owned (and counts as running) from the start on, so that a cancel or a quit reaches it
  // while it is still starting.
  QPointer<ScreenshotManager> self(this);
  connect(raw, &QProcess::finished, this, [self, raw, context](int exitCode, QProcess::ExitStatus exitStatus) {
    const bool crashed = exitStatus == QProcess::CrashExit;
    self->m_env.scheduler->async([self, raw, exitCode, crashed, context] {
      if (!self) return;
      self->forgetTool(raw);
      self->handleInteractiveCaptureResult(exitCode, crashed, context);
      self->launchWaitingSelection();
    });
  });
  // The start is followed through its signals, never waited for: an exec slowed by a loaded
  // machine or a cold disk would hold the interface meanwhile.
  connect(raw, &QProcess::started, this, [self, raw, context] {
    self->m_env.scheduler->async([self, raw, context] {
      if (self) self->toolStarted(raw, context);
    });
  });
  connect(raw, &QProcess::errorOccurred, this, [self, raw, context](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // a started tool's end comes through finished
    const QString reason = raw->errorString();
    self->m_env.scheduler->async([self, raw, reason, context] {
      if (self) self->toolFailedToStart(raw, reason, context);
    });
  });
  m_tool = std::move(process);
  raw->start();
}

void ScreenshotManager::toolStarted(QProcess* tool, const InteractiveCaptureContext& context) {
  // A tool stopped while it started is ended by the stop's own escalation.
  if (m_tool.get() != tool) return;
  // A selection nobody finishes is ended like a cancelled one, so the service is never held.
  if (m_env.toolTimeoutMs > 0) {
    QPointer<QProcess> watched(tool);
    QTimer::singleShot(m_env.toolTimeoutMs, this, [this, watched] {
      if (watched && m_tool.get() == watched.data() && isInteractiveCaptureRunning()) {
        qlog(QStringLiteral("⚠️ Screenshot selection timed out; stopping the screenshot tool"));
        terminateStuckScreencapture();
      }
    });
  }
  qlog(QStringLiteral("🚀 HOTKEY: screencapture started (interactive=yes)"));
  entry(Level::info, QStringLiteral("screencapture.run"), QStringLiteral("Launched screencapture"),
        context.arguments.join(QLatin1Char(' ')));
}

void ScreenshotManager::toolFailedToStart(QProcess* tool, const QString& error, const InteractiveCaptureContext& context) {
  const bool stopped = m_tool.get() != tool;  // cancelled, or a quit, while it was starting
  tool->disconnect(this);
  forgetTool(tool);
  qlog(QStringLiteral("❌ Failed to start screenshot: ") + error);
  entry(Level::error, QStringLiteral("screencapture.launch"), QStringLiteral("Failed to start screencapture process"),
        error);
  if (stopped) {
    if (context.run == m_run) SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("user cancelled"));
  } else {
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("launch failed"));
    // The user pressed for a selection and sees none: say so (a missing or broken installation).
    notify(notSavedTitle(), QStringLiteral("Screenshot was not saved: the selection tool quillora-screencapture could not be started."));
  }
  launchWaitingSelection();
}

// The selection asked for while an earlier one was being stopped starts once none is left,
// never beside it.
void ScreenshotManager::launchWaitingSelection() {
  if (!m_stoppingTools.empty() || !m_launchAfterStop) return;
  const InteractiveCaptureContext next = *m_launchAfterStop;
  m_launchAfterStop.reset();
  if (next.run == m_run && m_stoppedRun != next.run) launchTool(next);
}

void ScreenshotManager::terminateStuckScreencapture() {
  if (m_launchAfterStop) {
    qlog(QStringLiteral("🛑 Screenshot selection dropped before its tool started"));
    m_launchAfterStop.reset();
  }
  if (!isInteractiveCaptureRunning()) return;
  m_stoppedRun = m_run;
  QProcess* raw = m_tool.get();
  m_stoppingTools.push_back(std::move(m_tool));
  // Only our own child, by its PID: never other programs of the same name. Its end reaches the
  // finished handler; nothing here waits for it, as a tool that ignores the request (or is
  // stopped) would hold the interface meanwhile.
  const qint64 pid = raw->processId();
  if (pid > 0) ::kill(pid_t(pid), SIGTERM);
  QTimer::singleShot(150, raw, [raw] {
    if (raw->state() == QProcess::NotRunning) return;
    qlog(QStringLiteral("⚠️ Screenshot tool still running after SIGTERM; killing it"));
    raw->kill();
  });
}

void ScreenshotManager::forgetTool(QProcess* tool) {
  if (m_tool.get() == tool) {
    m_tool.release()->deleteLater();
    return;
  }
  for (auto it = m_stoppingTools.begin(); it != m_stoppingTools.end(); ++it) {
    if (it->get() != tool) continue;
    it->release()->deleteLater();
    m_stoppingTools.erase(it);
    return;
  }
}

// At quit and destruction no event loop is left to follow a tool's end or escalate: every tool of
// ours still running is killed outright (it keeps nothing a clean end would save) and reaped.
void ScreenshotManager::endToolsNow() {
  m_launchAfterStop.reset();
  if (isInteractiveCaptureRunning()) m_stoppedRun = m_run;
  if (m_tool) m_stoppingTools.push_back(std::move(m_tool));
  for (const std::unique_ptr<QProcess>& tool : m_stoppingTools) {
    if (tool->state() == QProcess::NotRunning) continue;
    tool->disconnect(this);
    // Asked first: one ended while the desktop takes its still waits a moment for the desktop's
    // file, takes it away and puts back what its request moved out of the desktop's way before it
    // goes; any other goes at once.
    tool->terminate();
    if (tool->waitForFinished(3000)) continue;
    tool->kill();
    tool->waitForFinished(1000);
  }
}

void ScreenshotManager::handleInteractiveCaptureResult(int status, bool crashed, const InteractiveCaptureContext& context) {
  const bool exists = QFileInfo::exists(context.toolOutputPath);
  const bool stoppedByUs = m_stoppedRun == context.run;
  if (context.run != m_run || stoppedByUs) {
    // Replaced by a newer request, or stopped by a cancel or a time-out: a cancelled selection.
    // The staged file, if any, is ours alone.
    qlog(QStringLiteral("🛑 Screenshot canceled by user (interactive, status=") + QString::number(status) +
         QStringLiteral(")"));
    if (exists) QFile::remove(context.toolOutputPath);
    if (context.run != m_run) return;
    entry(Level::info, QStringLiteral("screencapture.cancel"), QStringLiteral("User cancelled interactive capture"),
          QStringLiteral("status=") + QString::number(status));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("user cancelled"));
    return;
  }
  const bool toolSucceeded = status == 0 && !crashed;
  if (!exists) {
    if (toolSucceeded) {
      // The tool ends without a file when the user cancels.
      qlog(QStringLiteral("🛑 Screenshot canceled by user (interactive, status=") + QString::number(status) +
           QStringLiteral(")"));
      entry(Level::info, QStringLiteral("screencapture.cancel"), QStringLiteral("User cancelled interactive capture"),
            QStringLiteral("status=") + QString::number(status));
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("user cancelled"));
    } else {
      // A tool that failed (it could not capture or write) is a failure the user hears about.
      failInteractiveCapture(status, false, context);
    }
    return;
  }
  // Decoding, converting and publishing happen on a worker.
  QPointer<ScreenshotManager> self(this);
  const ScreenshotEnvironment env = m_env;
  const StillInProgress inProgress = beginStill();
  runOffInterfaceThread([self, env, status, toolSucceeded, context, inProgress] {
    InteractiveOutcome outcome;
    const std::optional<QImage> image =
        toolSucceeded ? ScreenshotImageHelpers::readUsableScreenshot(context.toolOutputPath) : std::nullopt;
    if (!image) {
      outcome.kind = InteractiveOutcome::Kind::invalid;
    } else if (!context.bridge) {
      outcome.path = publishStagedCopy(context.toolOutputPath, context.finalPath, &outcome.error, &outcome.errorNumber);
      outcome.kind = outcome.path.isEmpty() ? InteractiveOutcome::Kind::publishFailed : InteractiveOutcome::Kind::saved;
    } else if (const std::optional<QString> written = encodeFinalFormat(env, *image, context.finalPath,
                                                                        QStringLiteral("selection"), &outcome.errorNumber)) {
      outcome.kind = InteractiveOutcome::Kind::saved;
      outcome.path = *written;
    } else {
      outcome.kind = InteractiveOutcome::Kind::conversionFailed;
    }
    QFile::remove(context.toolOutputPath);
    std::optional<QString> published;
    if (outcome.kind == InteractiveOutcome::Kind::saved) published = outcome.path;
    const PendingSaves::Token listing = awaitingRecord(published);
    env.scheduler->async([self, status, outcome, context, inProgress, listing] {
      if (self) self->finishInteractiveCapture(status, outcome, context);
    });
  });
}

void ScreenshotManager::finishInteractiveCapture(int status, const InteractiveOutcome& outcome,
                                                 const InteractiveCaptureContext& context) {
  if (context.run != m_run) return;  // a newer request took over meanwhile
  if (outcome.kind != InteractiveOutcome::Kind::invalid && letGoByTheQuit(QStringLiteral("screenshot"))) {
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("let go by the quit"));
    return;
  }
  switch (outcome.kind) {
    case InteractiveOutcome::Kind::saved:
      reportInteractiveSave(outcome.path, context);
      return;
    case InteractiveOutcome::Kind::conversionFailed:
      qlog(QStringLiteral("❌ Failed to encode interactive screenshot as ") + QFileInfo(context.finalPath).suffix().toLower());
      entry(Level::error, QStringLiteral("convert"), QStringLiteral("writeImage failed for final format"),
            context.finalPath);
      notify(notSavedTitle(), outcome.errorNumber ? writeFailedBody(outcome.errorNumber) : conversionFailedBody());
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("conversion write failed"));
      return;
    case InteractiveOutcome::Kind::publishFailed:
      qlog(QStringLiteral("❌ Could not write screenshot ") + QFileInfo(context.finalPath).fileName() +
           QStringLiteral(": ") + outcome.error);
      entry(Level::error, QStringLiteral("write.fail"), QStringLiteral("Write failed or verification failed"),
            context.finalPath);
      notify(notSavedTitle(), writeFailedBody(outcome.errorNumber));
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("failed"));
      return;
    case InteractiveOutcome::Kind::invalid:
      break;
  }
  if (context.attemptsLeft > 0) {
    qlog(QStringLiteral("🔁 Screenshot produced invalid/empty output (status=") + QString::number(status) +
         QStringLiteral("). Retrying once..."));
    entry(Level::warning, QStringLiteral("screencapture.retry"), QStringLiteral("Invalid output; retrying"),
          QStringLiteral("status=") + QString::number(status));
    terminateStuckScreencapture();
    if (m_env.activateApplication) m_env.activateApplication();
    QPointer<ScreenshotManager> weak(this);
    m_env.scheduler->after(250, [weak, context] {
      if (weak) weak->relaunchInteractiveCapture(context);
    });
    return;
  }
  failInteractiveCapture(status, true, context);
}

void ScreenshotManager::failInteractiveCapture(int status, bool exists, const InteractiveCaptureContext& context) {
  qlog(QStringLiteral("❌ Screenshot failed or empty output (status=") + QString::number(status) + QStringLiteral(")"));
  entry(Level::error, QStringLiteral("screencapture.fail"), QStringLiteral("Screenshot failed or invalid output"),
        QStringLiteral("status=") + QString::number(status) + QStringLiteral(" path=") + context.toolOutputPath +
            QStringLiteral(" exists=") + yesNo(exists));
  // The desktop's own answer, when the tool could not have its still, is what the user reads.
  const QString notice = ScreenshotToolStatus::notice(status);
  notify(notSavedTitle(), notice.isEmpty() ? fileMissingBody() : notice);
  SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("failed"));
}

void ScreenshotManager::relaunchInteractiveCapture(const InteractiveCaptureContext& context) {
  if (context.run != m_run) return;  // a newer request took over meanwhile
  if (m_stoppedRun == context.run) {  // cancelled while waiting to retry
    qlog(QStringLiteral("🛑 Screenshot canceled by user (interactive, retry)"));
    entry(Level::info, QStringLiteral("screencapture.cancel"), QStringLiteral("User cancelled interactive capture"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("user cancelled"));
    return;
  }
  InteractiveCaptureContext retry = context;
  retry.attemptsLeft = context.attemptsLeft - 1;
  launchTool(retry);
}

void ScreenshotManager::reportInteractiveSave(const QString& path, const InteractiveCaptureContext& context) {
  qlog(QStringLiteral("✅ Screenshot saved: ") + QFileInfo(path).fileName());
  const QString size = fileSizeDescription(path);
  entry(Level::info, QStringLiteral("screencapture.ok"), QStringLiteral("Interactive screenshot saved"),
        path + QLatin1Char('\n') + size);
  ensureMaxQuality(path);
  recordSavedScreenshot(path, true);
  notify(QStringLiteral("Screenshot Captured"), QStringLiteral("Saved to ") + folderName());
  qlog(QStringLiteral("📸 Screenshot logged: ") + context.fileName);
  SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("interactive success"));
}
