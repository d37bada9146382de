#include "archiver/engine/archiver_split_file_support.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

std::optional<QString> volumeSizeArgument(ArchiverVolumeSplitPreset preset, const QString& customSizeText) {
  switch (preset) {
    case ArchiverVolumeSplitPreset::none: return std::nullopt;
    case ArchiverVolumeSplitPreset::mb100: return QStringLiteral("100m");
    case ArchiverVolumeSplitPreset::mb650: return QStringLiteral("650m");
    case ArchiverVolumeSplitPreset::dvd4700: return QStringLiteral("4700m");
    case ArchiverVolumeSplitPreset::custom: {
      const QString size = customSizeText.trimmed();
      if (size.isEmpty()) return std::nullopt;
      return size;
    }
  }
  return std::nullopt;
}

namespace ArchiverSplitFileSupport {

std::optional<Candidate> parseCandidate(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const QString lower = name.toLower();
  static const QRegularExpression numbered(QStringLiteral(R"(\.(\d{3})$)"));
  static const QRegularExpression partNumbered(QStringLiteral(R"(\.part(\d+)$)"));
  QRegularExpressionMatch match = numbered.match(lower);
  if (!match.hasMatch()) match = partNumbered.match(lower);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 index = match.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;  // beyond a 64-bit count
  // The suffix is ASCII, as long in the name as in its lower-cased copy.
  const QString baseName = name.left(name.size() - match.capturedLength(0));
  if (baseName.isEmpty()) return std::nullopt;
  return Candidate{baseName, index, path};
}

std::optional<SplitFileSet> splitFileSets(const QStringList& paths) {
  if (paths.isEmpty()) return std::nullopt;
  QList<Candidate> parts;
  for (const QString& path : paths) {
    const std::optional<Candidate> part = parseCandidate(path);
    if (!part) return std::nullopt;
    if (!parts.isEmpty() && part->baseName != parts.first().baseName) return std::nullopt;
    parts.append(*part);
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
  SplitFileSet set;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts[i].index != qint64(i) + 1) return std::nullopt;
    set.partURLs.append(parts[i].url);
  }
  set.outputBaseName = parts.first().baseName;
  return set;
}

}  // namespace ArchiverSplitFileSupport
