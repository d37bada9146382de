#include "platform/capture/jpeg_encoder.h"

#include "platform/capture/jpeg_strip_join.h"
#include "platform/capture/still_encoding_pool.h"
#include "platform/toolkit_free/exclusive_file.h"
#include "platform/toolkit_free/png_strip_writer.h"
#include "platform/toolkit_free/strip_jobs.h"

#include <QColorSpace>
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

constexpr int kMcuSide = 16;  // 4:2:0: an MCU is 16 pixels square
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
    const unsigned long worstCase = tjBufSize(width, rows, TJSAMP_420);
    if (worstCase <= static_cast<unsigned long>(std::numeric_limits<int>::max())) {
      strip.file = tjAlloc(int(worstCase));
      if (!strip.file) {
        strip.error = QStringLiteral("out of memory");
        return;
      }
      flags |= TJFLAG_NOREALLOC;
    }
    const int failed = tjCompress2(compressor, pixels + qsizetype(first) * stride, width, int(stride), rows,
                                   pixelFormat, &strip.file, &strip.size, TJSAMP_420, quality, flags);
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
bool encodeWith(const QImage& image, int quality, int stripRows, const FileTaker& take, QString* error) {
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
  // Whole MCU rows, and no more MCUs in a strip than a restart interval can count.
  const int mcusPerRow = (image.width() + kMcuSide - 1) / kMcuSide;
  const int mcuRowsLimit = std::max(1, 0xffff / mcusPerRow);
  const int mcuRows = std::clamp((std::max(stripRows, 1) + kMcuSide - 1) / kMcuSide, 1, mcuRowsLimit);
  job.stripRows = stripRows >= image.height() ? image.height() : mcuRows * kMcuSide;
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
      return encodeWith(image, quality, image.height(), take, error);
    putResolution(file.head.data(), file.head.size(), image);
  }
  return take(file, error);
}

QByteArray fileBytes(const QImage& image, int quality, int stripRows, QString* error) {
  QByteArray bytes;
  encodeWith(image, quality, stripRows,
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

bool handles(const QImage& image) {
  if (image.isNull() || turboPixelFormat(image) < 0) return false;
  if (!image.textKeys().isEmpty() || image.colorSpace().isValid()) return false;
  return opaqueImage(image);
}

QByteArray encode(const QImage& image, int quality, QString* error, Strips strips) {
  return fileBytes(image, quality, strips == Strips::whole ? image.height() : automaticStripRows(image), error);
}

QByteArray encodeInStrips(const QImage& image, int quality, int stripRows, QString* error) {
  return fileBytes(image, quality, stripRows, error);
}

bool writeTo(int fd, const QImage& image, int quality, QString* error) {
  return encodeWith(image, quality, automaticStripRows(image),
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
