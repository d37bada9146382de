#pragma once

// Small pieces every screenshot flow of ScreenshotManager shares (the flows live in several files).

#include "capture/screenshot/screenshot_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"

#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace ScreenshotFlow {

using Level = SubsystemDiagnosticsBuffer::Level;

inline void entry(Level level, const QString& event, const QString& message, const QString& details = {}) {
  SubsystemDiagnosticsBuffer::screenshot().append(level, event, message, details);
}

inline QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A file that exists and holds at least one byte.
inline bool hasContent(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

inline QString notSavedTitle() { return QStringLiteral("Screenshot Not Saved"); }
inline QString fileMissingBody() { return QStringLiteral("Screenshot was not saved (file missing)."); }
// A write that failed, by its errno: a full disk is said as such; with no errno to tell, the file
// is missing.
QString writeFailedBody(int errorNumber);
// Why a write failed, by its errno, as a clause in lower case ("the disk is full").
QString writeFailureReason(int errorNumber);
// A display that could not be captured, with the reason (a clause in lower case).
inline QString captureFailedBody(const QString& reason) {
  return QStringLiteral("Screenshot was not saved: %1.").arg(reason);
}
inline QString conversionFailedBody() { return QStringLiteral("Screenshot was not saved (conversion failed)."); }

// Capturing, decoding and encoding never run on the interface thread: they go to the saves' own
// workers and come back through the environment's scheduler. Not the shared pool: the toolkit's
// end waits for every task of that one, so a still the quit has let go of (a slow encoder on a
// busy processor, a disk that hangs) would keep the process from leaving until it ended.
inline void runOffInterfaceThread(std::function<void()> work) { PendingSaves::startUnmarked(std::move(work)); }

// The final-format writer over an environment's encoders; safe on any thread.
// `errorNumber` (when given): the failed write's errno, 0 when it succeeded or none was known.
std::optional<QString> encodeFinalFormat(const ScreenshotEnvironment& environment, const QImage& image,
                                         const QString& destination, const QString& label,
                                         int* errorNumber = nullptr);

// A still's file in place, whose record the main thread makes next: held by the token, a quit
// letting go of it meanwhile (saying it was not saved) removes it, even if the record never
// comes. When the quit already let go, the file is removed now and `written` emptied.
inline PendingSaves::Token awaitingRecord(std::optional<QString>& written) {
  if (!written) return {};
  PendingSaves::Token token = PendingSaves::removedIfLetGo(*written);
  if (!token) written.reset();
  return token;
}
// Whether the quit let go of the stills under way: one finishing now was told as not saved, and
// its file (awaitingRecord) is gone; nothing of it is listed or told.
inline bool letGoByTheQuit(const QString& what) {
  if (!PendingSaves::leavingUnfinished()) return false;
  qlog(QStringLiteral("🛑 Screenshot: the quit let go of this %1; nothing of it is listed").arg(what));
  return true;
}

}  // namespace ScreenshotFlow
