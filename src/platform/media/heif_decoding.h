#pragma once

#include <QByteArray>
#include <QImage>

// HEIC and AVIF stills, which Qt's readers here cannot open, decoded by libheif (which applies
// the file's own rotation and mirror).
namespace HeifDecoding {
// The bytes start like an ISO media file ("ftyp" at offset 4).
bool looksLikeHeif(const QByteArray& bytes);
// The primary image as RGBA; null when libheif cannot read it.
QImage decode(const QByteArray& bytes);
}  // namespace HeifDecoding
