#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// JPEG written straight from a still's pixels with TurboJPEG: no per-row conversion through
// the toolkit's writer, which takes twice as long for the same bytes. Settings as Qt's writer
// and cjpeg use them (4:2:0 unless asked otherwise, accurate DCT, baseline tables, the image's
// resolution in the JFIF header), so a file looks the same whichever writer made it.
//
// A large image is cut into horizontal strips of whole MCU rows that are encoded at the same
// time on helper threads (the calling thread takes strips as well) and joined into one baseline
// file with a restart marker between strips (platform/capture/jpeg_strip_join.h says how). The
// blocks are those of the image encoded in one piece, so the decoded pixels are the same.
//
// Stateless and safe on any thread.
namespace JpegEncoder {

// How many luma samples each colour sample covers, across × down: 4:2:0 (2 × 2), 4:2:2 (2 × 1),
// 4:4:4 (none shared), 4:4:0 (1 × 2), 4:1:1 (4 × 1).
enum class ChromaSampling { s420, s422, s444, s440, s411 };

// The sampling of the colour JPEG file at `path` (its frame header); none when the file is no
// JPEG, holds no colour or is sampled otherwise.
std::optional<ChromaSampling> chromaSamplingOf(const QString& path);

// Whether this writer takes the image: 8-bit RGB without transparency, and nothing Qt's writer
// would carry along (text, a colour space). Anything else goes to Qt's writer.
bool handles(const QImage& image);

// How the image is cut.
enum class Strips {
  automatic,  // by its size and the CPUs: small images in one piece
  whole,      // in one piece, on the calling thread
};

// The file's bytes at `quality` 0...100; empty with `error` set on failure.
QByteArray encode(const QImage& image, int quality, QString* error = nullptr, Strips strips = Strips::automatic,
                  ChromaSampling sampling = ChromaSampling::s420);

// Encodes as `encode` does and writes the file to `fd` (a new, empty file), the strips straight
// from the encoder's buffers. False with `error` set when the image is not taken or a write fails
// (a full disk); what was written is then the caller's to remove.
bool writeTo(int fd, const QImage& image, int quality, QString* error = nullptr,
             ChromaSampling sampling = ChromaSampling::s420);

// The same file with strips of `stripRows` rows (rounded up to whole MCU rows), whatever the
// image's size: what `automatic` does to a large image, for checking it on any image.
QByteArray encodeInStrips(const QImage& image, int quality, int stripRows, QString* error = nullptr,
                          ChromaSampling sampling = ChromaSampling::s420);

}  // namespace JpegEncoder
