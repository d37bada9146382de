#include "archiver/engine/seven_zip_archive_reader.h"

#include "archiver/engine/archiver_partial_output.h"
#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/archiver_tool_table.h"
#include "archiver/engine/seven_zip_locator.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <atomic>

namespace {

using Error = SevenZipArchiveReaderError;
using Kind = SevenZipArchiveReaderError::Kind;

bool usable(const std::optional<QString>& password) { return password && !password->isEmpty(); }

// What 7-Zip reads at its password prompt.
std::optional<QByteArray> passwordInput(const std::optional<QString>& password, int times = 1) {
  if (!usable(password)) return std::nullopt;
  QByteArray input;
  for (int i = 0; i < times; ++i) input += password->toUtf8() + '\n';
  return input;
}

Error sevenZipError(Kind kind, qint32 exitCode = 0, const QString& message = {}) { return Error{kind, exitCode, message}; }

bool showsPasswordHint(const QString& lowered) {
  return lowered.contains(QLatin1String("enter password")) || lowered.contains(QLatin1String("wrong password")) ||
         lowered.contains(QLatin1String("can not open encrypted archive")) ||
         lowered.contains(QLatin1String("cannot open encrypted archive")) ||
         (lowered.contains(QLatin1String("encrypted")) && lowered.contains(QLatin1String("password")));
}

bool showsWrongPassword(const QString& lowered) {
  return lowered.contains(QLatin1String("wrong password")) || lowered.contains(QLatin1String("wrong checksum"));
}

QString withTrailingSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

QString trimmedSpacesAndTabs(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.mid(start, end - start);
}

bool namesArchiveItself(const QString& path, const QString& archivePath) {
  if (!path.startsWith('/')) return false;
  return QDir::cleanPath(path) == QDir::cleanPath(archivePath);
}

// One entry of the technical listing, as its lines are read.
struct SevenZipEntryDraft {
  QString path;
  std::optional<qint64> size;
  bool folder = false;
  std::optional<QDateTime> modified;
  bool encrypted = false;
  bool hasContent = false;
};

void readEntryLine(SevenZipEntryDraft& entry, const QString& line) {
  const QString trimmed = trimmedSpacesAndTabs(line);
  if (trimmed.startsWith(QLatin1String("Path = "))) {
    const QString value = line.mid(line.indexOf(QLatin1String("Path = ")) + 7).trimmed().replace('\\', '/');
    if (!value.isEmpty()) entry.path = value;
  } else if (trimmed.startsWith(QLatin1String("Size = "))) {
    QString value = trimmedSpacesAndTabs(trimmed.mid(7));
    if (value.isEmpty() || value == QLatin1String("-")) return;
    if (value.startsWith('+')) value.remove(0, 1);
    bool ok = false;
    const qulonglong size = value.toULongLong(&ok);
    // A size beyond a signed 64-bit count is no size.
    if (ok && size <= qulonglong(std::numeric_limits<qint64>::max())) entry.size = qint64(size);
  } else if (trimmed.startsWith(QLatin1String("Folder ="))) {
    entry.folder = trimmed.contains(QLatin1String("Folder = +"));
  } else if (trimmed.startsWith(QLatin1String("Encrypted ="))) {
    entry.encrypted = trimmed.contains(QLatin1String("Encrypted = +"));
  } else if (trimmed.startsWith(QLatin1String("Modified = "))) {
    entry.modified = SevenZipArchiveReader::readListingDate(trimmed.mid(11));
  }
}

void appendEntry(QList<SevenZipEntryDraft>& entries, QSet<QString>& seen, const SevenZipEntryDraft& entry,
                 const QString& archivePath) {
  if (entry.path.isEmpty() || namesArchiveItself(entry.path, archivePath) || seen.contains(entry.path)) return;
  seen.insert(entry.path);
  entries.append(entry);
}

QList<SevenZipEntryDraft> readSevenZipEntries(const QString& text, const QString& archivePath) {
  QList<SevenZipEntryDraft> entries;
  QSet<QString> seen;
  const QStringList lines = text.split('\n');
  const bool separated = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
    return line.contains(QLatin1String("----------"));
  });
  if (!separated) {
    for (const QString& line : lines) {
      if (!line.startsWith(QLatin1String("Path = "))) continue;
      SevenZipEntryDraft entry;
      entry.path = line.mid(7).trimmed().replace('\\', '/');
      appendEntry(entries, seen, entry, archivePath);
    }
    return entries;
  }
  // Each entry ends at its empty line (or at a separator); the archive's own description, before
  // the separator, names the archive itself and is left out by its path.
  SevenZipEntryDraft entry;
  auto close = [&] {
    if (entry.hasContent) appendEntry(entries, seen, entry, archivePath);
    entry = SevenZipEntryDraft();
  };
  for (QString line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.contains(QLatin1String("----------")) || line.trimmed().isEmpty()) {
      close();
      continue;
    }
    entry.hasContent = true;
    readEntryLine(entry, line);
  }
  close();
  return entries;
}

// The smallest encrypted file of a listing: decrypting it is the cheapest check of a password.
std::optional<QString> smallestEncryptedFile(const QList<SevenZipEntryDraft>& entries) {
  const SevenZipEntryDraft* smallest = nullptr;
  for (const SevenZipEntryDraft& entry : entries)
    if (entry.encrypted && !entry.folder && (!smallest || entry.size.value_or(0) < smallest->size.value_or(0)))
      smallest = &entry;
  if (!smallest) return std::nullopt;
  return smallest->path;
}

// Counts the entries 7-Zip has printed so far, so a listing can stop once it has seen more than
// it keeps. A count cut between two pieces only makes the stop a little later.
class SevenZipPathCounter {
 public:
  void feed(const QByteArray& piece) {
    const QByteArray text = m_tail + piece;
    m_count.fetch_add(int(text.count("\nPath = ")), std::memory_order_relaxed);
    m_tail = text.right(7);
  }
  int count() const { return m_count.load(std::memory_order_relaxed); }

 private:
  QByteArray m_tail;
  std::atomic<int> m_count{0};
};

}  // namespace

QString SevenZipArchiveReaderError::errorDescription() const {
  switch (kind) {
    case Kind::listFailed:
      return message.isEmpty() ? QStringLiteral("Could not read the archive (exit code %1).").arg(exitCode) : message;
    case Kind::extractFailed:
      return message.isEmpty() ? QStringLiteral("Extraction failed (exit code %1).").arg(exitCode) : message;
    case Kind::testFailed:
      return message.isEmpty() ? QStringLiteral("Archive test failed (exit code %1).").arg(exitCode) : message;
    case Kind::sevenZipBinaryMissing:
      return QStringLiteral(
          "7-Zip command-line tool not found. Install the 7zip or p7zip-full package, or set its path in Settings.");
    case Kind::requiresPassword: return QStringLiteral("This archive is encrypted. Enter the password to view its contents.");
    case Kind::wrongPassword: return QStringLiteral("Wrong password. Try again.");
    case Kind::cancelled: return QStringLiteral("Cancelled.");
  }
  return {};
}

namespace SevenZipArchiveReader {

QProcessEnvironment toolEnvironment() { return archiverParsedOutputEnvironment(); }

QStringList listArguments(const QString& archivePath) {
  return {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-bd"), QStringLiteral("-y"), QStringLiteral("--"),
          archivePath};
}

QStringList extractArguments(const ExtractRequest& request) {
  // Kept files stay untouched unless the user asked to replace them; member names are names,
  // never wildcards or switches.
  QStringList arguments{QStringLiteral("x"),
                        QStringLiteral("-y"),
                        QStringLiteral("-bsp1"),
                        QStringLiteral("-bso1"),
                        QStringLiteral("-mmt=on"),
                        QStringLiteral("-o") + withTrailingSlash(request.destinationFolder),
                        request.replaceExistingFiles ? QStringLiteral("-aoa") : QStringLiteral("-aos"),
                        QStringLiteral("-spd"),
                        QStringLiteral("--"),
                        request.archivePath};
  arguments += archiverRequestedMembers(request.memberPaths);
  return arguments;
}

QStringList createArguments(const CreateRequest& request) {
  QStringList arguments = sevenZipAddArguments(request.level);
  if (!request.archiveType.isEmpty()) arguments << QStringLiteral("-t") + request.archiveType;
  const QString volume = request.volumeSpec ? request.volumeSpec->trimmed() : QString();
  if (!volume.isEmpty()) arguments << QStringLiteral("-v") + volume;
  if (usable(request.password)) {
    arguments << QStringLiteral("-p");
    if (request.archiveType == QLatin1String("7z")) arguments << QStringLiteral("-mhe=on");
    else if (request.archiveType == QLatin1String("zip"))
      arguments << (request.encryption == ZipEncryptionMethod::zipCrypto ? QStringLiteral("-mem=ZipCrypto")
                                                                          : QStringLiteral("-mem=AES256"));
  }
  arguments << QStringLiteral("-spd") << QStringLiteral("--") << request.destinationPath;
  arguments += request.itemPaths;
  return arguments;
}

QStringList testArguments(const QString& archivePath) {
  return {QStringLiteral("t"), QStringLiteral("-y"), QStringLiteral("--"), archivePath};
}

std::optional<QDateTime> readListingDate(const QString& value) {
  const QString text = trimmedSpacesAndTabs(value);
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

QList<ArchiveMemberPreview> readTechnicalListing(const QString& text, const QString& archivePath) {
  QList<ArchiveMemberPreview> members;
  for (const SevenZipEntryDraft& entry : readSevenZipEntries(text, archivePath))
    members.append({entry.path, entry.folder ? std::nullopt : entry.size, entry.modified});
  return members;
}

ArchiverResult<SevenZipMemberListing, SevenZipArchiveReaderError> listMembers(const ListRequest& request,
                                                                             SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  const int limit = std::max(0, request.memberLimit);

  QByteArray buffer;
  auto counter = std::make_shared<SevenZipPathCounter>();
  // One more than the limit (and the archive's own description) is enough to know it is cut.
  const std::function<bool()> callerStop = request.shouldStop;
  auto seenEnough = [counter, limit] { return counter->count() > limit + 2; };
  auto stop = [callerStop, seenEnough] { return (callerStop && callerStop()) || seenEnough(); };
  const ArchiverToolRun run = runListingTool(
      *tool, listArguments(request.archivePath), toolEnvironment(),
      [&buffer, counter](const QByteArray& piece) {
        buffer += piece;
        counter->feed(piece);
      },
      stop, request.token, passwordInput(request.password));
  if (run.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{run.launchError};

  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString output = decoder.decode(buffer);
  const QString combined = run.errorText + '\n' + output;

  // An encrypted member seen without a password asks for one, also when the listing stopped early
  // because it had seen enough; only the caller's own stop takes what was read as it is.
  const bool callerStopped = callerStop && callerStop();
  if (!callerStopped && !usable(request.password)) {
    static const QRegularExpression encrypted(QStringLiteral(R"(^Encrypted\s*=\s*\+$)"));
    for (const QString& line : output.split('\n'))
      if (encrypted.match(trimmedSpacesAndTabs(line)).hasMatch()) return sevenZipError(Kind::requiresPassword);
  }
  if (callerStopped || seenEnough()) {
    const QList<ArchiveMemberPreview> members = readTechnicalListing(output, request.archivePath);
    return SevenZipMemberListing{members.mid(0, limit), members.size() >= limit};
  }
  const QString lowered = combined.toLower();
  if (!usable(request.password)) {
    if (run.exitStatus != 0) {
      if (showsPasswordHint(lowered)) return sevenZipError(Kind::requiresPassword);
      return sevenZipError(Kind::listFailed, run.exitStatus, combined.trimmed());
    }
  } else if (run.exitStatus != 0) {
    if (showsWrongPassword(lowered)) return sevenZipError(Kind::wrongPassword);
    return sevenZipError(Kind::listFailed, run.exitStatus, combined.trimmed());
  }
  // Names of an encrypted ZIP list under any password: the smallest encrypted file is decrypted
  // once, so a wrong password is told at once and not at extraction.
  if (usable(request.password)) {
    if (const std::optional<QString> probe = smallestEncryptedFile(readSevenZipEntries(output, request.archivePath))) {
      const ArchiverToolRun check = runCapturedTool(
          *tool, {QStringLiteral("t"), QStringLiteral("-y"), QStringLiteral("-spd"), QStringLiteral("--"), request.archivePath, *probe},
          toolEnvironment(), passwordInput(request.password));
      if (check.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{check.launchError};
      if (!check.succeeded() && showsWrongPassword((check.errorText + '\n' + check.outputText).toLower()))
        return sevenZipError(Kind::wrongPassword);
    }
  }
  const QList<ArchiveMemberPreview> members = readTechnicalListing(output, request.archivePath);
  return SevenZipMemberListing{members.mid(0, limit), members.size() > limit};
}

ArchiverStatus<SevenZipArchiveReaderError> extract(const ExtractRequest& request, SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return sevenZipError(Kind::sevenZipBinaryMissing);
  bool created = false;
  const QString folderProblem = archiverPrepareDestination(request.destinationFolder, &created);
  if (!folderProblem.isEmpty()) return ArchiverSystemError{folderProblem};
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forFolder(request.destinationFolder, created);

  ArchiverStreamingToolRequest run;
  run.executable = *tool;
  run.arguments = extractArguments(request);
  run.environment = toolEnvironment();
  run.token = request.token;
  run.isCancelled = request.isCancelled;
  run.onOutputText = request.onOutputText;
  run.onErrorText = request.onErrorText;
  run.standardInput = passwordInput(request.password);
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) {
    partial.discard();
    return ArchiverSystemError{result.launchError};
  }
  if (result.outcome == ArchiverToolRun::Outcome::cancelled) {
    partial.discard();
    return sevenZipError(Kind::cancelled);
  }
  if (result.exitStatus == 0) return std::monostate();
  partial.discard();
  if (usable(request.password) && showsWrongPassword(result.errorText.toLower())) return sevenZipError(Kind::wrongPassword);
  return sevenZipError(Kind::extractFailed, result.exitStatus, result.errorText.trimmed());
}

ArchiverStatus<ArchiverEngineError> createArchive(const CreateRequest& request, SevenZipLocator& locator) {
  if (request.itemPaths.isEmpty()) return ArchiverEngineError::emptyItems();
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  if (request.isCancelled && request.isCancelled()) return ArchiverEngineError::cancelled();
  const ArchiverPartialOutput partial = ArchiverPartialOutput::forArchive(request.destinationPath);

  ArchiverStreamingToolRequest run;
  run.executable = *tool;
  run.arguments = createArguments(request);
  run.environment = toolEnvironment();
  run.token = request.token;
  run.isCancelled = request.isCancelled;
  run.onOutputText = request.onOutputText;
  run.onErrorText = request.onErrorText;
  run.standardInput = passwordInput(request.password, 2);  // asked, then confirmed
  const ArchiverToolRun result = runStreamingTool(run);
  if (result.outcome == ArchiverToolRun::Outcome::finished && result.exitStatus == 0) return std::monostate();
  partial.discard();
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.outcome == ArchiverToolRun::Outcome::cancelled) return ArchiverEngineError::cancelled();
  return ArchiverEngineError::operationFailed(result.exitStatus, result.errorText.trimmed());
}

ArchiverStatus<ArchiverEngineError> testArchive(const QString& archivePath, const std::optional<QString>& password,
                                                SevenZipLocator& locator) {
  const std::optional<QString> tool = locator.locateSevenZipTool();
  if (!tool) return ArchiverEngineError::binaryMissing(QStringLiteral("7-Zip"));
  const ArchiverToolRun result =
      runCapturedTool(*tool, testArguments(archivePath), toolEnvironment(), passwordInput(password));
  if (result.outcome == ArchiverToolRun::Outcome::launchFailed) return ArchiverSystemError{result.launchError};
  if (result.succeeded()) return std::monostate();
  return ArchiverEngineError::operationFailed(result.exitStatus, result.errorText.trimmed());
}

}  // namespace SevenZipArchiveReader
