#include "archiver/engine/seven_zip_listing_reader.h"

#include "archiver/engine/archiver_entry_order.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace {

QString listingTrimmed(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.mid(start, end - start);
}

bool listingNamesArchiveItself(const QString& path, const QString& archivePath) {
  if (!path.startsWith('/')) return false;
  return QDir::cleanPath(path) == QDir::cleanPath(archivePath);
}

// "D drwxr-xr-x", "A lrwxrwxrwx", " lrwxrwxrwx": Windows attribute letters and a Unix mode.
void readListedAttributes(const QString& value, SevenZipListedEntry& entry) {
  static const QRegularExpression unixMode(QStringLiteral(R"(^[-dlcbps][r-][w-][xsS-][r-][w-][xsS-][r-][w-][xtT-]$)"));
  static const QRegularExpression letters(QStringLiteral(R"(^[A-Z]+$)"));
  for (const QString& token : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (unixMode.match(token).hasMatch()) {
      entry.permissions = archiverListedPermissions(token);
      if (token.startsWith('l')) entry.symbolicLink = true;
      if (token.startsWith('d')) entry.folder = true;
    } else if (letters.match(token).hasMatch() && token.contains('D')) {
      entry.folder = true;
    }
  }
}

}  // namespace

std::optional<QDateTime> sevenZipListingDate(const QString& value) {
  const QString text = listingTrimmed(value);
  static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})(?:\.(\d+))?$)"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (match.hasMatch()) {
    QDateTime moment = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (moment.isValid()) {
      const QString fraction = match.captured(2);
      if (!fraction.isEmpty()) moment = moment.addMSecs(fraction.left(3).leftJustified(3, '0').toInt());
      return moment;
    }
  }
  for (Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
    const QDateTime moment = QDateTime::fromString(text, format);
    if (moment.isValid() && text.contains('T')) return moment;
  }
  return std::nullopt;
}

SevenZipListingReader::SevenZipListingReader(QString archivePath, std::function<void(const SevenZipListedEntry&)> onEntry,
                                             bool everyEntry)
    : m_archivePath(std::move(archivePath)), m_onEntry(std::move(onEntry)), m_everyEntry(everyEntry) {}

void SevenZipListingReader::feed(const QByteArray& piece) {
  m_pending += piece;
  qsizetype start = 0;
  for (qsizetype newline; (newline = m_pending.indexOf('\n', start)) >= 0; start = newline + 1) {
    QStringDecoder decoder(QStringDecoder::Utf8);  // invalid sequences become U+FFFD
    readLine(decoder.decode(QByteArrayView(m_pending.constData() + start, newline - start)));
  }
  m_pending.remove(0, start);
}

void SevenZipListingReader::finish() {
  if (!m_pending.isEmpty()) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    readLine(decoder.decode(m_pending));
    m_pending.clear();
  }
  if (m_separated) {
    closeEntry();
    return;
  }
  // No separator: the bare paths, as far as they go.
  for (const QString& path : m_unseparatedPaths) {
    SevenZipListedEntry entry;
    entry.path = path;
    emitEntry(entry);
  }
}

void SevenZipListingReader::readLine(QString line) {
  if (line.endsWith('\r')) line.chop(1);
  if (!m_separated && line.startsWith(QLatin1String("Path = "))) m_unseparatedPaths.append(line.mid(7));
  if (line.contains(QLatin1String("----------")) || listingTrimmed(line).isEmpty()) {
    closeEntry();
    if (!m_separated && line.contains(QLatin1String("----------"))) {
      // The blocks before the separator describe the archive (and, for volumes or a compressed
      // tar, the layers it is wrapped in): none of them is an entry.
      m_separated = true;
      m_unseparatedPaths.clear();
    }
    return;
  }
  m_entryHasContent = true;
  const QString trimmed = listingTrimmed(line);
  if (trimmed.startsWith(QLatin1String("Path = "))) {
    // Verbatim: spaces at either end and backslashes are part of a Unix name.
    const QString value = line.mid(line.indexOf(QLatin1String("Path = ")) + 7);
    if (!value.isEmpty()) m_entry.path = value;
  } else if (trimmed.startsWith(QLatin1String("Size = "))) {
    QString value = listingTrimmed(trimmed.mid(7));
    if (value.isEmpty() || value == QLatin1String("-")) return;
    if (value.startsWith('+')) value.remove(0, 1);
    bool ok = false;
    const qulonglong size = value.toULongLong(&ok);
    // A size beyond a signed 64-bit count is no size.
    if (ok && size <= qulonglong(std::numeric_limits<qint64>::max())) m_entry.size = qint64(size);
  } else if (trimmed.startsWith(QLatin1String("Folder ="))) {
    m_entry.folder = trimmed.contains(QLatin1String("Folder = +"));
  } else if (trimmed.startsWith(QLatin1String("Encrypted ="))) {
    m_entry.encrypted = trimmed.contains(QLatin1String("Encrypted = +"));
  } else if (trimmed.startsWith(QLatin1String("Modified = "))) {
    m_entry.modified = sevenZipListingDate(trimmed.mid(11));
  } else if (trimmed.startsWith(QLatin1String("Attributes = "))) {
    readListedAttributes(trimmed.mid(13), m_entry);
  } else if (trimmed.startsWith(QLatin1String("Mode = "))) {
    readListedAttributes(trimmed.mid(7), m_entry);
  } else if (line.startsWith(QLatin1String("Symbolic Link = ")) && line.size() > 16) {
    m_entry.linkTarget = line.mid(16);
  }
}

void SevenZipListingReader::closeEntry() {
  // A single compressed stream (.xz, .bz2, .zst) lists its one entry without a name; 7-Zip
  // writes it under the archive's name less its extension.
  if (m_entryHasContent && m_separated && m_entry.path.isEmpty()) m_entry.path = QFileInfo(m_archivePath).completeBaseName();
  if (m_entryHasContent && m_separated) emitEntry(m_entry);
  m_entry = SevenZipListedEntry();
  m_entryHasContent = false;
}

void SevenZipListingReader::emitEntry(const SevenZipListedEntry& entry) {
  if (entry.path.isEmpty() || listingNamesArchiveItself(entry.path, m_archivePath) ||
      (!m_everyEntry && m_seen.contains(entry.path)))
    return;
  m_seen.insert(entry.path);
  if (m_onEntry) m_onEntry(entry);
}
