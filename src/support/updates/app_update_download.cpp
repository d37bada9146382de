#include "support/updates/app_update_download.h"

#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/net/https_client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringConverter>
#include <memory>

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

HttpsClient& updateDownloadSession() {
  if (!downloadSessionClient) {
    downloadSessionClient = new HttpsClient(HttpsClient::Profile::ephemeral);
    qAddPostRoutine([] { delete std::exchange(downloadSessionClient, nullptr); });
  }
  return *downloadSessionClient;
}

// One download in flight: its staging file, the running digest and the completion. It deletes
// itself once it has reported.
class AppUpdateDownloadJob final : public QObject {
 public:
  AppUpdateDownloadJob(QUrl url, QString sha256, AppUpdateSaveCompletion completion)
      : m_url(std::move(url)), m_sha256(sha256.toLower()), m_completion(std::move(completion)),
        m_hash(QCryptographicHash::Sha256) {}

  void start(Scheduler& scheduler) {
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!m_url.isValid() || m_url.scheme().toLower() != QLatin1String("https") || !sha256Hex.match(m_sha256).hasMatch()) {
      failLater();
      return;
    }
    m_folder = StandardFolders::downloads();
    if (!QDir().mkpath(m_folder)) {
      failLater();
      return;
    }
    m_staging.setFileName(NoClobberFile::stagingPath(QDir(m_folder).filePath(kAppUpdateFallbackFileName)));
    // Written in large blocks of our own (below), not through a small write buffer.
    if (!m_staging.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      failLater();
      return;
    }

    HttpsRequest request;
    request.url = m_url;
    request.timeoutMs = AppUpdateDownloadLimits::kIdleTimeoutMs;
    request.addHeader("Cache-Control", "no-store");
    HttpsClient& session = updateDownloadSession();
    QPointer<AppUpdateDownloadJob> self(this);
    m_streamId = session.stream(
        request,
        [self](const QByteArray& chunk) { return self && self->receive(chunk); },
        [self](const HttpsReply& reply) {
          if (self) self->finish(reply);
        });
    // The client's time-out only covers silence; this bounds the whole transfer.
    QPointer<HttpsClient> client(&session);
    const quint64 id = m_streamId;
    scheduler.after(
        AppUpdateDownloadLimits::kTotalTimeoutMs,
        [client, id] {
          if (client) client->cancel(id);
        },
        this);
  }

 private:
  static constexpr qsizetype kWriteBlock = 4 << 20;

  // The digest grows as the data arrives; the file is written in blocks of a few megabytes.
  bool receive(const QByteArray& chunk) {
    m_hash.addData(chunk);
    if (m_pending.capacity() < kWriteBlock + chunk.size()) m_pending.reserve(kWriteBlock + qMax(chunk.size(), qsizetype(1) << 20));
    m_pending.append(chunk);
    return m_pending.size() < kWriteBlock || writePending();
  }

  bool writePending() {
    if (m_pending.isEmpty()) return true;
    const bool written = m_staging.write(m_pending) == m_pending.size();
    m_pending.resize(0);  // the block's memory is used again for the next one
    return written;
  }

  void finish(const HttpsReply& reply) {
    const bool written = writePending() && m_staging.error() == QFileDevice::NoError;
    m_staging.close();
    const bool received = !reply.transportFailed && reply.status >= 200 && reply.status <= 299;
    const bool genuine = received && written && QString::fromLatin1(m_hash.result().toHex()) == m_sha256;
    if (!genuine) {
      QFile::remove(m_staging.fileName());
      report({});
      return;
    }
    const QString name = updateFileName(m_url);
    const QString published = NoClobberFile::publish(m_staging.fileName(), QDir(m_folder).filePath(name));
    if (published.isEmpty()) {
      QFile::remove(m_staging.fileName());
      report({});
      return;
    }
    report(AppUpdateSaveResult{AppUpdateSavedFile{QFileInfo(published).fileName(), published}});
  }

  void failLater() {
    QMetaObject::invokeMethod(this, [this] { report({}); }, Qt::QueuedConnection);
  }

  void report(const AppUpdateSaveResult& result) {
    AppUpdateSaveCompletion completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    if (completion) completion(result);
  }

  QUrl m_url;
  QString m_sha256;
  AppUpdateSaveCompletion m_completion;
  QCryptographicHash m_hash;
  QByteArray m_pending;
  QString m_folder;
  QFile m_staging;
  quint64 m_streamId = 0;
};

}  // namespace

void downloadUpdate(const QUrl& url, const QString& sha256, AppUpdateSaveCompletion completion, Scheduler& scheduler) {
  auto* job = new AppUpdateDownloadJob(url, sha256, std::move(completion));
  job->start(scheduler);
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
