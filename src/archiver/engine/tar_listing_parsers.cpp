#include "archiver/engine/tar_listing_parsers.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

QString tarTrimmedSpacesAndTabs(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.mid(start, end - start);
}

std::optional<qint64> readTarSize(QString field) {
  if (field.startsWith('+')) field.remove(0, 1);
  bool ok = false;
  const qint64 size = field.toLongLong(&ok);
  return ok ? std::optional<qint64>(size) : std::nullopt;
}

// GNU tar with --full-time: "perms owner/group size YYYY-MM-DD HH:MM:SS name"; the name is the
// rest of the line after one space, so its own spaces stay as they are.
std::optional<ArchiveMemberPreview> readGnuLine(const QString& line) {
  static const QRegularExpression layout(
      QStringLiteral(R"(^(\S+)\s+(\S+/\S+)\s+(\S+)\s+(\d{4}-\d{2}-\d{2})\s+(\d{2}:\d{2}(?::\d{2})?)\s(.+)$)"));
  const QRegularExpressionMatch match = layout.match(line);
  if (!match.hasMatch()) return std::nullopt;
  const QString name = TarListingParsers::unescapeTarName(match.captured(6));
  if (name.isEmpty() || TarListingParsers::isTarMetadataEntry(name)) return std::nullopt;
  const QString time = match.captured(5).size() == 5 ? match.captured(5) + QStringLiteral(":00") : match.captured(5);
  const QDateTime modified = QDateTime::fromString(match.captured(4) + ' ' + time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return ArchiveMemberPreview{name, readTarSize(match.captured(3)),
                              modified.isValid() ? std::optional<QDateTime>(modified) : std::nullopt};
}

// The BSD long layout: month, day and either a time or a year.
std::optional<ArchiveMemberPreview> readBsdLine(const QString& line) {
  const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
  if (fields.size() < 9) return std::nullopt;
  const QString name = tarTrimmedSpacesAndTabs(fields.mid(8).join(' '));
  if (name.isEmpty()) return std::nullopt;
  const QLocale posix(QLocale::C);
  const bool withTime = fields[7].contains(':');
  const QString text = fields[5] + ' ' + fields[6] + ' ' + fields[7];
  // The time form carries no year; it stands in the year the reader assigns (1900).
  const QDateTime modified = posix.toDateTime(text, withTime ? QStringLiteral("MMM d HH:mm") : QStringLiteral("MMM d yyyy"));
  return ArchiveMemberPreview{name, readTarSize(fields[4]),
                              modified.isValid() ? std::optional<QDateTime>(modified) : std::nullopt};
}

bool isTarLineBreak(QChar c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

}  // namespace

namespace TarListingParsers {

bool isTarMetadataEntry(const QString& text) {
  QString trimmed = text;
  while (trimmed.endsWith('/')) trimmed.chop(1);
  const QString last = trimmed.mid(trimmed.lastIndexOf('/') + 1);
  return last == QLatin1String("@PaxHeader") || last == QLatin1String("PaxHeader") || last == QLatin1String("@LongLink") ||
         last == QLatin1String("LongLink");
}

QString unescapeTarName(const QString& printed) {
  if (!printed.contains('\\')) return printed;
  QByteArray bytes;
  const QByteArray source = printed.toUtf8();
  for (qsizetype i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c != '\\' || i + 1 >= source.size()) {
      bytes += c;
      continue;
    }
    const char next = source[++i];
    if (next >= '0' && next <= '7') {
      int value = 0, digits = 0;
      while (digits < 3 && i < source.size() && source[i] >= '0' && source[i] <= '7') {
        value = value * 8 + (source[i] - '0');
        ++i;
        ++digits;
      }
      --i;
      bytes += char(value & 0xff);
      continue;
    }
    switch (next) {
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'r': bytes += '\r'; break;
      case 'f': bytes += '\f'; break;
      case 'v': bytes += '\v'; break;
      case 'a': bytes += '\a'; break;
      case 'b': bytes += '\b'; break;
      case '?': bytes += '\x7f'; break;
      default: bytes += next; break;  // "\\" and any other escaped character stand for themselves
    }
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  return decoder.decode(bytes);
}

std::optional<ArchiveMemberPreview> readVerboseLine(const QString& rawLine) {
  QString line = rawLine;
  if (line.endsWith('\r')) line.chop(1);
  // Leading blanks only: a GNU name may end in spaces of its own.
  qsizetype start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  line = line.mid(start);
  const QString trimmed = tarTrimmedSpacesAndTabs(line);
  static const QRegularExpression entryStart(QStringLiteral("^[-dbclps]"));
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("tar:")) || isTarMetadataEntry(trimmed) ||
      !entryStart.match(trimmed).hasMatch())
    return std::nullopt;
  if (const auto gnu = readGnuLine(line)) return gnu;
  return readBsdLine(trimmed);
}

QStringList readPlainListing(const QString& text) {
  QStringList paths;
  QSet<QString> seen;
  QString line;
  auto take = [&] {
    QString entry = line;
    line.clear();
    if (entry.endsWith('\r')) entry.chop(1);
    entry = tarTrimmedSpacesAndTabs(entry);
    if (entry.isEmpty() || entry.startsWith(QLatin1String("tar:")) || isTarMetadataEntry(entry)) return;
    entry = unescapeTarName(entry);
    if (entry.isEmpty() || seen.contains(entry)) return;
    seen.insert(entry);
    paths << entry;
  };
  for (const QChar c : text) {
    if (isTarLineBreak(c)) take();
    else line += c;
  }
  take();
  return paths;
}

}  // namespace TarListingParsers
