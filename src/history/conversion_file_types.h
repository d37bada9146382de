#pragma once

#include <QSet>
#include <QString>

// Which capture files the format converters accept: by the lower-cased extension when it is one
// the converters know, else by the content type read from the file (an image that is not a PDF;
// a movie). A file whose content type cannot be read is not convertible.
bool isConvertibleImageFile(const QString& path);
bool isConvertibleVideoFile(const QString& path);

// The extensions known without reading the file: "png", "jpg", "jpeg", "tif", "tiff", "heic",
// "bmp" (WebP, AVIF and other images by their content); 24 movie ones, the audio "m4a" among them.
const QSet<QString>& convertibleImageExtensions();
const QSet<QString>& convertibleVideoExtensions();
