#include "archiver/engine/archiver_line_accumulators.h"

#include <algorithm>

namespace {

QString trimSpacesAndTabs(const QString& text) {
  qsizetype start = 0, end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (start < end && blank(text.at(start))) ++start;
  while (end > start && blank(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

// "docs/readme.txt" → "readme.txt"; a trailing slash names the folder itself.
QString lastPathComponent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  return slash < 0 || trimmed.size() == 1 ? trimmed : trimmed.mid(slash + 1);
}

}  // namespace

ArchiverLineByteAccumulator::ArchiverLineByteAccumulator(qint64 totalBytes, QHash<QString, qint64> fileByteSizes)
    : m_totalBytes(std::max<qint64>(totalBytes, 1)), m_fileByteSizes(std::move(fileByteSizes)) {}

qint64 ArchiverLineByteAccumulator::processedBytes() const {
  QMutexLocker locker(&m_lock);
  return m_processedBytes;
}

qint64 ArchiverLineByteAccumulator::creditFor(const QString& path, const QString& name) const {
  auto size = m_fileByteSizes.constFind(path);
  if (size == m_fileByteSizes.constEnd()) size = m_fileByteSizes.constFind(name);
  if (size != m_fileByteSizes.constEnd() && size.value() > 0) return size.value();
  // An entry the scan does not know still moves the bar a little.
  return m_totalBytes < 1000 ? 1 : m_totalBytes / 1000;
}

ArchiverLineByteAccumulator::Credit ArchiverLineByteAccumulator::consume(const QString& text) {
  QMutexLocker locker(&m_lock);
  Credit credit;
  m_lineCarry += text;
  qsizetype newline;
  while ((newline = m_lineCarry.indexOf(QLatin1Char('\n'))) >= 0) {
    const QString line = m_lineCarry.left(newline);
    m_lineCarry.remove(0, newline + 1);
    const std::optional<QString> path = entryPath(line);
    if (!path) continue;
    const QString name = lastPathComponent(*path);
    const qint64 bytes = creditFor(*path, name);
    m_processedBytes = std::min(m_processedBytes + bytes, m_totalBytes);
    credit.bytes += bytes;
    credit.entryName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
  }
  return credit;
}

std::optional<QString> ZipLineByteAccumulator::entryPath(const QString& line) const {
  const QString trimmed = trimSpacesAndTabs(line);
  const QString lower = trimmed.toLower();
  static const char* const verbs[] = {"adding:", "updating:", "inflating:", "extracting:"};
  const bool entry = std::any_of(std::begin(verbs), std::end(verbs),
                                 [&](const char* verb) { return lower.startsWith(QLatin1String(verb)); });
  if (!entry) return std::nullopt;
  // Everything after the first colon, a compression note of zip's included.
  return trimSpacesAndTabs(trimmed.mid(trimmed.indexOf(QLatin1Char(':')) + 1));
}

std::optional<QString> TarVerboseLineByteAccumulator::entryPath(const QString& line) const {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QString lower = trimmed.toLower();
  if (lower.startsWith(QLatin1String("tar:")) || lower.startsWith(QLatin1String("gzip:"))) return std::nullopt;
  return trimmed;
}

std::function<void(const QString&)> archiverAccumulatorFeed(std::shared_ptr<ArchiverLineByteAccumulator> accumulator,
                                                            const std::shared_ptr<ArchiverProgressPipeline>& pipeline) {
  std::weak_ptr<ArchiverProgressPipeline> weak = pipeline;
  return [accumulator = std::move(accumulator), weak](const QString& text) {
    const auto target = weak.lock();
    if (!target) return;
    // The accumulator's lock is released before the pipeline takes its own.
    const ArchiverLineByteAccumulator::Credit credit = accumulator->consume(text);
    if (credit.bytes > 0 || credit.entryName) target->addProcessedBytes(credit.bytes, credit.entryName);
  };
}

std::function<void(const QString&)> archiverSevenZipFeed(const std::shared_ptr<ArchiverProgressPipeline>& pipeline) {
  std::weak_ptr<ArchiverProgressPipeline> weak = pipeline;
  return [weak](const QString& text) {
    if (const auto target = weak.lock()) target->consumeSevenZipOutput(text);
  };
}
