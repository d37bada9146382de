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
// an archive whose digest is `sha256` (hex) is published, under the name the reply or the address
// gives, made free with " 2", " 3", … so that no file is ever replaced. Any failure (transport,
// a status outside 2xx, a wrong digest, no Downloads folder) removes the staging file and reports
// AppUpdateSaveError::failed. The archive is never opened. `completion` runs exactly once, later,
// on the interface thread; `scheduler` bounds the whole download.
void downloadUpdate(const QUrl& url, const QString& sha256, AppUpdateSaveCompletion completion,
                    Scheduler& scheduler);

// The file name for a download: the reply's Content-Disposition name when usable, else the
// address's last path component, else "Quillora-update.zip".
QString updateFileName(const std::optional<QString>& contentDisposition, const QUrl& downloadURL);
// The name a Content-Disposition value carries: "filename*=" (RFC 5987, UTF-8) before
// "filename="; none when neither yields a usable name.
std::optional<QString> fileNameFromContentDisposition(const QString& value);
// The last path component of `candidate` when it is usable.
std::optional<QString> sanitizedDownloadFileName(const QString& candidate);
// Not empty, ".", ".." or "/", no "/" or ":", no control characters, and short enough for a file
// name (255 bytes).
bool isUsableDownloadFileName(const QString& name);

inline const QString kAppUpdateFallbackFileName = QStringLiteral("Quillora-update.zip");
