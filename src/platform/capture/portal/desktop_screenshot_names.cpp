#include "platform/capture/portal/desktop_screenshot_names.h"

#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace DesktopScreenshotNames {

bool isGnomeName(const QString& name) {
  static const QRegularExpression names(QStringLiteral("^Screenshot(-[0-9]+)?\\.png$"));
  return names.match(name).hasMatch();
}

QString kdeName(const QDateTime& second) { return second.toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'")); }

std::optional<QDateTime> kdeSecond(const QString& name) {
  static const QRegularExpression names(QStringLiteral("^Screenshot_([0-9]{8}_[0-9]{6})\\.png$"));
  const QRegularExpressionMatch match = names.match(name);
  if (!match.hasMatch()) return std::nullopt;
  const QDateTime second = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
  if (!second.isValid()) return std::nullopt;
  return second;
}

QString canonicalFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

QString folderWords(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  return canonicalFolder(folder) == canonicalFolder(StandardFolders::pictures()) ? QStringLiteral("Pictures") : folder;
}

}  // namespace DesktopScreenshotNames
