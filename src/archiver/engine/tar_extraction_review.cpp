#include "archiver/engine/tar_extraction_review.h"

#include "archiver/engine/archiver_tool_run.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/tar_listing_parsers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

void TarWrittenNames::feed(const QString& text) {
  QMutexLocker locker(&m_lock);
  qsizetype start = 0;
  for (qsizetype newline; (newline = text.indexOf(QLatin1Char('\n'), start)) >= 0; start = newline + 1) {
    m_line += QStringView(text).mid(start, newline - start);
    if (m_line.isEmpty()) continue;
    ++m_lines;
    m_names << m_line;
    m_line.clear();
  }
  m_line += QStringView(text).mid(start);
}

qint64 TarWrittenNames::lines() const {
  QMutexLocker locker(&m_lock);
  return m_lines + (m_line.isEmpty() ? 0 : 1);
}

QStringList TarWrittenNames::names() const {
  QMutexLocker locker(&m_lock);
  return m_line.isEmpty() ? m_names : m_names + QStringList{m_line};
}

TarListedOrder::TarListedOrder(QString archivePath, const ArchiverToolTable& tools, QStringList printedNames)
    : m_archivePath(std::move(archivePath)), m_tools(tools), m_printed(printedNames.begin(), printedNames.end()) {}

const QList<ArchiverListedEntry>& TarListedOrder::entries() {
  using Kind = ArchiverListedEntry::Kind;
  if (m_listed) return m_entries;
  m_listed = true;
  const ArchiverToolRun run =
      runCapturedTool(m_tools.tar, TarArchiveExtractor::listingArguments(m_archivePath, m_tools), archiverParsedOutputEnvironment());
  if (!run.succeeded()) return m_entries;
  // "mode owner/group size date time text", the text being the name and, for a link, its arrow
  // and target.
  static const QRegularExpression longLine(QStringLiteral(R"(^(\S+)\s+\S+\s+(\S+)\s+(\S+)\s+(\S+)\s(.*)$)"));
  for (const QString& line : run.outputText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = longLine.match(line);
    if (!match.hasMatch()) continue;
    const QString mode = match.captured(1);
    const QChar type = mode.at(0);
    QString text = match.captured(5);
    ArchiverListedEntry entry;
    entry.kind = type == QLatin1Char('-')   ? Kind::file
                 : type == QLatin1Char('d') ? Kind::folder
                 : type == QLatin1Char('l') ? Kind::link
                 : type == QLatin1Char('h') ? Kind::hardLink
                                            : Kind::other;
    const QString arrow = entry.kind == Kind::link       ? QStringLiteral(" -> ")
                          : entry.kind == Kind::hardLink ? QStringLiteral(" link to ")
                                                         : QString();
    if (!arrow.isEmpty()) {
      // The first arrow, unless the name the extraction printed runs to a later one.
      qsizetype at = text.indexOf(arrow);
      for (qsizetype later = at; later >= 0; later = text.indexOf(arrow, later + 1))
        if (m_printed.contains(text.left(later))) {
          at = later;
          break;
        }
      if (at < 0) continue;
      entry.target = QFile::encodeName(TarListingParsers::unescapeTarName(text.mid(at + arrow.size())));
      text.truncate(at);
    }
    if (TarListingParsers::isTarMetadataEntry(text)) continue;
    entry.name = TarListingParsers::unescapeTarName(text);
    bool sized = false;
    const qint64 size = match.captured(2).toLongLong(&sized);
    // "-xO" writes out the data of regular files only.
    entry.streamedBytes = entry.kind == Kind::file && sized ? size : 0;
    entry.permissions = archiverListedPermissions(mode);
    const QDateTime modified =
        QDateTime::fromString(match.captured(3) + QLatin1Char(' ') + match.captured(4), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (modified.isValid()) entry.modified = modified;
    m_entries << entry;
  }
  return m_entries;
}

std::optional<QList<ArchiverLeftOut>> tarRefusedEntries(const QString& messages,
                                                        const std::function<bool(const QString&)>& placedByCoordinator) {
  static const QRegularExpression entryComplaint(QStringLiteral(R"(^\S*tar: (.+): Cannot .+$)"));
  static const QRegularExpression upward(QStringLiteral(R"(^\S*tar: (.+): Member name contains '\.\.'$)"));
  static const QRegularExpression hardLinkOut(
      QStringLiteral(R"(^\S*tar: (.+): Cannot hard link to [‘`'].*[’']: No such file or directory$)"));
  static const QRegularExpression strippedTargets(
      QStringLiteral(R"(^\S*tar: Removing leading `[^']*' from hard link targets$)"));
  // Said along the way: the entries are extracted inside all the same.
  static const QRegularExpression harmless(QStringLiteral(
      R"(^\S*tar: (?:Exiting with failure status due to previous errors|Removing leading `[^']*' from (?:member names|hard link targets))$)"));
  // gzip read its whole stream and then met bytes after it: tar had every entry, and exits
  // failing only because its decompressor did (pigz, and the peers, say nothing of them).
  static const QRegularExpression trailingBytes(QStringLiteral(R"(^gzip: stdin: decompression OK, trailing garbage ignored$)"));
  static const QRegularExpression decompressorExit(
      QStringLiteral(R"(^\S*tar: (?:Child returned status 2|Error is not recoverable: exiting now)$)"));
  const QStringList lines = messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const bool trailing =
      std::any_of(lines.begin(), lines.end(), [](const QString& line) { return trailingBytes.match(line).hasMatch(); });
  // A hard link that finds nothing is refused as leading outside when tar had a target to strip;
  // otherwise its target is missing from the archive, which costs that link alone, as the peers do.
  const bool targetsStripped =
      std::any_of(lines.begin(), lines.end(), [](const QString& line) { return strippedTargets.match(line).hasMatch(); });
  QList<ArchiverLeftOut> refused;
  bool excused = false;
  for (const QString& line : lines) {
    if (harmless.match(line).hasMatch()) continue;
    if (trailing && (trailingBytes.match(line).hasMatch() || decompressorExit.match(line).hasMatch())) {
      excused = true;
      continue;
    }
    if (const QRegularExpressionMatch match = upward.match(line); match.hasMatch()) {
      refused << ArchiverLeftOut{TarListingParsers::unescapeTarName(match.captured(1)), ArchiverLeftOut::Why::outside, {}};
      continue;
    }
    const QRegularExpressionMatch complaint = entryComplaint.match(line);
    const QString name = complaint.hasMatch() ? TarListingParsers::unescapeTarName(complaint.captured(1)) : QString();
    // What became of it is the coordinator's own doing, whatever tar made of it.
    if (!name.isEmpty() && placedByCoordinator && placedByCoordinator(name)) {
      excused = true;
      continue;
    }
    if (const QRegularExpressionMatch match = hardLinkOut.match(line); match.hasMatch()) {
      refused << ArchiverLeftOut{TarListingParsers::unescapeTarName(match.captured(1)),
                                 targetsStripped ? ArchiverLeftOut::Why::outside : ArchiverLeftOut::Why::special, {}};
      continue;
    }
    return std::nullopt;
  }
  if (refused.isEmpty() && !excused) return std::nullopt;
  return refused;
}
