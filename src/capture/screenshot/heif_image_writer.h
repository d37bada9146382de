#pragma once

#include <QImage>
#include <QString>

#include <optional>

// HEIC (HEVC) and AVIF (AV1) through libheif. Each codec's encoder is a plugin or build option of
// libheif that a system may lack, so callers ask before offering the format.
namespace HeifImageWriter {

enum class Codec { hevc, av1 };

bool hasEncoder(Codec codec);

// Writes one image at `path` (quality 0...1, lossy). On failure returns false with `error` set;
// whatever libheif left at `path` is the caller's to remove.
// `errorNumber` (when given): the failed write's errno, 0 when none was known.
bool write(const QImage& image, const QString& path, Codec codec, double quality, QString* error = nullptr,
           int* errorNumber = nullptr);

// What a HEIF file holds beyond the one 8-bit picture `write` makes, as a rewrite would lose it.
struct FileFacts {
  int topLevelImages = 1;  // the primary and any others beside it
  int lumaBits = 8;        // of the primary
  bool exif = false;
  bool xmp = false;
  bool otherMetadata = false;  // blocks of other kinds (IPTC, ...)
  bool iccProfile = false;
  bool depth = false;
  bool auxiliary = false;  // auxiliary images other than alpha and depth (gain maps, ...)
  bool thumbnails = false;  // small copies of the primary
};
// None when libheif cannot read the file.
std::optional<FileFacts> factsOf(const QString& path);

}  // namespace HeifImageWriter
