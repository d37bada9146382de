#include "diagnostics/capture_run_journal.h"

#include "diagnostics/capture_run_settings.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>

namespace {

QString jsonString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '/': out += QStringLiteral("\\/"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      case '\b': out += QStringLiteral("\\b"); break;
      case '\f': out += QStringLiteral("\\f"); break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

// Whole seconds and an explicit zone; the fractional form of run timestamps does not read.
std::optional<QDateTime> parseWholeSecondDate(const QString& text) {
  static const QRegularExpression shape(
      QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:?\d\d)$)"));
  if (!shape.match(text).hasMatch()) return std::nullopt;
  return Iso8601::parse(text);
}

QString localizedStart(const QDateTime& start) {
  const QLocale locale;
  const QDateTime local = start.toLocalTime();
  QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
  if (!timeFormat.contains(QLatin1String("ss")))
    timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
  return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
         locale.toString(local.time(), timeFormat);
}

QString firstCpuModel() {
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  if (!cpuinfo.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
  const QStringList lines = QString::fromUtf8(cpuinfo.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("model name")) || line.startsWith(QLatin1String("Model"))) {
      const qsizetype colon = line.indexOf(QLatin1Char(':'));
      if (colon > 0) return line.mid(colon + 1).trimmed();
    }
  }
  return QStringLiteral("unknown");
}

QString scaleText(qreal scale) {
  QString text = QString::number(scale);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

}  // namespace

CaptureRunJournal::CaptureRunJournal(const QString& fixedBaseDirectory, Clock clock, QObject* parent)
    : QObject(parent), m_fixedBaseDirectory(fixedBaseDirectory), m_clock(std::move(clock)) {
  if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
  reload();
}

CaptureRunJournal& CaptureRunJournal::shared() {
  static CaptureRunJournal* journal = new CaptureRunJournal();
  return *journal;
}

QString CaptureRunJournal::baseDirectory() const {
  if (!m_fixedBaseDirectory.isEmpty()) return m_fixedBaseDirectory;
  if (qEnvironmentVariableIsSet("QUILLORA_TEST_HOST"))
    return QDir(StandardFolders::temporary()).filePath(QStringLiteral("QuilloraDiagnostics-TestHost"));
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("QuilloraDiagnostics"));
}

QString CaptureRunJournal::runsDirectory() const { return QDir(baseDirectory()).filePath(QStringLiteral("runs")); }

QString CaptureRunJournal::setAsideDirectory() const {
  return QDir(baseDirectory()).filePath(QStringLiteral("unreadable"));
}

QString CaptureRunJournal::fileURL(const CaptureRunJournalRecord& record) const {
  return QDir(runsDirectory()).filePath(record.id + QStringLiteral(".json"));
}

void CaptureRunJournal::ensureDirectory() { QDir().mkpath(runsDirectory()); }

QStringList CaptureRunJournal::runFileURLs() const {
  QDir runs(runsDirectory());
  QStringList urls;
  const QFileInfoList entries = runs.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  // A device in a run's place (a user's link to /dev/null) is no run to read, prune or set aside.
  for (const QFileInfo& entry : entries)
    if (entry.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0 &&
        AtomicFile::kindAt(entry.filePath()) == AtomicFile::Kind::regularFile)
      urls.append(entry.filePath());
  return urls;
}

QByteArray CaptureRunJournal::encode(const CaptureRunJournalRecord& record) {
  const std::pair<const char*, QString> members[] = {
      {"endedAt", Iso8601::format(record.endedAt)},
      {"environment", record.environment},
      {"id", record.id.toUpper()},
      {"kind", captureRunKindName(record.kind)},
      {"startedAt", Iso8601::format(record.startedAt)},
      {"transcript", record.transcript},
  };
  QString out = QStringLiteral("{\n");
  bool first = true;
  for (const auto& [key, value] : members) {
    if (!first) out += QStringLiteral(",\n");
    first = false;
    out += QStringLiteral("  ") + jsonString(QString::fromLatin1(key)) + QStringLiteral(" : ") + jsonString(value);
  }
  if (const auto& f = record.frames) {
    // Frame counts of a recording, as numbers; runs without them leave the key out.
    out += QStringLiteral(",\n  \"frames\" : {\"requestedFps\" : %1, \"seconds\" : %2, \"skipped\" : %3, \"written\" : %4}")
               .arg(QString::number(f->requestedFps, 'g', 10), QString::number(f->seconds, 'f', 3))
               .arg(f->skipped)
               .arg(f->written);
  }
  out += QStringLiteral("\n}");
  return out.toUtf8();
}

std::optional<CaptureRunJournalRecord> CaptureRunJournal::decode(const QByteArray& data) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  for (const char* key : {"endedAt", "environment", "id", "kind", "startedAt", "transcript"})
    if (!object.value(QLatin1String(key)).isString()) return std::nullopt;
  const QUuid uuid = QUuid::fromString(object.value(QLatin1String("id")).toString());
  const auto kind = captureRunKindFromName(object.value(QLatin1String("kind")).toString());
  const auto started = parseWholeSecondDate(object.value(QLatin1String("startedAt")).toString());
  const auto ended = parseWholeSecondDate(object.value(QLatin1String("endedAt")).toString());
  if (uuid.isNull() || !kind || !started || !ended) return std::nullopt;
  CaptureRunJournalRecord record;
  record.id = uuid.toString(QUuid::WithoutBraces).toUpper();
  record.kind = *kind;
  record.startedAt = *started;
  record.endedAt = *ended;
  record.environment = object.value(QLatin1String("environment")).toString();
  record.transcript = object.value(QLatin1String("transcript")).toString();
  const QJsonObject frames = object.value(QLatin1String("frames")).toObject();
  if (!frames.isEmpty()) {
    CaptureRunFrames counted;
    counted.written = frames.value(QLatin1String("written")).toInteger();
    counted.skipped = frames.value(QLatin1String("skipped")).toInteger();
    counted.requestedFps = frames.value(QLatin1String("requestedFps")).toDouble();
    counted.seconds = frames.value(QLatin1String("seconds")).toDouble();
    record.frames = counted;
  }
  return record;
}

bool CaptureRunJournal::save(const CaptureRunJournalRecord& record, const QDateTime& now) {
  ensureDirectory();
  // A run that could not be written before is tried again with this one; until then it is listed
  // from memory.
  m_unsaved.removeIf([&record](const CaptureRunJournalRecord& kept) { return kept.id == record.id; });
  m_unsaved.append(record);
  if (m_unsaved.size() > maxRunCount) m_unsaved.remove(0, m_unsaved.size() - maxRunCount);
  bool saved = false;
  QString failure;
  for (const CaptureRunJournalRecord& run : QList<CaptureRunJournalRecord>(m_unsaved)) {
    QString error;
    if (AtomicFile::write(fileURL(run), encode(run), &error)) {
      m_unsaved.removeIf([&run](const CaptureRunJournalRecord& kept) { return kept.id == run.id; });
      if (run.id == record.id) saved = true;
    } else if (failure.isEmpty()) {
      failure = QStringLiteral("%1: %2").arg(run.id, error);
    }
  }
  m_saveFailures.record(failure);
  ensureDirectory();
  prune(now);
  loadRecords();
  return saved;
}

void CaptureRunJournal::reload() {
  ensureDirectory();
  prune(m_clock());
  loadRecords();
}

void CaptureRunJournal::loadRecords() {
  QList<CaptureRunJournalRecord> loaded;
  for (const QString& path : runFileURLs()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    if (auto record = decode(file.readAll())) loaded.append(*record);
  }
  for (const CaptureRunJournalRecord& run : std::as_const(m_unsaved))
    if (std::none_of(loaded.cbegin(), loaded.cend(), [&run](const CaptureRunJournalRecord& r) { return r.id == run.id; }))
      loaded.append(run);
  sortNewestFirst(loaded);
  m_records = loaded;
  emit recordsChanged();
}

void CaptureRunJournal::sortNewestFirst(QList<CaptureRunJournalRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const CaptureRunJournalRecord& a, const CaptureRunJournalRecord& b) { return a.endedAt > b.endedAt; });
}

void CaptureRunJournal::setAside(const QString& path) {
  // A file we cannot read may come from another version of the application: keep it.
  QDir().mkpath(setAsideDirectory());
  const QString target =
      QDir(setAsideDirectory()).filePath(AtomicFile::freeFileName(setAsideDirectory(), QFileInfo(path).fileName()));
  if (QFile::rename(path, target))
    qlog(QStringLiteral("⚠️ CaptureRunJournal: set aside unreadable run file %1").arg(target));
}

void CaptureRunJournal::prune(const QDateTime& now) {
  struct FileEntry {
    QString url;
    QDateTime endedAt;
    qint64 size = 0;
  };
  const QDateTime cutoff = now.addSecs(-qint64(retentionDays) * 86400);
  std::vector<FileEntry> entries;
  for (const QString& path : runFileURLs()) {
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    QFile file(path);
    std::optional<CaptureRunJournalRecord> record;
    if (file.open(QIODevice::ReadOnly)) record = decode(file.readAll());
    file.close();
    if (!record) {
      setAside(path);
      continue;
    }
    if (record->endedAt < cutoff) {
      QFile::remove(path);
      continue;
    }
    entries.push_back({path, record->endedAt, size});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.endedAt < b.endedAt; });
  qint64 total = 0;
  for (const FileEntry& entry : entries) total += entry.size;
  size_t remaining = entries.size();
  for (const FileEntry& entry : entries) {
    if (remaining <= size_t(maxRunCount) && total <= maxTotalBytes) break;
    QFile::remove(entry.url);
    total -= entry.size;
    --remaining;
  }
}

void CaptureRunJournal::deleteAll() {
  QDir(baseDirectory()).removeRecursively();
  m_unsaved.clear();
  m_records.clear();
  emit recordsChanged();
}

QString CaptureRunJournal::headerLine(const CaptureRunJournalRecord& record) {
  return QStringLiteral("\u2014\u2014 Run ") + localizedStart(record.startedAt) + QStringLiteral("  ") +
         captureRunKindName(record.kind) + QStringLiteral(" \u2014\u2014");
}

QString CaptureRunJournal::text() const {
  QStringList blocks;
  for (const CaptureRunJournalRecord& record : m_records) {
    QStringList parts{headerLine(record)};
    if (!record.environment.trimmed().isEmpty()) parts.append(record.environment);
    if (!record.transcript.trimmed().isEmpty()) parts.append(record.transcript);
    blocks.append(parts.join(QStringLiteral("\n\n")));
  }
  return blocks.join(QStringLiteral("\n\n"));
}

QString CaptureRunJournal::environmentSnapshot(const CaptureRunSettings& settings, const QDateTime& now) {
  QStringList lines;
  lines << QStringLiteral("Quillora environment");
  lines << QStringLiteral("Generated: ") + Iso8601::formatWithMilliseconds(now);
  const QString version = QCoreApplication::applicationVersion();
  lines << QStringLiteral("appVersion: ") + (version.isEmpty() ? QStringLiteral("unknown") : version);
  const QVariant build = qApp ? qApp->property("applicationBuild") : QVariant();
  lines << QStringLiteral("appBuild: ") +
               (build.typeId() == QMetaType::QString && !build.toString().isEmpty() ? build.toString()
                                                                                    : QStringLiteral("unknown"));
  lines << QStringLiteral("os: ") + QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") +
               QSysInfo::kernelVersion() + QLatin1Char(')');
  lines << QStringLiteral("architecture: ") + QSysInfo::currentCpuArchitecture();
  lines << QStringLiteral("chip: ") + firstCpuModel();

  const QList<QScreen*> screens = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                      ? QGuiApplication::screens()
                                      : QList<QScreen*>();
  const QScreen* primary = screens.isEmpty() ? nullptr : QGuiApplication::primaryScreen();
  lines << QStringLiteral("displayCount: ") + QString::number(screens.size());
  for (int i = 0; i < screens.size(); ++i) {
    const QScreen* screen = screens.at(i);
    const QRect frame = screen->geometry();
    QString line = QStringLiteral("display %1: %2x%3 points, origin (%4, %5), scale %6")
                       .arg(i + 1)
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(scaleText(screen->devicePixelRatio()));
    if (screen == primary) line += QStringLiteral(", main");
    lines << line;
  }
  // X11 grants screen, microphone and camera access to every client.
  lines << QStringLiteral("screenRecording: granted");
  lines << QStringLiteral("microphone: authorized");
  lines << QStringLiteral("camera: authorized");
  lines << QStringLiteral("engine: ") + settings.recordingEngine();
  lines << QStringLiteral("target: ") + settings.recordingTarget();
  lines << QStringLiteral("quality: ") + settings.effectiveRecordingQuality();
  const QString output = settings.recordingOutputDirectory();
  lines << QStringLiteral("outputFolder: ") + QFileInfo(output).fileName();
  lines << QStringLiteral("outputPath: ") + output;
  return lines.join(QLatin1Char('\n'));
}
