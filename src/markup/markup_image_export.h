#pragma once

#include "capture/screenshot/image_format.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Writing an edited image: in place over its source, or as a free "-edited" copy beside it.

// PNG, JPEG, TIFF or HEIC by the lower-cased extension ("jpg"/"jpeg", "tif"/"tiff"); none for
// anything else.
std::optional<ImageFormat> imageTypeForExtension(const QString& extension);

// "Shot.png" → "Shot-edited.png", or the first free "Shot-edited 2.png", "Shot-edited 3.png", ...
// The source's extension is kept as spelled when it names a writable type, else "png". Only looks:
// the name may be taken before it is written, which writeImage allows for.
QString editedCopyURL(const QString& sourcePath);

enum class ImageWriteTarget {
  // Over the file the image was opened from: replaced atomically, never left half-written; a
  // file no longer at `path` (renamed or moved away meanwhile) is not written (ENOENT), so its
  // old name is never made again.
  inPlace,
  // A new file: never replaces anything; when the name was taken meanwhile the copy is published
  // under the first free "name N.ext" beside it.
  newCopy,
};

// Encodes the image as the extension's type (PNG when it names none; JPEG and HEIC at quality
// 0.92); in place, a TIFF keeps its compression and a JPEG its chroma sampling. True when the
// file was completely written; `writtenPath` then holds the path written, which for a copy may
// differ from `path`. On false nothing was written, and `errorNumber` holds the errno of the write
// that failed (ENOSPC: the disk is full), 0 when there is none to tell.
// A copy given `keepingFrom` (the file it is an edit of, of the same type) keeps of it what a save
// in place would: depth, palette, pages, quality, metadata.
bool writeImage(const QImage& image, const QString& path, ImageWriteTarget target, QString* writtenPath = nullptr,
                int* errorNumber = nullptr, const QString& keepingFrom = {});

// What a save in place over `path` could not keep of the file as it is, in words for the user
// ("its XMP metadata", "its 16 bits a colour sample"), for `image` as it would be written. Empty
// when the rewrite keeps everything it knows the file to have. Reads the file; any thread.
QStringList inPlaceSaveLosses(const QImage& image, const QString& path);
