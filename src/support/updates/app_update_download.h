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

// Every failure of a download or save; it carries no text.
enum class AppUpdateSaveError { failed };

struct AppUpdateSaveResult {
  std::optional<AppUpdateSavedFile> savedFile;  // none: AppUpdateSaveError::failed
  bool succeeded() const { return savedFile.has_value(); }
};
using AppUpdateSaveCompletion = std::function<void(const AppUpdateSaveResult&)>;

namespace AppUpdateDownloadLimits {
inline constexpr int kIdleTimeoutMs = 60000;    // no data this long: the download fails
inline constexpr int kTotalTimeoutMs = 300000;  // longer than this in all: the download fails
}  // namespace AppUpdateDownloadLimits

// Saves the archive at `url` (https only) into the Downloads folder, creating the folder when
// missing. The body streams into a hidden staging file there while its SHA-256 is computed; only
// an archive whose digest is `sha256` (hex) is published, under the name the update feed's address
// gives (updateFileName), made free with " 2", " 3", … so that no file is ever replaced. Any
// failure (transport, a status outside 2xx, a wrong digest, no Downloads folder) removes the
// staging file and reports AppUpdateSaveError::failed; a staging file a crash left behind goes at
// the next start (sweepPartialUpdateDownloads). The archive is never opened. `completion` runs
// exactly once, later, on the interface thread; `scheduler` bounds the whole download.
void downloadUpdate(const QUrl& url, const QString& sha256, AppUpdateSaveCompletion completion,
                    Scheduler& scheduler);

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
