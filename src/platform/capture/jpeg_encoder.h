#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG written straight from a still's pixels with TurboJPEG: no per-row conversion through
// the toolkit's writer, which takes twice as long for the same bytes. Settings as Qt's writer
// and cjpeg use them (4:2:0, accurate DCT, baseline tables, the image's resolution in the JFIF
// header), so a file looks the same whichever writer made it.
//
// Stateless and safe on any thread.
namespace JpegEncoder {

// Whether this writer takes the image: 8-bit RGB without transparency, and nothing Qt's writer
// would carry along (text, a colour space). Anything else goes to Qt's writer.
bool handles(const QImage& image);

// The file's bytes at `quality` 0...100; empty with `error` set on failure.
QByteArray encode(const QImage& image, int quality, QString* error = nullptr);

}  // namespace JpegEncoder
