#include "capture/screenshot/screenshot_manager.h"

#include "capture/screenshot/screenshot_flow_support.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "history/log_manager.h"
#include "history/screenshot_file_extension.h"
#include "platform/desktop/portal_request.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>


using namespace ScreenshotFlow;

const QString ScreenshotManager::screenshotDidSaveNotification = QStringLiteral("quilloraScreenshotDidSave");
bool ScreenshotManager::s_notificationPermissionRequested = false;

ScreenshotManager& ScreenshotManager::shared() {
  static auto* instance = new ScreenshotManager(ScreenshotEnvironment::standard());
  return *instance;
}

ScreenshotManager::ScreenshotManager(ScreenshotEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
  // Our selection tool never outlives the application: it is stopped by its PID when we quit
  // (and the kernel ends it should we be killed outright, see SecurityManager).
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ScreenshotManager::endToolsNow);
}

ScreenshotManager::~ScreenshotManager() {
  // A tool still running belongs to us: it must not outlive the service.
  endToolsNow();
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

// Names are unique only to the second; a capture in the same second as another takes "name
// 2.ext" instead of replacing it. The counter is chosen only as the finished file is moved into
// place (the writers do that without ever replacing), never here: two saves of one second that
// both took a free name here would race for it, and the loser would add a second counter.
QString ScreenshotManager::destinationFor(const QString& folder, const QString& fileName) const {
  return QDir(folder).filePath(sanitizedScreenshotFileName(fileName));
}

void ScreenshotManager::notify(const QString& title, const QString& body) {
  // A still not saved while a quit waits for the stills counts there: the quit never says it was.
  if (title == notSavedTitle() && PendingSaves::quitUnderWay()) PendingSaves::noteFailed();
  m_env.showNotification(title, body);
}

void ScreenshotManager::stillStopped(const QString& what, bool whileAsking) {
  // The quit that let go of it has told the user already.
  if (!PortalRequest::allWithdrawn() || PendingSaves::leavingUnfinished()) {
    qlog(QStringLiteral("🛑 Screenshot stopped before the desktop gave it: ") + what);
    return;
  }
  qlog(QStringLiteral("🛑 Screenshot not saved: the quit stopped it before the desktop gave it: ") + what);
  if (!whileAsking) notify(notSavedTitle(), QStringLiteral("Quillora quit before the desktop gave the screenshot, so it was not saved."));
  else if (PendingSaves::quitUnderWay()) PendingSaves::noteFailed();
}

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

QString ScreenshotFlow::writeFailedBody(int errorNumber) {
  return errorNumber == 0 ? fileMissingBody() : captureFailedBody(writeFailureReason(errorNumber));
}

QString ScreenshotFlow::writeFailureReason(int errorNumber) {
  switch (errorNumber) {
    case 0: return QStringLiteral("the file could not be written");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("the disk is full");
    case EROFS: return QStringLiteral("the disk is read-only");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("its folder is not there");
    case EACCES:
    case EPERM: return QStringLiteral("its folder cannot be written to");
    default:
      return QStringLiteral("the file could not be written (%1)").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
  }
}

namespace {

// The outside encoders (cwebp, avifenc) exit without an errno: when their file was not written,
// a folder with no byte left or mounted read-only is why.
int folderWriteErrno(const QString& destination) {
  struct statvfs disk{};
  if (::statvfs(QFile::encodeName(QFileInfo(destination).absolutePath()).constData(), &disk) != 0) return 0;
  if (disk.f_flag & ST_RDONLY) return EROFS;
  if (disk.f_bavail == 0) return ENOSPC;
  return 0;
}

}  // namespace

namespace ScreenshotFlow {
namespace {

std::optional<QString> encodeInFinalFormat(const ScreenshotEnvironment& env, const QImage& image,
                                           const QString& destination, const QString& label, int* errorNumber) {
  const QString extension = QFileInfo(destination).suffix().toLower();
  if (extension == QLatin1String("webp")) return env.convertToWebP(image, destination, label);
  if (extension == QLatin1String("avif")) {
    if (env.avifEncoderAvailable()) return env.convertToAVIF(image, destination, label);
    if (env.builtInAVIFAvailable()) {
      QString written;
      if (env.writeImage(image, destination, QStringLiteral("avif"), &written, errorNumber)) return written;
      return std::nullopt;
    }
    qlog(QStringLiteral("❌ AVIF encoder not found (") + label +
         QStringLiteral("): bundled avifenc missing and Image I/O has no AVIF encoder"));
    entry(Level::error, QStringLiteral("avif"),
          QStringLiteral("AVIF encoder not found (bundled avifenc missing; Image I/O cannot write AVIF)"));
    return std::nullopt;
  }
  QString written;
  if (env.writeImage(image, destination, extension, &written, errorNumber)) return written.isEmpty() ? destination : written;
  return std::nullopt;
}

}  // namespace
}  // namespace ScreenshotFlow

std::optional<QString> ScreenshotFlow::encodeFinalFormat(const ScreenshotEnvironment& env, const QImage& image,
                                                         const QString& destination, const QString& label,
                                                         int* errorNumber) {
  int known = 0;
  const std::optional<QString> written = encodeInFinalFormat(env, image, destination, label, &known);
  if (!written && known == 0) known = folderWriteErrno(destination);
  if (errorNumber) *errorNumber = known;
  return written;
}

std::optional<QString> ScreenshotManager::writeFinalFormat(const QImage& image, const QString& destination,
                                                           const QString& label) {
  return encodeFinalFormat(m_env, image, destination, label);
}

void ScreenshotManager::ensureMaxQuality(const QString& path) {
  const QString format = formatName();
  if (format != QLatin1String("JPEG") && format != QLatin1String("HEIC")) return;
  // The writers encode JPEG and HEIC at full quality in the first place, so the file is already
  // what a re-encode would give; nothing is run.
  qlog(QStringLiteral("✅ ensureMaxQuality: ") + QFileInfo(path).fileName() +
       QStringLiteral(" was encoded at max quality when written"));
}

ScreenshotManager::StillInProgress ScreenshotManager::beginStill() {
  std::shared_ptr<std::atomic<int>> count = m_stillsInProgress;
  count->fetch_add(1);
  return StillInProgress(nullptr, [count](const void*) { count->fetch_sub(1); });
}

int ScreenshotManager::stillsInProgress() const { return m_stillsInProgress->load(); }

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
  const QString filePath = destinationFor(folder, QStringLiteral("Screenshot ") + stamp + QLatin1Char('.') + extension);
  const QString fileName = QFileInfo(filePath).fileName();
  if (type == QLatin1String("full")) {
    const auto display = m_env.mainDisplayID();
    if (!display) {
      qlog(QStringLiteral("❌ Could not resolve main display ID for full screenshot"));
      SubsystemDiagnosticsBuffer::beginScreenshotCapture(QStringLiteral("full_display missing main screen"));
      entry(Level::error, QStringLiteral("display"), QStringLiteral("Could not resolve main display ID"));
      SubsystemDiagnosticsBuffer::endScreenshotCapture(QStringLiteral("failed"));
      notify(notSavedTitle(), captureFailedBody(QStringLiteral("no display was found to capture")));
      return;
    }
    startDisplayStill({format, *display, filePath, QStringLiteral("full"), {}});
    return;
  }
  startInteractiveCapture(format, extension, fileName, filePath, folder, stamp);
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
    // Asked for by a key or a command, it would otherwise do nothing at all.
    if (m_env.showBlockedNotice)
      m_env.showBlockedNotice(QStringLiteral("Focus Display Screenshot"),
                              QStringLiteral("Focus Display Screenshot picks one of several displays and needs "
                                             "Multi-Display Mode: choose it under Display Setup on the Recording tab "
                                             "of the settings."));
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
      destinationFor(folder, QStringLiteral("Screenshot ") + label + QLatin1Char(' ') + stamp + QLatin1Char('.') + extension);
  startDisplayStill({format, displayID, filePath, QStringLiteral("focus_display"), label});
}

void ScreenshotManager::startDisplayStill(const DisplayStillRequest& request) {
  const bool full = request.label == QLatin1String("full");
  SubsystemDiagnosticsBuffer::beginScreenshotCapture(
      (full ? QStringLiteral("full_display SCK format=") : QStringLiteral("focus_display SCK format=")) +
      request.format + QStringLiteral(" displayID=") + QString::number(request.displayID));
  const QString exitDetail = full ? QStringLiteral("full_display SCK flow exit") : QStringLiteral("focus_display SCK flow exit");
  QPointer<ScreenshotManager> self(this);
  const ScreenshotEnvironment env = m_env;
  const StillInProgress inProgress = beginStill();
  // Capturing and encoding block; they run on a worker, the finishing step on the main thread.
  runOffInterfaceThread([self, env, request, full, exitDetail, inProgress] {
    const DisplayStill still = env.captureDisplay(request.displayID);
    if (still.withdrawn) {
      // A cancel or a quit before the desktop gave the still (while its dialog asked the user, or
      // while its answer was still to come).
      SubsystemDiagnosticsBuffer::endScreenshotCapture(exitDetail);
      env.scheduler->async([self, error = still.error, whileAsking = still.whileAsking, inProgress] {
        if (self) self->stillStopped(error, whileAsking);
      });
      return;
    }
    if (!still.ok()) {
      const QString description = still.error.isEmpty() ? QStringLiteral("no image") : still.error;
      qlog((full ? QStringLiteral("❌ SCK full screenshot failed: ") : QStringLiteral("❌ SCK Focus Display capture failed: ")) +
           description);
      entry(Level::error, QStringLiteral("sck.capture"),
            full ? QStringLiteral("SCK full display capture threw") : QStringLiteral("SCK capture threw"), description);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(exitDetail);
      // A capture that fails is said, with its reason, never left silent.
      const QString body =
          !still.notice.isEmpty() ? still.notice : captureFailedBody(still.reason.isEmpty() ? description : still.reason);
      env.scheduler->async([self, body, inProgress] {
        if (self) self->notify(notSavedTitle(), body);
      });
      return;
    }
    int errorNumber = 0;
    std::optional<QString> written = encodeFinalFormat(env, still.image, request.filePath, request.label, &errorNumber);
    const PendingSaves::Token listing = awaitingRecord(written);
    env.scheduler->async([self, written, request, exitDetail, inProgress, errorNumber, listing] {
      if (self) self->finishDisplayStill(written, request, errorNumber);
      SubsystemDiagnosticsBuffer::endScreenshotCapture(exitDetail);
    });
  });
}

void ScreenshotManager::finishDisplayStill(const std::optional<QString>& written, const DisplayStillRequest& request,
                                           int errorNumber) {
  const bool full = request.label == QLatin1String("full");
  if (letGoByTheQuit(QStringLiteral("screenshot"))) return;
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
  notify(notSavedTitle(), written ? fileMissingBody() : writeFailedBody(errorNumber));
}

// ---------------------------------------------------------------------------------------------
// Cancellation

void ScreenshotManager::cancelAllScreenshotOperations() {
  qlog(QStringLiteral("🚨 AGGRESSIVE CANCEL: Cancelling all screenshot operations"));
  // The picker is dismissed after this call and its caller have returned: the tool stops first.
  const ScreenshotEnvironment::WindowPicker picker = m_env.windowPicker;
  m_env.scheduler->async([picker] {
    if (picker.isSelectionActive && picker.isSelectionActive() && picker.dismiss) picker.dismiss();
  });
  terminateStuckScreencapture();
  m_stoppedRun = m_run;  // a selection waiting to be retried is cancelled as well
  // Stills still waiting for the desktop's question end now; its dialog stays, and the answer
  // is kept when it comes.
  if (m_questionWait) m_questionWait->withdraw();
  if (m_env.withdrawDesktopQuestionWaits) m_env.withdrawDesktopQuestionWaits();
  qlog(QStringLiteral("✅ All screenshot operations cancelled"));
}
