#include "support/updates/app_update_download.h"

#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/web/https_client.h"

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

bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedOfBlanks(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  return text.mid(start, end - start);
}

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
    if (!m_staging.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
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
        [self](const QByteArray& chunk) {
          if (!self) return false;
          if (self->m_staging.write(chunk) != chunk.size()) return false;
          self->m_hash.addData(chunk);
          return true;
        },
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
  void finish(const HttpsReply& reply) {
    const bool written = m_staging.flush() && m_staging.error() == QFileDevice::NoError;
    m_staging.close();
    const bool received = !reply.transportFailed && reply.status >= 200 && reply.status <= 299;
    const bool genuine = received && written && QString::fromLatin1(m_hash.result().toHex()) == m_sha256;
    if (!genuine) {
      QFile::remove(m_staging.fileName());
      report({});
      return;
    }
    std::optional<QString> disposition;
    if (reply.hasHeader("content-disposition")) disposition = QString::fromUtf8(reply.header("content-disposition"));
    const QString name = updateFileName(disposition, m_url);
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
  if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") ||
      trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':')))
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

std::optional<QString> fileNameFromContentDisposition(const QString& value) {
  QStringList pieces;
  for (const QString& piece : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) pieces.append(trimmedOfBlanks(piece));

  for (const QString& piece : pieces) {
    if (!piece.startsWith(QLatin1String("filename*="), Qt::CaseInsensitive)) continue;
    QString text = trimmedOfBlanks(piece.mid(10));
    const qsizetype quotes = text.indexOf(QLatin1String("''"));
    if (quotes >= 0) text = text.mid(quotes + 2);
    // The extended form decides alone, even when its name is unusable.
    return sanitizedDownloadFileName(percentDecoded(text).value_or(text));
  }
  for (const QString& piece : pieces) {
    if (!piece.startsWith(QLatin1String("filename="), Qt::CaseInsensitive)) continue;
    QString text = trimmedOfBlanks(piece.mid(9));
    if (text.size() > 1 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
      text = text.mid(1, text.size() - 2);
    return sanitizedDownloadFileName(text);
  }
  return std::nullopt;
}

QString updateFileName(const std::optional<QString>& contentDisposition, const QUrl& downloadURL) {
  if (contentDisposition) {
    const std::optional<QString> name = fileNameFromContentDisposition(*contentDisposition);
    if (name && isUsableDownloadFileName(*name)) return *name;
  }
  const QString component = lastPathComponent(downloadURL.path(QUrl::FullyEncoded));
  const QString decoded = percentDecoded(component).value_or(component);
  if (isUsableDownloadFileName(decoded)) return decoded;
  return kAppUpdateFallbackFileName;
}
