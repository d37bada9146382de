#include "capture/screenshot/screenshot_manager.h"

#include "capture/targets/window_manager_overlay_controller.h"
#include "diagnostics/subsystem_diagnostics_buffer.h"
#include "history/log_manager.h"
#include "history/screenshot_file_extension.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QPointer>
#include <QThreadPool>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <signal.h>
#include <sys/types.h>

using Level = SubsystemDiagnosticsBuffer::Level;

namespace {

void entry(Level level, const QString& event, const QString& message, const QString& details = {}) {
  SubsystemDiagnosticsBuffer::screenshot().append(level, event, message, details);
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A file that exists and holds at least one byte.
bool hasContent(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

bool usableScreenshotFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 1024;
}

const QString kNotSavedTitle = QStringLiteral("Screenshot Not Saved");
const QString kFileMissingBody = QStringLiteral("Screenshot was not saved (file missing).");
const QString kConversionFailedBody = QStringLiteral("Screenshot was not saved (conversion failed).");

}  // namespace

const QString ScreenshotManager::screenshotDidSaveNotification = QStringLiteral("quilloraScreenshotDidSave");
bool ScreenshotManager::s_notificationPermissionRequested = false;

ScreenshotManager& ScreenshotManager::shared() {
  static auto* instance = new ScreenshotManager(ScreenshotEnvironment::standard());
  return *instance;
}

ScreenshotManager::ScreenshotManager(ScreenshotEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

ScreenshotManager::~ScreenshotManager() {
  // A tool still running belongs to us: it must not outlive the service.
  terminateStuckScreencapture();
}

const QStringList& ScreenshotManager::allowedScreenshotTypes() {
  static const QStringList types{QStringLiteral("full"), QStringLiteral("selection")};
  return types;
}

bool ScreenshotManager::isScreenshotBlocked() const {
  if (!m_env.isRecording()) return false;
  return !m_env.allowScreenshotsDuringRecording();
}

void ScreenshotManager::showScreenshotBlockedNotification() {
  m_env.showBlockedNotice(QStringLiteral("Screenshot Blocked"),
                          QStringLiteral("Screenshots are disabled while recording is active"));
}

QString ScreenshotManager::formatName() const { return m_env.screenshotFormat().toUpper(); }

QString ScreenshotManager::timestamp() const {
  return m_env.scheduler->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString ScreenshotManager::outputFolder() const { return m_env.outputDirectory(); }

QString ScreenshotManager::folderName() const { return QFileInfo(outputFolder()).fileName(); }

// Names are unique only to the second; a second capture in the same second takes "name 2.ext"
// instead of replacing the first.
QString ScreenshotManager::freePathFor(const QString& folder, const QString& fileName) const {
  return QDir(folder).filePath(AtomicFile::freeFileName(folder, sanitizedScreenshotFileName(fileName)));
}

void ScreenshotManager::notify(const QString& title, const QString& body) { m_env.showNotification(title, body); }

QString ScreenshotManager::sanitizedScreenshotFileName(const QString& name) {
  static const QString removed = QStringLiteral("\\/:*?\"<>|");
  QString result;
  result.reserve(name.size());
  for (const QChar c : name)
    if (!removed.contains(c)) result.append(c);
  // 255 user-perceived characters: count grapheme clusters, not code units.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result);
  int clusters = 0;
  qsizetype cut = -1;
  while (finder.toNextBoundary() != -1) {
    if (++clusters == 255) {
      cut = finder.position();
      break;
    }
  }
  if (cut >= 0 && cut < result.size()) result.truncate(cut);
  return result;
}

QString ScreenshotManager::fileSizeDescription(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("size_bytes=unknown");
  return QStringLiteral("size_bytes=") + QString::number(info.size());
}

std::optional<QString> ScreenshotManager::writeFinalFormat(const QImage& image, const QString& destination,
                                                           const QString& label) {
  const QString extension = QFileInfo(destination).suffix().toLower();
  if (extension == QLatin1String("webp")) return m_env.convertToWebP(image, destination, label);
  if (extension == QLatin1String("avif")) {
    if (m_env.avifEncoderAvailable()) return m_env.convertToAVIF(image, destination, label);
    if (m_env.builtInAVIFAvailable()) {
      QString written;
      if (m_env.writeImage(image, destination, QStringLiteral("avif"), &written)) return written;
      return std::nullopt;
    }
    qlog(QStringLiteral("❌ AVIF encoder not found (") + label +
         QStringLiteral("): bundled avifenc missing and Image I/O has no AVIF encoder"));
    entry(Level::error, QStringLiteral("avif"),
          QStringLiteral("AVIF encoder not found (bundled avifenc missing; Image I/O cannot write AVIF)"));
    return std::nullopt;
  }
  QString written;
  if (m_env.writeImage(image, destination, extension, &written)) return written.isEmpty() ? destination : written;
  return std::nullopt;
}

void ScreenshotManager::ensureMaxQuality(const QString& path) {
  const QString format = formatName();
  if (format != QLatin1String("JPEG") && format != QLatin1String("HEIC")) return;
  // The writers encode JPEG and HEIC at full quality in the first place, so the file is already
  // what a re-encode would give; nothing is run.
  qlog(QStringLiteral("✅ ensureMaxQuality: ") + QFileInfo(path).fileName() +
       QStringLiteral(" was encoded at max quality when written"));
}

void ScreenshotManager::recordSavedScreenshot(const QString& path, bool reveal) {
  if (m_env.history) m_env.history->addEvent(path, LogManager::EventType::screenshot);
  m_env.center->post(screenshotDidSaveNotification, {},
                     {{QStringLiteral("fileURL"), QUrl::fromLocalFile(path)}});
  if (reveal) m_env.revealSavedFiles({path});
}

// ---------------------------------------------------------------------------------------------
// Requests

void ScreenshotManager::takeScreenshotWithInstructions(const QString& type) {
  if (isScreenshotBlocked()) {
    qlog(QStringLiteral("🚫 Screenshot blocked: Recording is active"));
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("takeScreenshotWithInstructions blocked"));
    entry(Level::warning, QStringLiteral("blocked"), QStringLiteral("Screenshot blocked while recording"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("blocked"));
    showScreenshotBlockedNotification();
    return;
  }
  if (!allowedScreenshotTypes().contains(type, Qt::CaseSensitive)) {
    qlog(QStringLiteral("🚨 SECURITY: Invalid screenshot type: ") + type);
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("invalid type=") + type);
    entry(Level::error, QStringLiteral("security"), QStringLiteral("Invalid screenshot type"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("invalid type"));
    return;
  }
  qlog(QStringLiteral("🎯 HOTKEY: ") + type + QStringLiteral(" Screenshot - IMMEDIATE EXECUTION"));
  if (!s_notificationPermissionRequested) {
    s_notificationPermissionRequested = true;
    if (m_env.requestNotificationPermission)
      m_env.requestNotificationPermission([](bool granted, const QString& error) {
        if (granted) qlog(QStringLiteral("✅ Notification permission granted"));
        else qlog(QStringLiteral("❌ Notification permission denied: ") +
                  (error.isEmpty() ? QStringLiteral("Unknown error") : error));
      });
  }
  const QString folder = outputFolder();
  const QString stamp = timestamp();
  const QString format = formatName();
  const QString extension = screenshotFileExtension(format);
  const QString filePath = freePathFor(folder, QStringLiteral("Screenshot ") + stamp + QLatin1Char('.') + extension);
  const QString fileName = QFileInfo(filePath).fileName();
  if (type == QLatin1String("full")) {
    const auto display = m_env.mainDisplayID();
    if (!display) {
      qlog(QStringLiteral("❌ Could not resolve main display ID for full screenshot"));
      SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("full_display missing main screen"));
      entry(Level::error, QStringLiteral("display"), QStringLiteral("Could not resolve main display ID"));
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("failed"));
      return;
    }
    startDisplayStill({format, *display, filePath, QStringLiteral("full"), {}});
    return;
  }
  startInteractiveCapture(format, extension, fileName, filePath, folder, stamp);
}

// ---------------------------------------------------------------------------------------------
// Interactive selection through the screenshot tool

bool ScreenshotManager::isInteractiveCaptureRunning() const {
  return m_tool && m_tool->state() != QProcess::NotRunning;
}

void ScreenshotManager::startInteractiveCapture(const QString& format, const QString& extension,
                                                const QString& fileName, const QString& filePath,
                                                const QString& folder, const QString& stamp) {
  const bool bridge = screenshotFormatNeedsPNGBridge(format);
  InteractiveCaptureContext context;
  context.fileName = fileName;
  QString toolFormat = extension;
  if (bridge) {
    toolFormat = QStringLiteral("png");
    context.toolOutputPath = QDir(folder).filePath(sanitizedScreenshotFileName(
        QStringLiteral("Screenshot ") + stamp + QStringLiteral(".interactive.") + Uuid::make().left(8) +
        QStringLiteral(".png")));
    context.finalPath = filePath;
  } else {
    context.toolOutputPath = filePath;
  }
  context.arguments = {QStringLiteral("-i"), QStringLiteral("-x"), QStringLiteral("-t"), toolFormat,
                       context.toolOutputPath};
  terminateStuckScreencapture();
  context.run = ++m_run;
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("interactive screencapture format=") + format +
                                                     QStringLiteral(" bridge_png=") + yesNo(bridge));
  launchTool(context);
}

bool ScreenshotManager::launchTool(const InteractiveCaptureContext& context) {
  std::unique_ptr<QProcess> process = m_env.makeProcess(m_env.toolPath, context.arguments);
  if (!process) {
    qlog(QStringLiteral("❌ Failed to create secure process for screencapture"));
    entry(Level::error, QStringLiteral("screencapture.process"),
          QStringLiteral("Failed to create secure process for screencapture"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("process create failed"));
    return false;
  }
  QProcess* raw = process.get();
  // The exit is handled on the main queue, after whatever the main thread is doing now.
  QPointer<ScreenshotManager> self(this);
  connect(raw, &QProcess::finished, this, [self, raw, context](int exitCode, QProcess::ExitStatus) {
    const int status = exitCode;
    self->m_env.scheduler->async([self, raw, status, context] {
      if (!self) return;
      if (self->m_tool.get() == raw) self->m_tool.release()->deleteLater();
      self->handleInteractiveCaptureResult(status, context);
    });
  });
  raw->start();
  if (!raw->waitForStarted(5000)) {
    const QString error = raw->errorString();
    raw->disconnect(this);
    qlog(QStringLiteral("❌ Failed to start screenshot: ") + error);
    entry(Level::error, QStringLiteral("screencapture.launch"), QStringLiteral("Failed to start screencapture process"),
          error);
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("launch failed"));
    return false;
  }
  m_tool = std::move(process);
  // A selection nobody finishes is ended like a cancelled one, so the service is never held.
  if (m_env.toolTimeoutMs > 0) {
    QPointer<QProcess> watched(raw);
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
  return true;
}

void ScreenshotManager::terminateStuckScreencapture() {
  if (!isInteractiveCaptureRunning()) return;
  // Only our own child, by its PID: never other programs of the same name.
  const qint64 pid = m_tool->processId();
  if (pid > 0) ::kill(pid_t(pid), SIGTERM);
  if (!m_tool->waitForFinished(150) && m_tool->state() != QProcess::NotRunning) {
    m_tool->kill();
    m_tool->waitForFinished(1000);
  }
}

void ScreenshotManager::handleInteractiveCaptureResult(int status, const InteractiveCaptureContext& context) {
  const bool exists = QFileInfo::exists(context.toolOutputPath);
  if (context.run != m_run) {
    // A run replaced by a newer request: its session is gone, only its leftovers are cleaned.
    qlog(QStringLiteral("🛑 Screenshot canceled by user (interactive, status=") + QString::number(status) +
         QStringLiteral(")"));
    if (exists && context.finalPath) QFile::remove(context.toolOutputPath);
    return;
  }
  const bool succeeded = status == 0 && usableScreenshotFile(context.toolOutputPath);
  if (succeeded && !context.finalPath) {
    reportInteractiveSave(context.toolOutputPath, context);
    return;
  }
  if (succeeded) {
    QImageReader reader(context.toolOutputPath);
    const QImage image = reader.read();
    if (image.isNull()) {
      qlog(QStringLiteral("❌ Could not read PNG from interactive capture for format conversion"));
      entry(Level::error, QStringLiteral("convert"), QStringLiteral("Could not read PNG bridge"), context.toolOutputPath);
      QFile::remove(context.toolOutputPath);
      notify(kNotSavedTitle, kConversionFailedBody);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("conversion read failed"));
      return;
    }
    const auto written = writeFinalFormat(image, *context.finalPath, QStringLiteral("selection"));
    QFile::remove(context.toolOutputPath);
    if (!written) {
      qlog(QStringLiteral("❌ Failed to encode interactive screenshot as ") +
           QFileInfo(*context.finalPath).suffix().toLower());
      entry(Level::error, QStringLiteral("convert"), QStringLiteral("writeImage failed for final format"),
            *context.finalPath);
      notify(kNotSavedTitle, kConversionFailedBody);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("conversion write failed"));
      return;
    }
    reportInteractiveSave(*written, context);
    return;
  }
  if (!exists) {
    qlog(QStringLiteral("🛑 Screenshot canceled by user (interactive, status=") + QString::number(status) +
         QStringLiteral(")"));
    entry(Level::info, QStringLiteral("screencapture.cancel"), QStringLiteral("User cancelled interactive capture"),
          QStringLiteral("status=") + QString::number(status));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("user cancelled"));
    return;
  }
  if (context.attemptsLeft > 0) {
    qlog(QStringLiteral("🔁 Screenshot produced invalid/empty output (status=") + QString::number(status) +
         QStringLiteral("). Retrying once..."));
    entry(Level::warning, QStringLiteral("screencapture.retry"), QStringLiteral("Invalid output; retrying"),
          QStringLiteral("status=") + QString::number(status));
    QFile::remove(context.toolOutputPath);
    terminateStuckScreencapture();
    if (m_env.activateApplication) m_env.activateApplication();
    QPointer<ScreenshotManager> weak(this);
    m_env.scheduler->after(250, [weak, context] {
      if (weak) weak->relaunchInteractiveCapture(context);
    });
    return;
  }
  qlog(QStringLiteral("❌ Screenshot failed or empty output (status=") + QString::number(status) + QStringLiteral(")"));
  entry(Level::error, QStringLiteral("screencapture.fail"), QStringLiteral("Screenshot failed or invalid output"),
        QStringLiteral("status=") + QString::number(status) + QStringLiteral(" path=") + context.toolOutputPath +
            QStringLiteral(" exists=") + yesNo(exists));
  const bool usable = usableScreenshotFile(context.toolOutputPath);
  if (!usable) {
    // A temporary bridge file that is not worth keeping is ours to remove; the user is told.
    if (context.finalPath) QFile::remove(context.toolOutputPath);
    notify(kNotSavedTitle, kFileMissingBody);
  } else if (context.finalPath) {
    QFile::remove(context.toolOutputPath);
    notify(kNotSavedTitle, kFileMissingBody);
  }
  SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("failed"));
}

void ScreenshotManager::relaunchInteractiveCapture(const InteractiveCaptureContext& context) {
  if (context.run != m_run) return;  // a newer request took over meanwhile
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

// ---------------------------------------------------------------------------------------------
// Display stills

void ScreenshotManager::takeFocusDisplayScreenshot() {
  if (isScreenshotBlocked()) {
    qlog(QStringLiteral("🚫 Screenshot blocked: Recording is active"));
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("focus_display blocked"));
    entry(Level::warning, QStringLiteral("blocked"), QStringLiteral("Focus Display screenshot blocked while recording"));
    SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("blocked"));
    showScreenshotBlockedNotification();
    return;
  }
  if (m_env.displayMode() != QLatin1String("multi")) {
    qlog(QStringLiteral("⚠️ Focus Display Screenshot requires Multi-Display Mode"));
    return;
  }
  qlog(QStringLiteral("🎯 Focus Display Screenshot — presenting picker"));
  if (!m_env.presentDisplayPicker) {
    qlog(QStringLiteral("⚠️ Focus Display Screenshot: no display picker is available"));
    return;
  }
  QPointer<ScreenshotManager> weak(this);
  m_env.presentDisplayPicker([weak](std::optional<quint32> displayID) {
    if (displayID && weak) weak->captureFocusDisplay(*displayID);
  });
}

void ScreenshotManager::captureFocusDisplay(quint32 displayID) {
  const QString label = m_env.displayLabel(displayID);
  const QString folder = outputFolder();
  const QString stamp = timestamp();
  const QString format = formatName();
  const QString extension = screenshotFileExtension(format);
  const QString filePath =
      freePathFor(folder, QStringLiteral("Screenshot ") + label + QLatin1Char(' ') + stamp + QLatin1Char('.') + extension);
  startDisplayStill({format, displayID, filePath, QStringLiteral("focus_display"), label});
}

void ScreenshotManager::startDisplayStill(const DisplayStillRequest& request) {
  const bool full = request.label == QLatin1String("full");
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(
      (full ? QStringLiteral("full_display SCK format=") : QStringLiteral("focus_display SCK format=")) +
      request.format + QStringLiteral(" displayID=") + QString::number(request.displayID));
  const QString exitDetail = full ? QStringLiteral("full_display SCK flow exit") : QStringLiteral("focus_display SCK flow exit");
  QPointer<ScreenshotManager> self(this);
  auto capture = m_env.captureDisplay;
  Scheduler* scheduler = m_env.scheduler;
  // Capturing and encoding block; they run on a worker, the finishing step on the main thread.
  QThreadPool::globalInstance()->start([self, capture, scheduler, request, full, exitDetail] {
    const DisplayStill still = capture(request.displayID);
    if (!still.ok()) {
      const QString description = still.error.isEmpty() ? QStringLiteral("no image") : still.error;
      qlog((full ? QStringLiteral("❌ SCK full screenshot failed: ") : QStringLiteral("❌ SCK Focus Display capture failed: ")) +
           description);
      entry(Level::error, QStringLiteral("sck.capture"),
            full ? QStringLiteral("SCK full display capture threw") : QStringLiteral("SCK capture threw"), description);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(exitDetail);
      return;
    }
    scheduler->async([self, still, request, exitDetail] {
      if (!self) return;
      const auto written = self->writeFinalFormat(still.image, request.filePath, request.label);
      self->finishDisplayStill(written, request);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(exitDetail);
    });
  });
}

void ScreenshotManager::finishDisplayStill(const std::optional<QString>& written, const DisplayStillRequest& request) {
  const bool full = request.label == QLatin1String("full");
  if (written) {
    qlog((full ? QStringLiteral("✅ Full screenshot saved (SCK): ") : QStringLiteral("✅ Screenshot saved (SCK): ")) +
         QFileInfo(*written).fileName());
    ensureMaxQuality(*written);
  }
  if (written && hasContent((*written))) {
    const QString size = fileSizeDescription(*written);
    entry(Level::info, QStringLiteral("write.ok"),
          full ? QStringLiteral("Full screenshot saved and verified") : QStringLiteral("Focus Display screenshot verified"),
          *written + QLatin1Char('\n') + size);
    recordSavedScreenshot(*written, true);
    notify(QStringLiteral("Screenshot Captured"),
           full ? QStringLiteral("Saved to ") + folderName()
                : QStringLiteral("Saved ") + request.displayLabel + QStringLiteral(" to ") + folderName());
    return;
  }
  qlog(full ? QStringLiteral("❌ Full screenshot write failed or file missing on disk")
            : QStringLiteral("❌ Screenshot write failed or file missing on disk for ") + QFileInfo(request.filePath).fileName());
  entry(Level::error, QStringLiteral("write.fail"),
        full ? QStringLiteral("Write failed or verification failed") : QStringLiteral("Write or verification failed"),
        request.filePath);
  notify(kNotSavedTitle, kFileMissingBody);
}

// ---------------------------------------------------------------------------------------------
// Windows

void ScreenshotManager::takeWindowScreenshot(bool includeShadow) { presentWindowPicker(includeShadow, false); }

void ScreenshotManager::takeMultiWindowScreenshot(bool includeShadow) { presentWindowPicker(includeShadow, true); }

void ScreenshotManager::presentWindowPicker(bool includeShadow, bool multiple) {
  if (isScreenshotBlocked()) {
    showScreenshotBlockedNotification();
    return;
  }
  QPointer<ScreenshotManager> weak(this);
  m_env.windowPicker->presentWindowScreenshotPicker(
      includeShadow, multiple ? 10 : 0, multiple, [weak, includeShadow, multiple](std::optional<QList<quint32>> ids) {
        if (!weak || !ids || ids->isEmpty()) return;
        if (multiple) weak->captureMultiWindowScreenshots(*ids, includeShadow);
        else weak->captureWindowScreenshot(ids->first(), includeShadow, std::nullopt, true);
      });
}

std::optional<QString> ScreenshotManager::captureWindowScreenshot(quint32 windowID, bool includeShadow,
                                                                  const std::optional<QString>& baseName, bool feedback) {
  const QString id = QString::number(windowID);
  if (!baseName)
    SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("window windowID=") + id +
                                                       QStringLiteral(" shadow=") + yesNo(includeShadow));
  std::optional<QString> result;
  const QString folder = outputFolder();
  const QString base = baseName.value_or(QStringLiteral("Window Screenshot ") + timestamp());
  const QString filePath = freePathFor(folder, base + QLatin1Char('.') + screenshotFileExtension(formatName()));
  const std::optional<QImage> image = m_env.captureWindowImage(windowID, includeShadow);
  if (!image || image->isNull()) {
    qlog(QStringLiteral("❌ Failed to capture window ") + id);
    entry(Level::error, QStringLiteral("window.capture.fail"), QStringLiteral("captureWindowImage returned nil"),
          QStringLiteral("windowID=") + id);
    if (feedback) notify(QStringLiteral("Screenshot Failed"), QStringLiteral("Failed to capture the selected window"));
  } else {
    const auto written = writeFinalFormat(*image, filePath, QStringLiteral("window"));
    if (written) ensureMaxQuality(*written);
    if (written && hasContent((*written))) {
      qlog(QStringLiteral("✅ Window screenshot saved: ") + QFileInfo(*written).fileName());
      entry(Level::info, QStringLiteral("window.save.ok"), QStringLiteral("Window screenshot saved"),
            *written + QLatin1Char('\n') + fileSizeDescription(*written));
      recordSavedScreenshot(*written, feedback);
      if (feedback) notify(QStringLiteral("Window Screenshot Captured"), QStringLiteral("Saved to ") + folderName());
      result = written;
    } else {
      qlog(QStringLiteral("❌ Window screenshot save failed or file missing on disk"));
      entry(Level::error, QStringLiteral("window.save.fail"), QStringLiteral("Save failed or verification failed"),
            filePath);
      if (feedback) notify(kNotSavedTitle, kFileMissingBody);
    }
  }
  if (!baseName) SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("window capture flow exit"));
  return result;
}

void ScreenshotManager::captureMultiWindowScreenshots(const QList<quint32>& windowIDs, bool includeShadow) {
  if (windowIDs.isEmpty()) return;
  const int n = int(windowIDs.size());
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("multi-window count=") + QString::number(n) +
                                                     QStringLiteral(" shadow=") + yesNo(includeShadow));
  const QString stamp = timestamp();
  QStringList saved;
  QStringList failedSlots;
  for (int i = 1; i <= n; ++i) {
    const QString base = QStringLiteral("Window Screenshot %1 of %2 ").arg(i).arg(n) + stamp;
    if (auto path = captureWindowScreenshot(windowIDs[i - 1], includeShadow, base, false)) saved.append(*path);
    else failedSlots.append(QString::number(i));
  }
  const QString folder = folderName();
  if (!saved.isEmpty()) {
    m_env.revealSavedFiles(saved);
    if (!failedSlots.isEmpty()) {
      notify(QStringLiteral("Multi-Window Screenshot Partially Saved"),
             QStringLiteral("Saved %1 of %2 to %3. Failed slots: %4.").arg(saved.size()).arg(n).arg(folder,
                                                                                                  failedSlots.join(QStringLiteral(", "))));
    } else if (saved.size() == 1) {
      notify(QStringLiteral("Multi-Window Screenshot Captured"), QStringLiteral("Saved to ") + folder);
    } else {
      notify(QStringLiteral("Multi-Window Screenshot Captured"),
             QStringLiteral("%1 window screenshots saved to %2").arg(saved.size()).arg(folder));
    }
  } else {
    notify(QStringLiteral("Multi-Window Screenshot Failed"), QStringLiteral("Could not save any of the selected windows."));
  }
  SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("multi-window capture flow exit"));
}

// ---------------------------------------------------------------------------------------------
// Cancellation

void ScreenshotManager::cancelAllScreenshotOperations() {
  qlog(QStringLiteral("🚨 AGGRESSIVE CANCEL: Cancelling all screenshot operations"));
  // The picker is dismissed after this call and its caller have returned: the tool stops first.
  QPointer<WindowManagerOverlayController> picker(m_env.windowPicker);
  m_env.scheduler->async([picker] {
    if (picker && picker->isSelectionActive()) picker->dismissPicker();
  });
  terminateStuckScreencapture();
  qlog(QStringLiteral("✅ All screenshot operations cancelled"));
}
