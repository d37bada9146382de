#include "archiver/engine/zip_archive_extractor.h"

#include "archiver/engine/archiver_tool_run.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

// Listing a ZIP: zipinfo for names, details and the encryption probe; unzip when zipinfo is
// missing. zipinfo never gets a password: it needs none for names and sizes, and Debian's
// refuses "-P".

namespace {

using ListError = ZipArchiveExtractorError;
using ListKind = ZipArchiveExtractorError::Kind;
using ZipListing = ArchiverResult<QList<ArchiveMemberPreview>, ZipArchiveExtractorError>;

bool listingPasswordUsable(const std::optional<QString>& password) { return password && !password->isEmpty(); }

bool isLineBreak(QChar c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Spaces and tabs (and the other space separators) at both ends, never line breaks.
QString trimmedWhitespace(const QString& text) {
  auto isSpace = [](QChar c) { return c == '\t' || c.category() == QChar::Separator_Space; };
  qsizetype start = 0, end = text.size();
  while (start < end && isSpace(text[start])) ++start;
  while (end > start && isSpace(text[end - 1])) --end;
  return text.mid(start, end - start);
}

// Names exactly as listed (a leading space or a backslash is part of a Unix name), each once.
QStringList cleanedNames(const QStringList& names) {
  QStringList cleaned;
  QSet<QString> seen;
  for (const QString& path : names) {
    if (path.isEmpty() || seen.contains(path)) continue;
    seen.insert(path);
    cleaned << path;
  }
  return cleaned;
}

// A failed names or short listing run.
ListError classifiedFailure(const ArchiverToolRun& run, bool withPassword) {
  const QString combined = run.errorText + '\n' + run.outputText;
  const QString lowered = combined.toLower();
  const bool wrong =
      lowered.contains(QLatin1String("password incorrect")) || lowered.contains(QLatin1String("incorrect password"));
  if (withPassword && wrong) return ListError{ListKind::wrongPassword};
  if (!withPassword && (wrong || lowered.contains(QLatin1String("need pk compat")) ||
                        lowered.contains(QLatin1String("encryption not supported")) ||
                        lowered.contains(QLatin1String("unsupported compression"))))
    return ListError{ListKind::requiresPassword};
  return ListError{ListKind::listFailed, run.exitStatus, combined.trimmed()};
}

std::optional<QDateTime> readDetailDate(const QString& token) {
  QDateTime moment = QDateTime::fromString(token, QStringLiteral("yyyyMMdd.HHmmss"));
  if (moment.isValid()) return moment;
  if (token.size() >= 8) {
    const QDate day = QDate::fromString(token.left(8), QStringLiteral("yyyyMMdd"));
    if (day.isValid()) return QDateTime(day, QTime(0, 0));
  }
  return std::nullopt;
}

// One entry line of "zipinfo -lT": name, size and date, or nothing.
std::optional<std::pair<QString, ZipArchiveExtractor::ZipDetail>> readDetailLine(const QString& line) {
  const QStringList tokens = line.split(' ', Qt::SkipEmptyParts);
  if (tokens.size() < 9) return std::nullopt;
  static const QRegularExpression dateToken(QStringLiteral(R"(^\d{8}\.\d{6}$)"));
  qsizetype dateIndex = -1;
  for (qsizetype i = 0; i < tokens.size(); ++i)
    if (dateToken.match(tokens[i]).hasMatch()) {
      dateIndex = i;
      break;
    }
  if (dateIndex < 0 || dateIndex == tokens.size() - 1) return std::nullopt;
  std::optional<qint64> size;
  for (qsizetype i = 0; i + 1 < tokens.size() && !size; ++i) {
    if (tokens[i] != QLatin1String("unx")) continue;
    bool ok = false;
    const qint64 value = trimmedWhitespace(tokens[i + 1]).toLongLong(&ok);
    if (ok) size = value;
  }
  if (!size) return std::nullopt;
  // The name is the rest of the line after the date and one space, its own spaces included.
  const qsizetype dateAt = line.indexOf(QLatin1Char(' ') + tokens[dateIndex] + QLatin1Char(' '));
  if (dateAt < 0) return std::nullopt;
  const QString name = line.mid(dateAt + tokens[dateIndex].size() + 2);
  if (name.isEmpty()) return std::nullopt;
  return std::make_pair(name, ZipArchiveExtractor::ZipDetail{*size, readDetailDate(tokens[dateIndex])});
}

// True when zipinfo finds an encrypted member; false when it cannot tell.
ArchiverResult<bool, ListError> zipinfoEncryptionProbe(const QString& archivePath, const ArchiverToolTable& tools) {
  if (!archiverToolIsExecutable(tools.zipinfo)) return false;
  const ArchiverToolRun run =
      runCapturedTool(tools.zipinfo, {QStringLiteral("-v"), archivePath}, archiverSystemToolEnvironment());
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  if (run.exitStatus != 0) return false;
  return ZipArchiveExtractor::zipinfoReportsEncryption(run.outputText);
}

ArchiverResult<bool, ListError> unzipTestProbe(const QString& archivePath, const ArchiverToolTable& tools) {
  const ArchiverToolRun run = runCapturedTool(tools.unzip, {QStringLiteral("-t"), archivePath}, archiverSystemToolEnvironment());
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};
  if (run.exitStatus == 0) return false;
  return (run.outputText + '\n' + run.errorText).toLower().contains(QLatin1String("password"));
}

ZipListing zipinfoListing(const QString& archivePath, const std::optional<QString>& password, const ArchiverToolTable& tools) {
  const bool withPassword = listingPasswordUsable(password);
  const ArchiverToolRun names = runCapturedTool(tools.zipinfo, {QStringLiteral("-1"), archivePath}, archiverSystemToolEnvironment());
  if (names.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{names.launchError};
  if (names.exitStatus != 0) return classifiedFailure(names, withPassword);
  if (!withPassword) {
    const auto probe = zipinfoEncryptionProbe(archivePath, tools);
    if (const ArchiverSystemError* failure = probe.systemError()) return *failure;
    if (probe.ok() && probe.value()) return ListError{ListKind::requiresPassword};
  }
  QHash<QString, ZipArchiveExtractor::ZipDetail> details;
  const ArchiverToolRun detailRun =
      runCapturedTool(tools.zipinfo, {QStringLiteral("-lT"), archivePath}, archiverSystemToolEnvironment());
  if (detailRun.succeeded()) details = ZipArchiveExtractor::readZipinfoDetails(detailRun.outputText);
  // Only the Unix names have details; any other name may separate its folders with backslashes.
  QList<ArchiveMemberPreview> members;
  QSet<QString> seen;
  for (const QString& raw : ZipArchiveExtractor::readZipinfoNames(names.outputText)) {
    const QString path = details.contains(raw) ? raw : QString(raw).replace('\\', '/');
    if (path.isEmpty() || seen.contains(path)) continue;
    seen.insert(path);
    const auto detail = details.constFind(raw);
    if (detail == details.constEnd()) members.append({path, std::nullopt, std::nullopt});
    else members.append({path, detail->size, detail->modified});
  }
  return members;
}

ZipListing unzipListing(const QString& archivePath, const std::optional<QString>& password, const ArchiverToolTable& tools) {
  const bool withPassword = listingPasswordUsable(password);
  // Names and sizes need no password.
  const QStringList arguments{QStringLiteral("-l"), archivePath};
  const ArchiverToolRun listing = runCapturedTool(tools.unzip, arguments, archiverSystemToolEnvironment());
  if (listing.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{listing.launchError};
  if (listing.exitStatus != 0) return classifiedFailure(listing, withPassword);
  if (!withPassword) {
    const auto probe = archiverToolIsExecutable(tools.zipinfo) ? zipinfoEncryptionProbe(archivePath, tools)
                                                               : unzipTestProbe(archivePath, tools);
    if (const ArchiverSystemError* failure = probe.systemError()) return *failure;
    if (probe.ok() && probe.value()) return ListError{ListKind::requiresPassword};
  }
  QList<ArchiveMemberPreview> members;
  for (const QString& path : cleanedNames(ZipArchiveExtractor::readUnzipShortListing(listing.outputText)))
    members.append({path, std::nullopt, std::nullopt});
  return members;
}

}  // namespace

namespace ZipArchiveExtractor {

QStringList readZipinfoNames(const QString& output) {
  QStringList names;
  QString line;
  auto take = [&] {
    const QString trimmed = trimmedWhitespace(line);
    const QString name = line;  // zipinfo prints each name exactly as stored
    line.clear();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("Archive:")) || trimmed.startsWith(QLatin1String("caution:")) ||
        (trimmed.startsWith(QLatin1String("There are")) && trimmed.endsWith(QLatin1String("entries"))))
      return;
    names << name;
  };
  for (const QChar c : output) {
    if (isLineBreak(c)) take();
    else line += c;
  }
  take();
  return names;
}

QHash<QString, ZipDetail> readZipinfoDetails(const QString& output, QList<ArchiverListedEntry>* inOrder) {
  QHash<QString, ZipDetail> details;
  for (const QString& raw : output.split('\n')) {
    // Leading blanks only: a name may end in spaces of its own.
    QString line = raw.endsWith('\r') ? raw.chopped(1) : raw;
    qsizetype start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    line = line.mid(start);
    if (trimmedWhitespace(line).isEmpty()) continue;
    if (line.isEmpty() || line.startsWith(QLatin1String("Archive:")) || line.startsWith(QLatin1String("Zip file size")) ||
        line.startsWith(QLatin1String("There are")) || line.startsWith(QLatin1String("---")))
      continue;
    // An entry's mode: a type letter, "-", or "?" for an archiver that recorded no Unix mode.
    if (!line[0].isLetter() && line[0] != '-' && line[0] != '?') continue;
    if (auto entry = readDetailLine(line)) {
      entry->second.link = line[0] == 'l';
      if (inOrder) {
        ArchiverListedEntry listed;
        listed.name = entry->first;
        const bool folder = line[0] == 'd' || entry->first.endsWith(QLatin1Char('/'));
        listed.kind = entry->second.link ? ArchiverListedEntry::Kind::link
                      : folder           ? ArchiverListedEntry::Kind::folder
                                         : ArchiverListedEntry::Kind::file;
        // unzip -p writes a link's target as its data.
        listed.streamedBytes = folder ? 0 : entry->second.size;
        listed.permissions = archiverListedPermissions(line.section(QLatin1Char(' '), 0, 0));
        listed.modified = entry->second.modified;
        inOrder->append(listed);
      }
      details.insert(entry->first, entry->second);
    }
  }
  return details;
}

QStringList readUnzipShortListing(const QString& output) {
  enum class Place { before, inside, after } place = Place::before;
  static const QRegularExpression timeColumn(QStringLiteral(R"(\d{1,2}:\d{1,2}(?::\d{1,2})?\s+)"));
  static const QRegularExpression summary(QStringLiteral(R"(^\d+\s+files?\s*$)"), QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (const QString& raw : output.split('\n')) {
    const QString line = trimmedWhitespace(raw);
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const bool separator = !line.isEmpty() && std::all_of(words.begin(), words.end(), [](const QString& word) {
      return std::all_of(word.begin(), word.end(), [](QChar c) { return c == '-'; });
    });
    if (separator) {
      place = place == Place::before ? Place::inside : Place::after;
      continue;
    }
    if (place != Place::inside || line.isEmpty()) continue;
    if (line.startsWith('(') && line.contains(QLatin1String("file"))) break;
    const QRegularExpressionMatch match = timeColumn.match(line);
    if (!match.hasMatch()) continue;
    // Three spaces follow the time; a name's own leading spaces come after them.
    const qsizetype at = match.capturedStart() + match.captured(0).trimmed().size();
    QString name = line.mid(at).startsWith(QLatin1String("   ")) ? line.mid(at + 3) : trimmedWhitespace(line.mid(at));
    if (name.size() > 1 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || summary.match(name).hasMatch()) continue;
    names << name;
  }
  return names;
}

bool zipinfoReportsEncryption(const QString& output) {
  for (const QString& line : output.split('\n')) {
    const QString lowered = line.toLower();
    if (lowered.contains(QLatin1String("file security status:")) && lowered.contains(QLatin1String("encrypted")) &&
        !lowered.contains(QLatin1String("not encrypted")))
      return true;
  }
  return false;
}

std::optional<ArchiverExtractionCensus> census(const QString& archivePath, const std::optional<QStringList>& memberPaths,
                                               const ArchiverToolTable& tools) {
  // zipinfo is unzip's own listing mode: without the one, "unzip -Z" lists the same.
  const bool zipinfo = archiverToolIsExecutable(tools.zipinfo);
  if (!zipinfo && !archiverToolIsExecutable(tools.unzip)) return std::nullopt;
  QStringList arguments{QStringLiteral("-lT"), QFileInfo(archivePath).absoluteFilePath()};
  if (!zipinfo) arguments.prepend(QStringLiteral("-Z"));
  const ArchiverToolRun run = runCapturedTool(zipinfo ? tools.zipinfo : tools.unzip, arguments, archiverSystemToolEnvironment());
  if (!run.succeeded()) return std::nullopt;
  const QStringList selection = archiverRequestedMembers(memberPaths);
  ArchiverExtractionCensus census;
  qint64 bytes = 0;
  QList<ArchiverListedEntry> inOrder;
  const QHash<QString, ZipDetail> details = readZipinfoDetails(run.outputText, &inOrder);
  for (const ArchiverListedEntry& entry : inOrder)
    if (archiverMemberSelected(entry.name, selection)) census.inOrder.append(entry);
  for (auto detail = details.cbegin(); detail != details.cend(); ++detail) {
    if (!archiverMemberSelected(detail.key(), selection)) continue;
    ++census.entries;
    bytes += detail->size;
    census.sizes << detail->size;
    census.names << detail.key();
  }
  census.bytes = bytes;
  return census;
}

ArchiverResult<QList<ArchiveMemberPreview>, ZipArchiveExtractorError> listMembers(const QString& archivePath,
                                                                                 const std::optional<QString>& password,
                                                                                 const ArchiverToolTable& tools) {
  const QString path = QFileInfo(archivePath).absoluteFilePath();
  if (archiverToolIsExecutable(tools.zipinfo)) return zipinfoListing(path, password, tools);
  if (archiverToolIsExecutable(tools.unzip)) return unzipListing(path, password, tools);
  return ListError{ListKind::unzipBinaryMissing};
}

}  // namespace ZipArchiveExtractor
