#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class Scheduler;

// A saved update archive: its name in the Downloads folder and its path.
struct AppUpdateSavedFile {
  QString name;
  QString path;
  QUrl url() const { return QUrl::fromLocalFile(path); }
  friend bool operator==(const AppUpdateSavedFile&, const AppUpdateSavedFile&) = default;
};

// Why a download or save failed; each has a sentence of its own (failureReason()).
enum class AppUpdateSaveError {
  failed,             // the file could not be written or published
  unreachable,        // no connection to the server
  cutShort,           // the connection closed before the whole file had come
  timedOut,           // silent for the idle limit, or longer than the total limit
  tooManyRedirects,
  serverRefused,      // a status outside 2xx, or a redirect this client cannot follow
  insecureRedirect,   // a redirect to an address not as safe (plain http)
  tooLarge,           // more bytes than the feed declared (plus slack)
  tooLargeForAnUpdate,  // no size declared, and more bytes than any archive may have
  mismatch,           // the digest is not the one the feed gave
  diskFull,
  noDownloadsFolder,  // the folder could not be made or written into
  certificateNotVerified,  // the server's certificate could not be verified for its name
  cancelled,          // the user, or the quit, stopped it
};
// "The disk is full.", "The file did not match the update's checksum.", ...
QString appUpdateSaveErrorReason(AppUpdateSaveError error);

struct AppUpdateSaveResult {
  std::optional<AppUpdateSavedFile> savedFile;  // none: `error` says why
  AppUpdateSaveError error = AppUpdateSaveError::failed;
  // certificateNotVerified: the name asked for, and why its certificate was refused.
  QString host;
  QString certificateProblem;
  bool succeeded() const { return savedFile.has_value(); }
  // "The download failed. <reason> You can check again."
  QString failureText() const;
};
using AppUpdateSaveCompletion = std::function<void(const AppUpdateSaveResult&)>;

namespace AppUpdateDownloadLimits {
inline constexpr int kIdleTimeoutMs = 60000;    // no data this long: the download fails
inline constexpr int kTotalTimeoutMs = 300000;  // longer than this in all: the download fails
// The most an archive may have when the feed declares no size; with a declared size, that size
// and a little slack (maxBytesFor).
inline constexpr qint64 kMaxUndeclaredBytes = qint64(1) << 30;
inline constexpr qint64 kDeclaredSlackBytes = qint64(1) << 20;
constexpr qint64 maxBytesFor(qint64 declaredBytes) {
  return declaredBytes > 0 ? declaredBytes + declaredBytes / 100 + kDeclaredSlackBytes : kMaxUndeclaredBytes;
}
}  // namespace AppUpdateDownloadLimits

// Saves the archive at `url` (https only) into the Downloads folder, creating the folder when
// missing. The body streams into a hidden staging file there while its SHA-256 is computed (both
// on workers, the transfer held back when they fall behind); it stops as soon as it passes
// maxBytesFor(`declaredBytes`, 0: none declared). Only an archive whose digest is `sha256` (hex)
// is published, under the name the update feed's address gives (updateFileName), made free with
// " 2", " 3", … so that no file is ever replaced. Any failure removes the staging file and reports
// why; a staging file a crash left behind goes at the next start (sweepPartialUpdateDownloads).
// The archive is never opened. `completion` runs exactly once, later, on the interface thread;
// `scheduler` bounds the whole download. Returns the download's id for cancelUpdateDownload().
quint64 downloadUpdate(const QUrl& url, const QString& sha256, qint64 declaredBytes, AppUpdateSaveCompletion completion,
                       Scheduler& scheduler);
inline quint64 downloadUpdate(const QUrl& url, const QString& sha256, AppUpdateSaveCompletion completion,
                              Scheduler& scheduler) {
  return downloadUpdate(url, sha256, 0, std::move(completion), scheduler);
}
// Stops the download: its staging file is gone and its completion has run (cancelled) when this
// returns. Nothing for a download that has ended. Interface thread.
void cancelUpdateDownload(quint64 id);
// Stops every download under way as cancelUpdateDownload() does; a quit calls it as it begins,
// since nothing reports back once the event loop has ended. Returns how many were stopped.
int cancelUpdateDownloadsForQuit();

// The file name for a download: the last path component of the address the update feed gave
// (percent-decoded), when it is usable and has an extension; else "Quillora-update.zip". Neither
// the server's Content-Disposition nor the address a redirect leads to names the file.
QString updateFileName(const QUrl& feedURL);
// The last path component of `candidate` when it is usable.
std::optional<QString> sanitizedDownloadFileName(const QString& candidate);
// Not empty, no leading "." (no hidden or dot file, no ".."), no "/", "\\" or ":", no control
// characters, and short enough for a file name (255 bytes).
bool isUsableDownloadFileName(const QString& name);

// Removes the hidden staging files of update downloads that never finished (the process ended
// mid-transfer) from `folder` (empty: Downloads); returns how many. Nothing else is touched.
int sweepPartialUpdateDownloads(const QString& folder = {});

inline const QString kAppUpdateFallbackFileName = QStringLiteral("Quillora-update.zip");
