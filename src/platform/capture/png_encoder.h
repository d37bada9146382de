#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG written fast, for stills that a user waits for.
//
// The rows are cut into horizontal strips that are filtered and compressed at the same time on a
// pool of threads (the calling thread works as well, so a busy pool never stalls it); the strips
// are joined into one zlib stream with one Adler-32, each strip in an IDAT chunk of its own. Each
// row takes the cheapest of the Sub, Up and Average filters (the smallest sum of residuals), and
// pixels are converted from the image's own layout as the rows are filtered, so the image is
// never copied or converted as a whole. Opaque images are written as RGB, others as RGBA
// (straight alpha); 8-bit formats other than Qt's 32-bit ones are converted once.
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
