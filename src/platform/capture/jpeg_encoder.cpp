#include "platform/capture/jpeg_encoder.h"

#include "platform/capture/jpeg_strip_join.h"
#include "platform/capture/still_encoding_pool.h"
#include "platform/toolkit_free/exclusive_file.h"
#include "platform/toolkit_free/png_strip_writer.h"
#include "platform/toolkit_free/strip_jobs.h"

#include <QColorSpace>
#include <QFile>
#include <QThreadPool>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

int turboPixelFormat(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return TJPF_BGRX;
    case QImage::Format_RGB888: return TJPF_RGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return TJPF_RGBX;
    default: return -1;
  }
}

bool opaqueImage(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const bool rgba = image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied;
  PngStripWriter::Rows rows{image.constBits(), size_t(image.bytesPerLine()), image.width(), image.height(),
                            rgba ? PngStripWriter::RowLayout::rgba : PngStripWriter::RowLayout::bgra};
  return PngStripWriter::opaque(rows);
}

// The JFIF header's resolution, as Qt's writer puts it: dots per inch from the image's.
void putResolution(uint8_t* file, unsigned long size, const QImage& image) {
  // SOI, then APP0 "JFIF\0", version, units, X density, Y density.
  if (size < 18 || file[2] != 0xff || file[3] != 0xe0 || std::memcmp(file + 6, "JFIF", 5) != 0) return;
  const int x = std::clamp(int(std::lround(image.dotsPerMeterX() * 0.0254)), 1, 65535);
  const int y = std::clamp(int(std::lround(image.dotsPerMeterY() * 0.0254)), 1, 65535);
  file[13] = 1;  // dots per inch
  file[14] = uint8_t(x >> 8);
  file[15] = uint8_t(x);
  file[16] = uint8_t(y >> 8);
  file[17] = uint8_t(y);
}

int turboSampling(JpegEncoder::ChromaSampling sampling) {
  using S = JpegEncoder::ChromaSampling;
  switch (sampling) {
    case S::s420: return TJSAMP_420;
    case S::s422: return TJSAMP_422;
    case S::s444: return TJSAMP_444;
    case S::s440: return TJSAMP_440;
    case S::s411: return TJSAMP_411;
  }
  return TJSAMP_420;
}

// Below this, starting helpers costs more than they save.
constexpr qint64 kMinStripPixels = 128 * 1024;
constexpr int kStripsPerThread = 2;  // a thread that finishes early takes another strip

// One strip's file, in TurboJPEG's buffer.
struct EncodedStrip {
  unsigned char* file = nullptr;
  unsigned long size = 0;
  QString error;
  bool ok = false;
};

// The image's strips and what became of them. Owned by the caller: the strip work only touches it
// for strips it claimed, all of which are done before the encoder goes on.
struct StripJob {
  const uchar* pixels = nullptr;
  qsizetype stride = 0;
  int width = 0;
  int height = 0;
  int pixelFormat = 0;
  int quality = 0;
  int subsampling = TJSAMP_420;
  int stripRows = 0;
  std::vector<EncodedStrip> strips;

  ~StripJob() {
    for (EncodedStrip& strip : strips) tjFree(strip.file);
  }

  void encodeStrip(tjhandle compressor, int index) {
    EncodedStrip& strip = strips[size_t(index)];
    if (!compressor) {
      strip.error = QStringLiteral("the JPEG encoder could not start");
      return;
    }
    const int first = index * stripRows;
    const int rows = std::min(stripRows, height - first);
    // Room for the worst case up front: the encoder never grows (and copies) its buffer, and
    // pages it does not write are never touched. Beyond what its allocator takes, it grows one.
    int flags = TJFLAG_ACCURATEDCT;
    const unsigned long worstCase = tjBufSize(width, rows, subsampling);
    if (worstCase <= static_cast<unsigned long>(std::numeric_limits<int>::max())) {
      strip.file = tjAlloc(int(worstCase));
      if (!strip.file) {
        strip.error = QStringLiteral("out of memory");
        return;
      }
      flags |= TJFLAG_NOREALLOC;
    }
    const int failed = tjCompress2(compressor, pixels + qsizetype(first) * stride, width, int(stride), rows,
                                   pixelFormat, &strip.file, &strip.size, subsampling, quality, flags);
    if (failed == 0 && strip.size >= 4 && strip.file[strip.size - 2] == 0xff && strip.file[strip.size - 1] == 0xd9)
      strip.ok = true;
    else
      strip.error = failed ? QString::fromLocal8Bit(tjGetErrorStr2(compressor))
                           : QStringLiteral("the JPEG encoder's output is cut short");
  }
};

// One compressor a thread, kept for the strips it takes.
struct Compressor {
  tjhandle handle = tjInitCompress();
  ~Compressor() {
    if (handle) tjDestroy(handle);
  }
};

using FileTaker = std::function<bool(const JpegStripJoin::Joined& file, QString* error)>;

// Rows per strip for the automatic cut: about kStripsPerThread strips a CPU, none smaller than
// kMinStripPixels; the image's height (one piece) when it is small or there is one CPU.
int automaticStripRows(const QImage& image) {
  const int threads = PngStripWriter::usableCpus();
  const qint64 pixels = qint64(image.width()) * image.height();
  const qint64 wanted = std::min<qint64>(qint64(threads) * kStripsPerThread, pixels / kMinStripPixels);
  if (threads < 2 || wanted < 2) return image.height();
  return int((image.height() + wanted - 1) / wanted);
}

// Encodes the image and hands the finished file to `take`, which says whether it kept it.
bool encodeWith(const QImage& image, int quality, JpegEncoder::ChromaSampling sampling, int stripRows,
                const FileTaker& take, QString* error) {
  if (!JpegEncoder::handles(image)) {
    if (error) *error = QStringLiteral("the image is empty or not 8-bit RGB");
    return false;
  }
  StripJob job;
  job.pixels = image.constBits();
  job.stride = image.bytesPerLine();
  job.width = image.width();
  job.height = image.height();
  job.pixelFormat = turboPixelFormat(image);
  job.quality = std::clamp(quality, 0, 100);
  job.subsampling = turboSampling(sampling);
  // Whole MCU rows, and no more MCUs in a strip than a restart interval can count. An MCU is as
  // large as the colour samples are coarse (16 × 16 pixels at 4:2:0).
  const int mcuWidth = tjMCUWidth[job.subsampling];
  const int mcuHeight = tjMCUHeight[job.subsampling];
  const int mcusPerRow = (image.width() + mcuWidth - 1) / mcuWidth;
  const int mcuRowsLimit = std::max(1, 0xffff / mcusPerRow);
  const int mcuRows = std::clamp((std::max(stripRows, 1) + mcuHeight - 1) / mcuHeight, 1, mcuRowsLimit);
  job.stripRows = stripRows >= image.height() ? image.height() : mcuRows * mcuHeight;
  const int stripCount = (image.height() + job.stripRows - 1) / job.stripRows;
  job.strips.resize(size_t(stripCount));
  StripJobs::run(stripCount, PngStripWriter::usableCpus() - 1,
                 [](std::function<void()> work) { StillEncodingPool::instance().start(std::move(work)); },
                 [stripJob = &job]() -> StripJobs::StripWork {
                   auto compressor = std::make_shared<Compressor>();
                   return [compressor, stripJob](int index) { stripJob->encodeStrip(compressor->handle, index); };
                 });
  for (const EncodedStrip& strip : job.strips) {
    if (!strip.ok) {
      if (error) *error = strip.error;
      return false;
    }
  }

  JpegStripJoin::Joined file;
  if (stripCount == 1) {
    EncodedStrip& only = job.strips[0];
    putResolution(only.file, only.size, image);
    file.scans.push_back({only.file, only.size - 2});  // its EOI comes with the walk
  } else {
    std::vector<JpegStripJoin::Strip> parts;
    parts.reserve(job.strips.size());
    for (const EncodedStrip& strip : job.strips) parts.push_back({strip.file, strip.size});
    // Strips the join cannot take (the encoder set up otherwise from its environment) are
    // encoded again in one piece.
    if (!JpegStripJoin::join(parts, image.height(), unsigned(mcuRows * mcusPerRow), file))
      return encodeWith(image, quality, sampling, image.height(), take, error);
    putResolution(file.head.data(), file.head.size(), image);
  }
  return take(file, error);
}

QByteArray fileBytes(const QImage& image, int quality, JpegEncoder::ChromaSampling sampling, int stripRows,
                     QString* error) {
  QByteArray bytes;
  encodeWith(image, quality, sampling, stripRows,
             [&bytes](const JpegStripJoin::Joined& file, QString*) {
               bytes = QByteArray(qsizetype(file.size()), Qt::Uninitialized);
               file.copyTo(reinterpret_cast<uint8_t*>(bytes.data()));
               return true;
             },
             error);
  return bytes;
}

}  // namespace

namespace JpegEncoder {

std::optional<ChromaSampling> chromaSamplingOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The frame header follows the tables and the metadata, which may hold a large preview: the
  // segments are walked by their lengths rather than read whole.
  uchar marker[4];
  if (file.read(reinterpret_cast<char*>(marker), 2) != 2 || marker[0] != 0xff || marker[1] != 0xd8) return std::nullopt;
  for (;;) {
    if (file.read(reinterpret_cast<char*>(marker), 4) != 4 || marker[0] != 0xff) return std::nullopt;
    const uchar type = marker[1];
    const int length = (marker[2] << 8) | marker[3];
    if (length < 2 || type == 0xd9 || type == 0xda) return std::nullopt;
    const bool frame = type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc;
    if (!frame) {
      if (!file.seek(file.pos() + length - 2)) return std::nullopt;
      continue;
    }
    const QByteArray header = file.read(length - 2);
    // Precision, height, width, component count, then per component: id, sampling, table.
    if (header.size() < 6) return std::nullopt;
    const int components = uchar(header[5]);
    if (header.size() < 6 + components * 3) return std::nullopt;
    if (components != 3) return std::nullopt;
    const auto factor = [&](int component, bool down) {
      const uchar both = uchar(header[6 + component * 3 + 1]);
      return down ? (both & 0x0f) : (both >> 4);
    };
    const int colourAcross = std::max(factor(1, false), factor(2, false));
    const int colourDown = std::max(factor(1, true), factor(2, true));
    if (colourAcross == 0 || colourDown == 0 || factor(0, false) % colourAcross || factor(0, true) % colourDown)
      return std::nullopt;
    const int across = factor(0, false) / colourAcross, down = factor(0, true) / colourDown;
    if (across == 1 && down == 1) return ChromaSampling::s444;
    if (across == 2 && down == 1) return ChromaSampling::s422;
    if (across == 2 && down == 2) return ChromaSampling::s420;
    if (across == 1 && down == 2) return ChromaSampling::s440;
    if (across == 4 && down == 1) return ChromaSampling::s411;
    return std::nullopt;
  }
}

bool handles(const QImage& image) {
  if (image.isNull() || turboPixelFormat(image) < 0) return false;
  if (!image.textKeys().isEmpty() || image.colorSpace().isValid()) return false;
  return opaqueImage(image);
}

QByteArray encode(const QImage& image, int quality, QString* error, Strips strips, ChromaSampling sampling) {
  return fileBytes(image, quality, sampling, strips == Strips::whole ? image.height() : automaticStripRows(image),
                   error);
}

QByteArray encodeInStrips(const QImage& image, int quality, int stripRows, QString* error, ChromaSampling sampling) {
  return fileBytes(image, quality, sampling, stripRows, error);
}

bool writeTo(int fd, const QImage& image, int quality, QString* error, ChromaSampling sampling) {
  return encodeWith(image, quality, sampling, automaticStripRows(image),
                    [fd](const JpegStripJoin::Joined& file, QString* failure) {
                      std::string problem;
                      if (file.forEachPiece([&](const uint8_t* data, size_t size) {
                            return ExclusiveFile::writeAll(fd, data, size, &problem);
                          }))
                        return true;
                      if (failure) *failure = QString::fromLocal8Bit(problem.c_str());
                      return false;
                    },
                    error);
}

}  // namespace JpegEncoder
