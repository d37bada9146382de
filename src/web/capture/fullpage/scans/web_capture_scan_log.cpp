#include "web/capture/fullpage/scans/web_capture_scan_log.h"

#include "platform/capture/png_encoder.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace WebCaptureScanLogJson {

std::optional<int> intValue(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (number != std::floor(number) || std::abs(number) > 1e9) return std::nullopt;
  return int(number);
}

std::optional<double> doubleValue(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

std::optional<bool> boolValue(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

std::optional<QString> stringValue(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<QStringList> stringsValue(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isArray()) return std::nullopt;
  QStringList strings;
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isString()) return std::nullopt;
    strings.append(item.toString());
  }
  return strings;
}

// The folder and its parents; the log's own folders are private to the user.
void makePrivateFolder(const QString& path) {
  QDir().mkpath(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

qint64 directFileBytes(const QString& folder) {
  qint64 total = 0;
  const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QFileInfo& item : items) {
    if (item.isFile()) total += item.size();
  }
  return total;
}

struct SessionEntry {
  QString directory;
  QDateTime endedAt;
  qint64 size = 0;
};

}  // namespace WebCaptureScanLogJson


WebCaptureScanLogComparison WebCaptureScanLogComparison::from(const WebCaptureScanComparison& comparison) {
  WebCaptureScanLogComparison stored;
  static_cast<WebCaptureScanComparison&>(stored) = comparison;
  stored.meaningfulDifference = comparison.hasMeaningfulDifference();
  return stored;
}

QJsonObject WebCaptureScanLogComparison::toJson() const {
  return QJsonObject{
      {QStringLiteral("earlierScan"), earlierScan},
      {QStringLiteral("laterScan"), laterScan},
      {QStringLiteral("heightChanged"), heightChanged},
      {QStringLiteral("widthChanged"), widthChanged},
      {QStringLiteral("buttonCountChanged"), buttonCountChanged},
      {QStringLiteral("imageCountChanged"), imageCountChanged},
      {QStringLiteral("layoutSignatureChanged"), layoutSignatureChanged},
      {QStringLiteral("meaningfulDifference"), meaningfulDifference},
      {QStringLiteral("earlierHeight"), earlierHeight},
      {QStringLiteral("laterHeight"), laterHeight},
      {QStringLiteral("earlierButtonCount"), earlierButtonCount},
      {QStringLiteral("laterButtonCount"), laterButtonCount},
      {QStringLiteral("earlierImageCount"), earlierImageCount},
      {QStringLiteral("laterImageCount"), laterImageCount},
  };
}

std::optional<WebCaptureScanLogComparison> WebCaptureScanLogComparison::fromJson(const QJsonObject& object) {
  const auto earlierScan = WebCaptureScanLogJson::intValue(object, "earlierScan");
  const auto laterScan = WebCaptureScanLogJson::intValue(object, "laterScan");
  const auto heightChanged = WebCaptureScanLogJson::boolValue(object, "heightChanged");
  const auto widthChanged = WebCaptureScanLogJson::boolValue(object, "widthChanged");
  const auto buttonCountChanged = WebCaptureScanLogJson::boolValue(object, "buttonCountChanged");
  const auto imageCountChanged = WebCaptureScanLogJson::boolValue(object, "imageCountChanged");
  const auto layoutSignatureChanged = WebCaptureScanLogJson::boolValue(object, "layoutSignatureChanged");
  const auto meaningfulDifference = WebCaptureScanLogJson::boolValue(object, "meaningfulDifference");
  const auto earlierHeight = WebCaptureScanLogJson::doubleValue(object, "earlierHeight");
  const auto laterHeight = WebCaptureScanLogJson::doubleValue(object, "laterHeight");
  const auto earlierButtonCount = WebCaptureScanLogJson::intValue(object, "earlierButtonCount");
  const auto laterButtonCount = WebCaptureScanLogJson::intValue(object, "laterButtonCount");
  const auto earlierImageCount = WebCaptureScanLogJson::intValue(object, "earlierImageCount");
  const auto laterImageCount = WebCaptureScanLogJson::intValue(object, "laterImageCount");
  if (!earlierScan || !laterScan || !heightChanged || !widthChanged || !buttonCountChanged || !imageCountChanged ||
      !layoutSignatureChanged || !meaningfulDifference || !earlierHeight || !laterHeight || !earlierButtonCount ||
      !laterButtonCount || !earlierImageCount || !laterImageCount) {
    return std::nullopt;
  }
  WebCaptureScanLogComparison stored;
  stored.earlierScan = *earlierScan;
  stored.laterScan = *laterScan;
  stored.heightChanged = *heightChanged;
  stored.widthChanged = *widthChanged;
  stored.buttonCountChanged = *buttonCountChanged;
  stored.imageCountChanged = *imageCountChanged;
  stored.layoutSignatureChanged = *layoutSignatureChanged;
  stored.meaningfulDifference = *meaningfulDifference;
  stored.earlierHeight = *earlierHeight;
  stored.laterHeight = *laterHeight;
  stored.earlierButtonCount = *earlierButtonCount;
  stored.laterButtonCount = *laterButtonCount;
  stored.earlierImageCount = *earlierImageCount;
  stored.laterImageCount = *laterImageCount;
  return stored;
}

QByteArray WebCaptureScanLogRecord::encoded() const {
  QJsonArray storedComparisons;
  for (const WebCaptureScanLogComparison& comparison : comparisons) storedComparisons.append(comparison.toJson());
  // QJsonObject keeps its keys sorted, which is the order the file is written in.
  const QJsonObject object{
      {QStringLiteral("id"), id},
      {QStringLiteral("endedAt"), Iso8601::format(endedAt)},
      {QStringLiteral("scanCount"), scanCount},
      {QStringLiteral("scansMatch"), scansMatch},
      {QStringLiteral("reachedScanCap"), reachedScanCap},
      {QStringLiteral("summary"), summary},
      {QStringLiteral("stabilizedWidth"), stabilizedWidth},
      {QStringLiteral("stabilizedHeight"), stabilizedHeight},
      {QStringLiteral("renderingProblems"), QJsonArray::fromStringList(renderingProblems)},
      {QStringLiteral("comparisons"), storedComparisons},
      {QStringLiteral("previewFileNames"), QJsonArray::fromStringList(previewFileNames)},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<WebCaptureScanLogRecord> WebCaptureScanLogRecord::decoded(const QByteArray& data) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const auto id = WebCaptureScanLogJson::stringValue(object, "id");
  const auto endedAtText = WebCaptureScanLogJson::stringValue(object, "endedAt");
  const auto endedAt = endedAtText ? Iso8601::parse(*endedAtText) : std::nullopt;
  const auto scanCount = WebCaptureScanLogJson::intValue(object, "scanCount");
  const auto scansMatch = WebCaptureScanLogJson::boolValue(object, "scansMatch");
  const auto reachedScanCap = WebCaptureScanLogJson::boolValue(object, "reachedScanCap");
  const auto summary = WebCaptureScanLogJson::stringValue(object, "summary");
  const auto stabilizedWidth = WebCaptureScanLogJson::doubleValue(object, "stabilizedWidth");
  const auto stabilizedHeight = WebCaptureScanLogJson::doubleValue(object, "stabilizedHeight");
  const auto renderingProblems = WebCaptureScanLogJson::stringsValue(object, "renderingProblems");
  const auto previewFileNames = WebCaptureScanLogJson::stringsValue(object, "previewFileNames");
  const QJsonValue comparisonsValue = object.value(QLatin1String("comparisons"));
  if (!id || !Uuid::isValid(*id) || !endedAt || !scanCount || !scansMatch || !reachedScanCap || !summary ||
      !stabilizedWidth || !stabilizedHeight || !renderingProblems || !previewFileNames || !comparisonsValue.isArray()) {
    return std::nullopt;
  }
  WebCaptureScanLogRecord record;
  for (const QJsonValue& item : comparisonsValue.toArray()) {
    if (!item.isObject()) return std::nullopt;
    const auto comparison = WebCaptureScanLogComparison::fromJson(item.toObject());
    if (!comparison) return std::nullopt;
    record.comparisons.append(*comparison);
  }
  record.id = *id;
  record.endedAt = endedAt->toUTC();
  record.scanCount = *scanCount;
  record.scansMatch = *scansMatch;
  record.reachedScanCap = *reachedScanCap;
  record.summary = *summary;
  record.stabilizedWidth = *stabilizedWidth;
  record.stabilizedHeight = *stabilizedHeight;
  record.renderingProblems = *renderingProblems;
  record.previewFileNames = *previewFileNames;
  return record;
}

WebCaptureScanLog& WebCaptureScanLog::shared() {
  // Kept for the life of the process: a series may still queue a write while the application quits.
  static WebCaptureScanLog* log = new WebCaptureScanLog();
  return *log;
}

WebCaptureScanLog::WebCaptureScanLog(std::optional<QString> fixedBaseDirectory, int retentionDays,
                                     int maxSessionCount, qint64 maxTotalBytes)
    : m_fixedBaseDirectory(std::move(fixedBaseDirectory)),
      m_retentionDays(retentionDays),
      m_maxSessionCount(maxSessionCount),
      m_maxTotalBytes(maxTotalBytes),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("web.capture.scanlog"))) {}

WebCaptureScanLog::~WebCaptureScanLog() = default;

QString WebCaptureScanLog::baseDirectory() const {
  if (m_fixedBaseDirectory) return *m_fixedBaseDirectory;
  if (qEnvironmentVariableIsSet("QUILLORA_TEST_HOST")) {
    return QDir(StandardFolders::temporary()).filePath(QStringLiteral("QuilloraWebCaptureScanLog-TestHost"));
  }
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("Quillora/WebCaptureScanLog"));
}

QString WebCaptureScanLog::sessionsDirectory() const {
  return QDir(baseDirectory()).filePath(QStringLiteral("sessions"));
}

void WebCaptureScanLog::recordSession(const QList<QPair<int, QImage>>& images,
                                      const QList<WebCapturePageScanRecord>& records,
                                      const QStringList& renderingProblems, const QDateTime& endedAt,
                                      bool keepPageImages) {
  m_queue->async([this, images, records, renderingProblems, endedAt, keepPageImages] {
    recordSessionNow(images, records, renderingProblems, endedAt, keepPageImages);
  });
}

void WebCaptureScanLog::clear() {
  m_queue->async([this] { clearNow(); });
}

void WebCaptureScanLog::installDiagnosticsCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  NotificationCenter::defaultCenter().addObserver(QStringLiteral("QuilloraDiagnosticsDeleted"),
                                                  [](const Notification&) { shared().clear(); });
}

void WebCaptureScanLog::clearNow() {
  const QString sessionsPath = sessionsDirectory();
  const QFileInfoList items = QDir(sessionsPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& item : items) {
    // A link is removed itself, never followed into.
    if (item.isSymLink() || !item.isDir()) QFile::remove(item.absoluteFilePath());
    else QDir(item.absoluteFilePath()).removeRecursively();
  }
}

void WebCaptureScanLog::removePageImagesNow() {
  const QFileInfoList sessions =
      QDir(sessionsDirectory()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& session : sessions) {
    if (session.isSymLink()) continue;
    const QDir folder(session.absoluteFilePath());
    const QFileInfoList previews = folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    if (previews.isEmpty()) continue;
    for (const QFileInfo& preview : previews) QFile::remove(preview.absoluteFilePath());
    // The record no longer names pictures it does not have.
    QFile file(folder.filePath(QStringLiteral("record.json")));
    if (!file.open(QIODevice::ReadOnly)) continue;
    std::optional<WebCaptureScanLogRecord> record = WebCaptureScanLogRecord::decoded(file.readAll());
    file.close();
    if (!record || record->previewFileNames.isEmpty()) continue;
    record->previewFileNames.clear();
    AtomicFile::write(file.fileName(), record->encoded());
  }
}

bool WebCaptureScanLog::waitForIdle(int timeoutMs) { return m_queue->waitForIdle(timeoutMs); }

void WebCaptureScanLog::recordSessionNow(const QList<QPair<int, QImage>>& images,
                                         const QList<WebCapturePageScanRecord>& records,
                                         const QStringList& renderingProblems, const QDateTime& endedAt,
                                         bool keepPageImages) {
  QSet<int> kept;
  for (const WebCapturePageScanRecord& record : WebCaptureScanRules::lastThreeRecords(records)) {
    kept.insert(record.scanNumber);
  }

  WebCaptureScanLogRecord record;
  record.id = Uuid::make();
  record.endedAt = endedAt.toUTC();
  record.scanCount = int(records.size());
  record.reachedScanCap = record.scanCount >= WebCaptureScanRules::kMaximumScanCount;
  record.scansMatch = WebCaptureScanRules::lastScansMatch(records);
  record.summary = WebCaptureScanRules::scanSummary(records);
  if (!records.isEmpty()) {
    record.stabilizedWidth = records.last().pageWidth;
    record.stabilizedHeight = records.last().pageHeight;
  }
  record.renderingProblems = renderingProblems;
  for (const WebCaptureScanComparison& comparison : WebCaptureScanRules::consecutiveComparisons(records)) {
    record.comparisons.append(WebCaptureScanLogComparison::from(comparison));
  }

  WebCaptureScanLogJson::makePrivateFolder(baseDirectory());
  WebCaptureScanLogJson::makePrivateFolder(sessionsDirectory());
  const QDir session(QDir(sessionsDirectory()).filePath(record.id));
  WebCaptureScanLogJson::makePrivateFolder(session.path());
  if (!keepPageImages) removePageImagesNow();
  for (const auto& [scanNumber, image] : images) {
    if (!keepPageImages || !kept.contains(scanNumber)) continue;
    const QByteArray png = PngEncoder::encode(image);
    if (png.isEmpty()) continue;  // an image the writer cannot encode is left out, not listed
    const QString name = QStringLiteral("scan-%1.png").arg(scanNumber);
    AtomicFile::write(session.filePath(name), png);
    record.previewFileNames.append(name);
  }
  // Without its record the session is pruned at once below, as a damaged one.
  AtomicFile::write(session.filePath(QStringLiteral("record.json")), record.encoded());
  pruneSessions(endedAt);
}

void WebCaptureScanLog::pruneSessions(const QDateTime& now) {
  const QString sessionsPath = sessionsDirectory();
  QDir().mkpath(sessionsPath);
  const QDateTime cutOff = now.addSecs(-qint64(m_retentionDays) * 86400);
  QList<WebCaptureScanLogJson::SessionEntry> entries;
  const QFileInfoList items = QDir(sessionsPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                               QDir::Name);
  for (const QFileInfo& item : items) {
    // Only real folders are sessions; a link is never followed into, let alone deleted through.
    if (item.isSymLink() || !item.isDir()) continue;
    const QString path = item.absoluteFilePath();
    const qint64 size = WebCaptureScanLogJson::directFileBytes(path);
    QFile file(QDir(path).filePath(QStringLiteral("record.json")));
    std::optional<WebCaptureScanLogRecord> record;
    if (file.open(QIODevice::ReadOnly)) record = WebCaptureScanLogRecord::decoded(file.readAll());
    if (!record || record->endedAt < cutOff) {
      QDir(path).removeRecursively();
      continue;
    }
    entries.append({path, record->endedAt, size});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WebCaptureScanLogJson::SessionEntry& a, const WebCaptureScanLogJson::SessionEntry& b) { return a.endedAt < b.endedAt; });
  qint64 total = 0;
  for (const WebCaptureScanLogJson::SessionEntry& entry : entries) total += entry.size;
  qsizetype remaining = entries.size();
  for (const WebCaptureScanLogJson::SessionEntry& entry : entries) {
    if (remaining <= m_maxSessionCount && total <= m_maxTotalBytes) break;
    QDir(entry.directory).removeRecursively();
    total -= entry.size;
    --remaining;
  }
}
