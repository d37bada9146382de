#include "history/truv_format_migration.h"

#include "history/legacy_truv_reader.h"
#include "history/log_manager.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

namespace {

bool migrationPathExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Qt's PNG writer always records a density; the migrated files carry none.
QByteArray withoutDensityChunk(const QByteArray& png) {
  QByteArray out = png.left(8);
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
    const qsizetype chunkSize = 12 + qsizetype(length);
    if (at + chunkSize > png.size()) return png;  // not what our writer makes: leave it as it is
    if (png.mid(at + 4, 4) != "pHYs") out.append(png.constData() + at, chunkSize);
    at += chunkSize;
  }
  return out;
}

bool isLegacyContainer(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension == QLatin1String("truv") || extension == QLatin1String("karvelin")) return true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(5);
  return head.startsWith("TRUV") || head == "KVLIN";
}

void logMigrationFailure(const QString& path, const QString& description) {
  qlog(QStringLiteral("TRUVFormatMigration: failed for ") + path + QStringLiteral(": ") + description);
}

}  // namespace

QString uniquePNGDestination(const QString& basePath) {
  const QFileInfo base(basePath);
  const QString folder = base.absolutePath();
  const QString stem = base.completeBaseName();
  QString candidate = basePath;
  for (int n = 1; migrationPathExists(candidate); ++n)
    candidate = QDir(folder).filePath(stem + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".png"));
  return candidate;
}

namespace TRUVFormatMigration {

std::optional<QString> writePNG(const QImage& image, const QString& path) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.canWrite()) return QStringLiteral("Could not create PNG encoder.");
  if (!writer.write(image)) return QStringLiteral("Could not write PNG file.");
  QString error;
  if (!AtomicFile::createExclusive(path, withoutDensityChunk(encoded), &error))
    return QStringLiteral("Could not write PNG file.") + (error.isEmpty() ? QString() : QStringLiteral(" ") + error);
  return std::nullopt;
}

void run() { run(LogManager::shared(), UserDefaults::standard()); }

void run(LogManager& history, UserDefaults& defaults) {
  if (defaults.boolValue(kCompletedKey).value_or(false)) return;
  QList<LogManager::LogEvent> screenshots;
  for (const LogManager::LogEvent& event : history.events())
    if (event.type == LogManager::EventType::screenshot) screenshots.append(event);
  int migrated = 0;
  for (const LogManager::LogEvent& event : std::as_const(screenshots)) {
    const auto resolved = history.resolvedFileURL(event);
    if (!resolved || !isLegacyContainer(*resolved)) continue;
    const QString oldPath = *resolved;
    const LegacyTRUVReader::Result read = LegacyTRUVReader::readImage(oldPath);
    if (!read.ok()) {
      logMigrationFailure(oldPath, read.description());
      continue;
    }
    const QFileInfo old(oldPath);
    const QString destination = uniquePNGDestination(QDir(old.absolutePath()).filePath(old.completeBaseName() + ".png"));
    if (const auto error = TRUVFormatMigration::writePNG(read.image, destination)) {
      logMigrationFailure(oldPath, *error);
      continue;
    }
    // The record moves to the new file first; only then does the old file go, so a failure
    // never leaves the record naming a file that no longer exists.
    if (const auto error = history.updateEntry(destination, event.id, event.type, event.date)) {
      QFile::remove(destination);
      logMigrationFailure(oldPath, error->description());
      continue;
    }
    QFile oldFile(oldPath);
    if (!oldFile.remove()) {
      logMigrationFailure(oldPath, oldFile.errorString());
      continue;
    }
    ++migrated;
  }
  defaults.set(kCompletedKey, true);
  if (migrated > 0)
    qlog(QStringLiteral("TRUVFormatMigration: migrated ") + QString::number(migrated) + QStringLiteral(" file(s) to PNG"));
}

}  // namespace TRUVFormatMigration
