#include "tools/conversion_file_types.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <optional>

namespace {

const QSet<QString>& knownImageExtensions() {
  static const QSet<QString> extensions{"png", "jpg", "jpeg", "tif", "tiff", "heic", "heif", "bmp",
                                        "gif", "webp", "avif"};
  return extensions;
}

const QSet<QString>& knownVideoExtensions() {
  static const QSet<QString> extensions{"mov", "mp4", "m4v", "mkv", "webm", "avi"};
  return extensions;
}

// The type by content only: a capture renamed to a foreign extension is still judged by what it
// holds, and an unreadable file has no type.
std::optional<QMimeType> contentType(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return std::nullopt;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
  if (!type.isValid() || type.isDefault()) return std::nullopt;
  return type;
}

}  // namespace

bool isConvertibleImageFile(const QString& path) {
  if (knownImageExtensions().contains(QFileInfo(path).suffix().toLower())) return true;
  const auto type = contentType(path);
  if (!type) return false;
  return type->name().startsWith(QLatin1String("image/")) && !type->inherits(QStringLiteral("application/pdf"));
}

bool isConvertibleVideoFile(const QString& path) {
  if (knownVideoExtensions().contains(QFileInfo(path).suffix().toLower())) return true;
  const auto type = contentType(path);
  if (!type) return false;
  return type->name().startsWith(QLatin1String("video/"));
}
