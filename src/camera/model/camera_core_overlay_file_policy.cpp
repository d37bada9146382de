#include "camera/model/camera_core_overlay_file_policy.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace CameraCoreOverlayFilePolicy {

namespace {

const QStringList& overlayExecutableTypes() {
  static const QStringList types{QStringLiteral("application/x-executable"), QStringLiteral("application/x-sharedlib"),
                                 QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-desktop")};
  return types;
}

bool overlayTypeInheritsAny(const QMimeType& type, const QStringList& names) {
  for (const QString& name : names)
    if (type.inherits(name)) return true;
  return false;
}

QString overlayLowerSuffix(const QString& path) { return QFileInfo(path).suffix().toLower(); }

}  // namespace

const QStringList& supportedExtensions() {
  static const QStringList extensions{
      QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
      QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("tiff"), QStringLiteral("tif"),
      QStringLiteral("heic"), QStringLiteral("pdf"),  QStringLiteral("txt"),  QStringLiteral("text"),
      QStringLiteral("md"),   QStringLiteral("markdown"), QStringLiteral("rtf")};
  return extensions;
}

const QStringList& executableExtensions() {
  static const QStringList extensions{QStringLiteral("app"),    QStringLiteral("command"), QStringLiteral("tool"),
                                      QStringLiteral("dylib"),  QStringLiteral("bundle"),  QStringLiteral("sh"),
                                      QStringLiteral("bash"),   QStringLiteral("zsh")};
  return extensions;
}

const QStringList& supportedContentTypes() {
  static const QStringList types{QStringLiteral("image/png"),     QStringLiteral("image/jpeg"),
                                 QStringLiteral("image/gif"),     QStringLiteral("image/webp"),
                                 QStringLiteral("image/bmp"),     QStringLiteral("image/tiff"),
                                 QStringLiteral("image/heif"),    QStringLiteral("application/pdf"),
                                 QStringLiteral("text/plain"),    QStringLiteral("application/rtf"),
                                 QStringLiteral("text/markdown")};
  return types;
}

std::optional<QString> contentType(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault);
  if (!type.isValid() || type.isDefault()) return std::nullopt;
  return type.name();
}

bool isExecutable(const QString& path) {
  if (executableExtensions().contains(overlayLowerSuffix(path))) return true;
  const auto type = contentType(path);
  return type && overlayTypeInheritsAny(QMimeDatabase().mimeTypeForName(*type), overlayExecutableTypes());
}

bool isSupported(const QString& contentType) {
  const QMimeType type = QMimeDatabase().mimeTypeForName(contentType);
  if (!type.isValid()) return false;
  if (overlayTypeInheritsAny(type, overlayExecutableTypes())) return false;
  return overlayTypeInheritsAny(type, supportedContentTypes()) || type.inherits(QStringLiteral("text/rtf"));
}

bool canUseAsOverlay(const QString& path) {
  if (isExecutable(path)) return false;
  if (supportedExtensions().contains(overlayLowerSuffix(path))) return true;
  const auto type = contentType(path);
  return type && isSupported(*type);
}

std::optional<QString> validationError(const QString& path) {
  if (canUseAsOverlay(path)) return std::nullopt;
  if (isExecutable(path)) return QStringLiteral("Executables cannot be used as an overlay.");
  const QString suffix = overlayLowerSuffix(path);
  return QStringLiteral("Unsupported file type \u201C") + (suffix.isEmpty() ? QStringLiteral("(none)") : suffix) +
         QStringLiteral("\u201D. Use an image, PDF, or text/Markdown/RTF file.");
}

}  // namespace CameraCoreOverlayFilePolicy
