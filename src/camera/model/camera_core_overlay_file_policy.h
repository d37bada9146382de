#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which files may be laid over the camera: images, PDFs, plain text, Markdown and RTF, never
// an executable. Content types are the system's MIME types, found by name and then by content.
namespace CameraCoreOverlayFilePolicy {

const QStringList& supportedExtensions();
const QStringList& executableExtensions();
// The allowed types of the open dialog, in order.
const QStringList& supportedContentTypes();

// The file's MIME type name; none when the system cannot tell (the generic binary type).
std::optional<QString> contentType(const QString& path);
bool isExecutable(const QString& path);
bool isSupported(const QString& contentType);
bool canUseAsOverlay(const QString& path);
// The text that refuses the file, or none when it may be used.
std::optional<QString> validationError(const QString& path);

}  // namespace CameraCoreOverlayFilePolicy
