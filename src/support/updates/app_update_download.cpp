#include "support/updates/app_update_download.h"

#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/net/https_client.h"
#include "support/updates/app_update_archive_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringConverter>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Percent-decodes UTF-8; none when an escape is malformed or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') continue;
    if (i + 2 >= bytes.size() || !isxdigit(uchar(bytes[i + 1])) || !isxdigit(uchar(bytes[i + 2]))) return std::nullopt;
  }
  const QByteArray decoded = QByteArray::fromPercentEncoding(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString result = utf8.decode(decoded);
  if (utf8.hasError()) return std::nullopt;
  return result;
}

// The part after the last "/", a trailing "/" ignored; "/" stays "/".
QString lastPathComponent(const QString& path) {
  QString text = path;
  while (text.size() > 1 && text.endsWith(QLatin1Char('/'))) text.chop(1);
  if (text == QLatin1String("/")) return text;
  return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

// The download session: one client for every update download, made on first use. Nothing is
// cached and no cookie is kept.
// It goes before the application object does (downloads still running end as failures and
// remove their staging files), while the application can still take the network's teardown.
HttpsClient* downloadSessionClient = nullptr;

// Set while the process is leaving: a download that ends then removes its staging file and
// reports at once, for no worker's answer would be delivered any more.
bool downloadsLeaving = false;

HttpsClient& updateDownloadSession() {
  if (!downloadSessionClient) {
    downloadSessionClient = new HttpsClient(HttpsClient::Profile::ephemeral);
    // The post routines run before the application counts as closing down: the downloads the
    // client's end cancels must know it is for good.
    qAddPostRoutine([] {
      downloadsLeaving = true;
      delete std::exchange(downloadSessionClient, nullptr);
    });
  }
  return *downloadSessionClient;
}

class AppUpdateDownloadJob;
QHash<quint64, QPointer<AppUpdateDownloadJob>>& runningDownloads() {
  static QHash<quint64, QPointer<AppUpdateDownloadJob>> jobs;
  return jobs;
}
quint64 nextDownloadId = 1;

bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// What a transfer that got no whole reply ran into.
AppUpdateSaveError transportFailure(const HttpsReply& reply) {
  if (reply.timedOut) return AppUpdateSaveError::timedOut;
  if (!reply.certificateProblem.isEmpty()) return AppUpdateSaveError::certificateNotVerified;
  if (reply.networkError == QNetworkReply::SslHandshakeFailedError) return AppUpdateSaveError::unreachable;
  switch (QNetworkReply::NetworkError(reply.networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return AppUpdateSaveError::unreachable;
    case QNetworkReply::TimeoutError: return AppUpdateSaveError::timedOut;
    case QNetworkReply::TooManyRedirectsError: return AppUpdateSaveError::tooManyRedirects;
    case QNetworkReply::InsecureRedirectError: return AppUpdateSaveError::insecureRedirect;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure: return AppUpdateSaveError::serverRefused;
    default: break;
  }
  return AppUpdateSaveError::failed;
}

// One download in flight: its staging file, the writer that fills it and hashes what arrives,
// and the completion. It deletes itself once it has reported.
class AppUpdateDownloadJob final : public QObject {
 public:
  AppUpdateDownloadJob(quint64 id, QUrl url, QString sha256, qint64 declaredBytes, AppUpdateSaveCompletion completion)
      : m_id(id), m_url(std::move(url)), m_sha256(sha256.toLower()),
        m_declaredBytes(declaredBytes), m_maxBytes(AppUpdateDownloadLimits::maxBytesFor(declaredBytes)), m_completion(std::move(completion)) {
    runningDownloads().insert(m_id, this);
  }
  ~AppUpdateDownloadJob() override {
    runningDownloads().remove(m_id);
    if (m_folderFd >= 0) ::close(m_folderFd);
  }

  // Ends the transfer now, its staging file removed and the completion run before this returns.
  void cancelNow() {
    m_endsNow = true;
    if (!m_failure) m_failure = AppUpdateSaveError::cancelled;
    if (m_session) {
      m_session->cancel(m_streamId);  // transferEnded() runs inside
      return;
    }
    // Not begun (failLater queued) or already finishing: the writer's answer is not waited for.
    if (m_writer && !m_writerFinishing) m_writer->finish(true, {});
    m_writerFinishing = true;
    if (!m_stagingPath.isEmpty()) removeStaging();
    report({std::nullopt, *m_failure});
  }

  void start(Scheduler& scheduler) {
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!m_url.isValid() || m_url.scheme().toLower() != QLatin1String("https") || !sha256Hex.match(m_sha256).hasMatch()) {
      failLater(AppUpdateSaveError::serverRefused);
      return;
    }
    m_folder = StandardFolders::downloads();
    if (!QDir().mkpath(m_folder)) {
      failLater(AppUpdateSaveError::noDownloadsFolder);
      return;
    }
    m_stagingPath = NoClobberFile::stagingPath(QDir(m_folder).filePath(kAppUpdateFallbackFileName));
    // The staging file is removed in the folder it is in, also when Downloads was renamed or
    // moved meanwhile: nothing hidden of ours stays in it.
    m_folderFd = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = ::open(QFile::encodeName(m_stagingPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      failLater(isDiskFull(errno) ? AppUpdateSaveError::diskFull : AppUpdateSaveError::noDownloadsFolder);
      return;
    }
    m_writer.emplace(fd, this, [this] {
      if (m_session) m_session->setPaused(m_streamId, false);
    });

    HttpsRequest request;
    request.url = m_url;
    request.timeoutMs = AppUpdateDownloadLimits::kIdleTimeoutMs;
    // A slow download that keeps coming is cut only at the documented bound, not the client's.
    request.totalTimeoutMs = AppUpdateDownloadLimits::kTotalTimeoutMs;
    request.addHeader("Cache-Control", "no-store");
    m_session = &updateDownloadSession();
    QPointer<AppUpdateDownloadJob> self(this);
    m_streamId = m_session->stream(
        request,
        [self](const QByteArray& chunk) { return self && self->receive(chunk); },
        [self](const HttpsReply& reply) {
          if (self) self->transferEnded(reply);
        });
    // The client's time-out only covers silence; this bounds the whole transfer.
    const quint64 id = m_streamId;
    scheduler.after(
        AppUpdateDownloadLimits::kTotalTimeoutMs,
        [self, id] {
          if (!self || !self->m_session) return;
          self->m_failure = AppUpdateSaveError::timedOut;
          self->m_session->cancel(id);
        },
        this);
  }

 private:
  // On the interface thread: counts and hands the chunk on, and holds the transfer back while the
  // workers are far behind.
  bool receive(const QByteArray& chunk) {
    m_received += chunk.size();
    if (m_received > m_maxBytes) {
      m_failure = m_declaredBytes > 0 ? AppUpdateSaveError::tooLarge : AppUpdateSaveError::tooLargeForAnUpdate;
      return false;
    }
    if (const int error = m_writer->writeError()) {
      m_failure = isDiskFull(error) ? AppUpdateSaveError::diskFull : AppUpdateSaveError::failed;
      return false;
    }
    m_writer->append(chunk);
    if (m_writer->shouldHoldBack()) m_session->setPaused(m_streamId, true);
    return true;
  }

  void transferEnded(const HttpsReply& reply) {
    m_session = nullptr;
    if (!m_failure) {
      // The file had begun to come: a connection lost now cut it short, it was not out of reach.
      if (reply.cutShort || (reply.transportFailed && m_received > 0 &&
                             transportFailure(reply) == AppUpdateSaveError::unreachable))
        m_failure = AppUpdateSaveError::cutShort;
      else if (reply.transportFailed) m_failure = transportFailure(reply);
      else if (reply.status < 200 || reply.status > 299) m_failure = AppUpdateSaveError::serverRefused;
    }
    m_lastReply = reply;
    if (m_endsNow || downloadsLeaving || QCoreApplication::closingDown()) {
      // Cancelled, or the session goes with the application: no worker's answer is waited for.
      m_writer->finish(true, {});
      m_writerFinishing = true;
      removeStaging();
      report(failure(m_failure.value_or(AppUpdateSaveError::failed), reply));
      return;
    }
    QPointer<AppUpdateDownloadJob> self(this);
    m_writerFinishing = true;
    m_writer->finish(m_failure.has_value(), [self](const QByteArray& digest, int writeError) {
      if (self) self->written(digest, writeError);
    });
  }

  void written(const QByteArray& digest, int writeError) {
    if (!m_failure && writeError) m_failure = isDiskFull(writeError) ? AppUpdateSaveError::diskFull : AppUpdateSaveError::failed;
    if (!m_failure && QString::fromLatin1(digest.toHex()) != m_sha256) m_failure = AppUpdateSaveError::mismatch;
    if (m_failure) {
      removeStaging();
      report(failure(*m_failure, m_lastReply));
      return;
    }
    const QString name = updateFileName(m_url);
    const QString published = NoClobberFile::publish(m_stagingPath, QDir(m_folder).filePath(name));
    if (published.isEmpty()) {
      removeStaging();
      report({std::nullopt, QFileInfo(m_folder).isDir() ? AppUpdateSaveError::failed : AppUpdateSaveError::noDownloadsFolder});
      return;
    }
    report(AppUpdateSaveResult{AppUpdateSavedFile{QFileInfo(published).fileName(), published}});
  }

  void removeStaging() {
    if (m_folderFd >= 0)
      ::unlinkat(m_folderFd, QFile::encodeName(QFileInfo(m_stagingPath).fileName()).constData(), 0);
    else
      QFile::remove(m_stagingPath);
  }

  void failLater(AppUpdateSaveError why) {
    m_failure = why;
    QMetaObject::invokeMethod(this, [this, why] { report({std::nullopt, why}); }, Qt::QueuedConnection);
  }

  AppUpdateSaveResult failure(AppUpdateSaveError why, const HttpsReply& reply) const {
    AppUpdateSaveResult result{std::nullopt, why};
    if (why == AppUpdateSaveError::certificateNotVerified) {
      result.host = reply.certificateHost.isEmpty() ? m_url.host() : reply.certificateHost;
      result.certificateProblem = reply.certificateProblem;
    }
    return result;
  }

  void report(const AppUpdateSaveResult& result) {
    runningDownloads().remove(m_id);
    if (m_reported) return;
    m_reported = true;
    AppUpdateSaveCompletion completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    if (completion) completion(result);
  }

  quint64 m_id;
  QUrl m_url;
  QString m_sha256;
  qint64 m_declaredBytes;
  qint64 m_maxBytes;
  AppUpdateSaveCompletion m_completion;
  QString m_folder;
  QString m_stagingPath;
  int m_folderFd = -1;  // the folder the staging file was made in, wherever it is now
  std::optional<AppUpdateArchiveWriter> m_writer;
  QPointer<HttpsClient> m_session;
  quint64 m_streamId = 0;
  qint64 m_received = 0;
  std::optional<AppUpdateSaveError> m_failure;
  HttpsReply m_lastReply;
  bool m_endsNow = false;  // cancelled: finished without waiting for the workers
  bool m_reported = false;
  bool m_writerFinishing = false;
};

}  // namespace

QString appUpdateSaveErrorReason(AppUpdateSaveError error) {
  switch (error) {
    case AppUpdateSaveError::unreachable: return QStringLiteral("The server could not be reached.");
    case AppUpdateSaveError::cutShort: return QStringLiteral("The connection closed before the file was complete.");
    case AppUpdateSaveError::timedOut: return QStringLiteral("The server took too long.");
    case AppUpdateSaveError::tooManyRedirects: return QStringLiteral("The server redirected too many times.");
    case AppUpdateSaveError::serverRefused: return QStringLiteral("The server did not send the file.");
    case AppUpdateSaveError::insecureRedirect:
      return QStringLiteral("The server redirected to an address that is not secure.");
    case AppUpdateSaveError::tooLarge: return QStringLiteral("The file was larger than the update said.");
    case AppUpdateSaveError::tooLargeForAnUpdate: return QStringLiteral("The file was larger than an update can be.");
    case AppUpdateSaveError::mismatch: return QStringLiteral("The file did not match the update\u2019s checksum.");
    case AppUpdateSaveError::diskFull: return QStringLiteral("The disk is full.");
    case AppUpdateSaveError::noDownloadsFolder: return QStringLiteral("The Downloads folder could not be used.");
    case AppUpdateSaveError::certificateNotVerified: return QStringLiteral("The server\u2019s certificate could not be verified.");
    case AppUpdateSaveError::cancelled: return QStringLiteral("The download was cancelled.");
    case AppUpdateSaveError::failed: break;
  }
  return QStringLiteral("The file could not be saved.");
}

QString AppUpdateSaveResult::failureText() const {
  QString reason = appUpdateSaveErrorReason(error);
  if (error == AppUpdateSaveError::certificateNotVerified && !host.isEmpty()) {
    reason = certificateProblem.isEmpty()
                 ? QStringLiteral("The certificate of %1 could not be verified.").arg(host)
                 : QStringLiteral("The certificate of %1 could not be verified: %2.").arg(host, certificateProblem);
  }
  return QStringLiteral("The download failed. %1 You can check again.").arg(reason);
}

quint64 downloadUpdate(const QUrl& url, const QString& sha256, qint64 declaredBytes, AppUpdateSaveCompletion completion,
                       Scheduler& scheduler) {
  const quint64 id = nextDownloadId++;
  auto* job = new AppUpdateDownloadJob(id, url, sha256, declaredBytes, std::move(completion));
  job->start(scheduler);
  return id;
}

void cancelUpdateDownload(quint64 id) {
  if (const QPointer<AppUpdateDownloadJob> job = runningDownloads().value(id)) job->cancelNow();
}

int cancelUpdateDownloadsForQuit() {
  int stopped = 0;
  for (const quint64 id : runningDownloads().keys()) {
    if (!runningDownloads().value(id)) continue;
    cancelUpdateDownload(id);
    ++stopped;
  }
  return stopped;
}

bool isUsableDownloadFileName(const QString& name) {
  const QString trimmed = name.trimmed();
  // A name starting with "." would be hidden (".bashrc", ".profile") or climb (".."); a separator
  // would reach another folder.
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')) || trimmed.contains(QLatin1Char('/')) ||
      trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QLatin1Char(':')))
    return false;
  // A control character (a NUL cuts the name short) or a name the file system cannot hold.
  for (QChar c : name)
    if (c.category() == QChar::Other_Control) return false;
  return QFile::encodeName(name).size() <= 255;
}

std::optional<QString> sanitizedDownloadFileName(const QString& candidate) {
  const QString last = lastPathComponent(candidate.trimmed());
  if (isUsableDownloadFileName(last)) return last;
  return std::nullopt;
}

QString updateFileName(const QUrl& feedURL) {
  const QString component = lastPathComponent(feedURL.path(QUrl::FullyEncoded));
  const QString decoded = percentDecoded(component).value_or(component);
  // A redirector's path ("/r", "/download") names no file.
  if (isUsableDownloadFileName(decoded) && QFileInfo(decoded).completeSuffix() != QString() &&
      !QFileInfo(decoded).completeBaseName().isEmpty())
    return decoded;
  return kAppUpdateFallbackFileName;
}

int sweepPartialUpdateDownloads(const QString& folder) {
  const QDir downloads(folder.isEmpty() ? StandardFolders::downloads() : folder);
  if (!downloads.exists()) return 0;
  // Exactly the staging names a download uses: "." + the fallback's base name + a UUID + ".zip".
  static const QRegularExpression staging(
      QStringLiteral("^\\.Quillora-update\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.zip$"));
  int removed = 0;
  const QFileInfoList entries =
      downloads.entryInfoList({QStringLiteral(".Quillora-update.*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries)
    if (staging.match(entry.fileName()).hasMatch() && QFile::remove(entry.absoluteFilePath())) ++removed;
  return removed;
}
