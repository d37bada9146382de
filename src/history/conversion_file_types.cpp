#include "history/conversion_file_types.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <optional>

const QSet<QString>& convertibleImageExtensions() {
  static const QSet<QString> extensions{"png", "jpg", "jpeg", "tif", "tiff", "heic", "bmp"};
  return extensions;
}

const QSet<QString>& convertibleVideoExtensions() {
  static const QSet<QString> extensions{"mov", "mp4", "m4v", "m4a", "avi", "mkv", "webm", "mpg",
                                        "mpeg", "m2v", "wmv", "flv", "3gp", "3g2", "asf", "ogv",
                                        "ts", "mts", "m2ts", "vob", "divx", "f4v", "gxf", "lxf"};
  return extensions;
}

namespace {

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
  if (convertibleImageExtensions().contains(QFileInfo(path).suffix().toLower())) return true;
  const auto type = contentType(path);
  if (!type) return false;
  return type->name().startsWith(QLatin1String("image/")) && !type->inherits(QStringLiteral("application/pdf"));
}

bool isConvertibleVideoFile(const QString& path) {
  if (convertibleVideoExtensions().contains(QFileInfo(path).suffix().toLower())) return true;
  const auto type = contentType(path);
  if (!type) return false;
  return type->name().startsWith(QLatin1String("video/"));
}
