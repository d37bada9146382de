#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG written fast, for stills that a user waits for: the toolkit-free strip writer
// (platform/toolkit_free/png_strip_writer.h, which says how) over a QImage, its helper threads
// from a pool of their own. Qt's 32-bit and 8-bit RGB formats are read as they are; other 8-bit
// formats are converted once, and premultiplied pixels that are not all opaque are made straight.
// The image's dots per metre are written as its physical density (pHYs).
//
// Stateless and safe on any thread.
namespace PngEncoder {

enum class Compression {
  fast,  // what a user's file gets
  none,  // stored blocks: a throw-away file another tool reads at once
};

// Whether the encoder keeps every bit of this image: false for formats of more than 8 bits a
// channel, which Qt's writer stores at their own depth.
bool handles(const QImage& image);

// The PNG file's bytes; empty, with `error` set, for a null or empty image.
QByteArray encode(const QImage& image, Compression compression = Compression::fast, QString* error = nullptr);

// Encodes the image and writes it to `fd` (a new, empty file). False with `error` set when the
// image is empty or a write fails (a full disk); what was written is then the caller's to remove.
bool writeTo(int fd, const QImage& image, Compression compression = Compression::fast, QString* error = nullptr);

}  // namespace PngEncoder
