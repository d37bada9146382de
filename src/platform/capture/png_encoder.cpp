#include "platform/capture/png_encoder.h"

#include "platform/capture/deflate_stream_end.h"

#include <QThreadPool>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace png_encoding {

// Strips below this many filtered bytes cost more in lost matches and block headers than they
// win in parallel; a small image is one strip.
constexpr size_t kMinStripBytes = 192 * 1024;
constexpr int kStripsPerThread = 3;  // a thread that finishes early picks up another strip

int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, QThread::idealThreadCount());
}

QThreadPool& stripPool() {
  // Of its own, so that strips never queue behind the application's long jobs; it lives as long
  // as the process.
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool;
    created->setMaxThreadCount(std::max(1, usableCpus() - 1));
    created->setExpiryTimeout(10000);
    return created;
  }();
  return *pool;
}

void putBigEndian(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value >> 24);
  at[1] = uint8_t(value >> 16);
  at[2] = uint8_t(value >> 8);
  at[3] = uint8_t(value);
}

// A whole chunk: length, type, data, CRC.
std::vector<uint8_t> makeChunk(const char type[4], const uint8_t* data, size_t length) {
  std::vector<uint8_t> chunk(12 + length);
  putBigEndian(chunk.data(), uint32_t(length));
  std::memcpy(chunk.data() + 4, type, 4);
  if (length) std::memcpy(chunk.data() + 8, data, length);
  putBigEndian(chunk.data() + 8 + length, libdeflate_crc32(0, chunk.data() + 4, 4 + length));
  return chunk;
}

// How the image's rows are read and what the PNG holds.
enum class Layout { bgrx, bgra, bgraPremultiplied, rgb, rgbx, rgba };

struct Source {
  QImage image;
  Layout layout = Layout::bgrx;
  int channels = 3;  // 3: RGB, 4: RGBA
  int width = 0;
  int height = 0;
  size_t rowBytes() const { return size_t(width) * size_t(channels); }
};

bool hasAlphaLayout(Layout layout) {
  return layout == Layout::bgra || layout == Layout::bgraPremultiplied || layout == Layout::rgba;
}

bool allOpaque(const QImage& image, int alphaOffset) {
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = image.constScanLine(y) + alphaOffset;
    uint8_t all = 0xff;
    for (int x = 0; x < image.width(); ++x) all &= row[size_t(x) * 4];
    if (all != 0xff) return false;
  }
  return true;
}

Source prepare(const QImage& input) {
  Source source;
  source.image = input;
  switch (input.format()) {
    case QImage::Format_RGB32: source.layout = Layout::bgrx; break;
    case QImage::Format_ARGB32: source.layout = Layout::bgra; break;
    case QImage::Format_ARGB32_Premultiplied: source.layout = Layout::bgraPremultiplied; break;
    case QImage::Format_RGB888: source.layout = Layout::rgb; break;
    case QImage::Format_RGBX8888: source.layout = Layout::rgbx; break;
    case QImage::Format_RGBA8888: source.layout = Layout::rgba; break;
    default:
      // Grey, indexed, 16-bit RGB and the like: converted once; every value survives.
      source.image = input.convertToFormat(input.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      source.layout = input.hasAlphaChannel() ? Layout::bgra : Layout::bgrx;
      break;
  }
  source.width = source.image.width();
  source.height = source.image.height();
  source.channels = 3;
  if (hasAlphaLayout(source.layout)) {
    // Alpha sits in the fourth byte of BGRA (little-endian ARGB32) and of RGBA alike.
    const bool opaque = allOpaque(source.image, 3);
    if (!opaque) source.channels = 4;
  }
  return source;
}

// One row of the image as RGB or RGBA bytes.
void convertRow(const Source& source, int y, uint8_t* out) {
  const uint8_t* in = source.image.constScanLine(y);
  const int width = source.width;
  switch (source.layout) {
    case Layout::rgb: std::memcpy(out, in, size_t(width) * 3); return;
    case Layout::bgrx:
    case Layout::bgra:
    case Layout::bgraPremultiplied:
      if (source.channels == 3) {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      } else if (source.layout == Layout::bgra) {
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = in[3];
        }
      } else {
        const auto* pixels = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x, out += 4) {
          const QRgb straight = qUnpremultiply(pixels[x]);
          out[0] = uint8_t(qRed(straight));
          out[1] = uint8_t(qGreen(straight));
          out[2] = uint8_t(qBlue(straight));
          out[3] = uint8_t(qAlpha(straight));
        }
      }
      return;
    case Layout::rgbx:
    case Layout::rgba:
      if (source.channels == 4) {
        std::memcpy(out, in, size_t(width) * 4);
        return;
      }
      for (int x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      return;
  }
}

inline uint32_t magnitude(uint8_t residual) { return uint32_t(std::abs(int(int8_t(residual)))); }

// Writes the filter byte and the residuals of the cheapest of Sub, Up and Average.
template <int Bpp>
void filterRow(const uint8_t* current, const uint8_t* previous, size_t length, uint8_t* out) {
  uint32_t sub = 0, up = 0, average = 0;
  for (size_t x = 0; x < Bpp; ++x) {
    sub += magnitude(current[x]);
    up += magnitude(uint8_t(current[x] - previous[x]));
    average += magnitude(uint8_t(current[x] - (previous[x] >> 1)));
  }
  for (size_t x = Bpp; x < length; ++x) {
    sub += magnitude(uint8_t(current[x] - current[x - Bpp]));
    up += magnitude(uint8_t(current[x] - previous[x]));
    average += magnitude(uint8_t(current[x] - ((current[x - Bpp] + previous[x]) >> 1)));
  }
  uint8_t* residuals = out + 1;
  if (up <= sub && up <= average) {
    out[0] = 2;
    for (size_t x = 0; x < length; ++x) residuals[x] = uint8_t(current[x] - previous[x]);
  } else if (sub <= average) {
    out[0] = 1;
    for (size_t x = 0; x < Bpp; ++x) residuals[x] = current[x];
    for (size_t x = Bpp; x < length; ++x) residuals[x] = uint8_t(current[x] - current[x - Bpp]);
  } else {
    out[0] = 3;
    for (size_t x = 0; x < Bpp; ++x) residuals[x] = uint8_t(current[x] - (previous[x] >> 1));
    for (size_t x = Bpp; x < length; ++x)
      residuals[x] = uint8_t(current[x] - ((current[x - Bpp] + previous[x]) >> 1));
  }
}

// Bytes left uninitialised: the buffers are as large as the image and filled at once.
struct Buffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  uint8_t* data() const { return bytes.get(); }
  void allocate(size_t length) {
    if (length > size || !bytes) bytes.reset(new uint8_t[std::max<size_t>(length, 1)]);
    size = length;
  }
};

struct Strip {
  int firstRow = 0;
  int endRow = 0;
  Buffer chunk;  // the IDAT chunk, complete
  uint32_t adler = 1;
  size_t filteredBytes = 0;
  bool ok = false;
};

// What one thread keeps between strips.
struct StripWorker {
  explicit StripWorker(int level) : compressor(libdeflate_alloc_compressor(level)) {}
  ~StripWorker() {
    if (compressor) libdeflate_free_compressor(compressor);
  }
  StripWorker(const StripWorker&) = delete;
  StripWorker& operator=(const StripWorker&) = delete;

  libdeflate_compressor* compressor;
  Buffer filtered;
  std::vector<uint8_t> current, previous;
};

// Filters and compresses one strip into its IDAT chunk. All strips but the last end byte-aligned
// and without the final-block flag, so that they continue into the next.
void encodeStrip(const Source& source, bool compress, bool last, Strip& strip, StripWorker& worker) {
  if (!worker.compressor) return;
  const size_t rowBytes = source.rowBytes();
  const int rows = strip.endRow - strip.firstRow;
  strip.filteredBytes = size_t(rows) * (rowBytes + 1);
  worker.filtered.allocate(strip.filteredBytes);
  worker.current.resize(rowBytes);
  worker.previous.assign(rowBytes, 0);
  if (compress && strip.firstRow > 0) convertRow(source, strip.firstRow - 1, worker.previous.data());
  uint8_t* out = worker.filtered.data();
  for (int y = strip.firstRow; y < strip.endRow; ++y, out += rowBytes + 1) {
    if (!compress) {
      out[0] = 0;
      convertRow(source, y, out + 1);
      continue;
    }
    convertRow(source, y, worker.current.data());
    if (source.channels == 4) filterRow<4>(worker.current.data(), worker.previous.data(), rowBytes, out);
    else filterRow<3>(worker.current.data(), worker.previous.data(), rowBytes, out);
    worker.current.swap(worker.previous);
  }
  strip.adler = uint32_t(libdeflate_adler32(1, worker.filtered.data(), strip.filteredBytes));

  const size_t bound = libdeflate_deflate_compress_bound(worker.compressor, strip.filteredBytes);
  // Room for the empty stored block, the CRC and the read-ahead of the stream walker.
  strip.chunk.allocate(8 + bound + 16);
  uint8_t* data = strip.chunk.data() + 8;
  size_t length = libdeflate_deflate_compress(worker.compressor, worker.filtered.data(), strip.filteredBytes, data, bound);
  if (length == 0) return;
  if (!last) {
    const std::optional<DeflateStreamEnd::Ends> ends = DeflateStreamEnd::find(data, length);
    if (!ends) return;
    data[ends->finalHeaderBit >> 3] &= uint8_t(~(1u << (ends->finalHeaderBit & 7)));
    // An empty stored block: a 3-bit zero header right after the end-of-block code, padding to
    // the byte, then LEN 0 and NLEN 0xffff.
    const uint64_t end = ends->endBit;
    data[end >> 3] &= uint8_t((1u << (end & 7)) - 1);
    size_t at = size_t(end >> 3) + 1;
    if ((end & 7) > 5) data[at++] = 0;  // the header reaches into the next byte
    const uint8_t empty[4] = {0x00, 0x00, 0xff, 0xff};
    std::memcpy(data + at, empty, 4);
    length = at + 4;
  }
  putBigEndian(strip.chunk.data(), uint32_t(length));
  std::memcpy(strip.chunk.data() + 4, "IDAT", 4);
  putBigEndian(data + length, libdeflate_crc32(0, strip.chunk.data() + 4, 4 + length));
  strip.chunk.size = 8 + length + 4;
  strip.ok = true;
}

// Strips claimed one by one by the calling thread and the pool's threads alike. The state is
// shared, so that a pool thread that starts late finds nothing left and touches nothing.
struct StripJob {
  Source source;
  bool compress = true;
  int level = 1;
  std::vector<Strip> strips;
  std::atomic<int> nextStrip{0};
  std::mutex mutex;
  std::condition_variable allDone;
  int finished = 0;

  void work() {
    std::unique_ptr<StripWorker> worker;
    for (;;) {
      const int index = nextStrip.fetch_add(1);
      if (index >= int(strips.size())) return;
      if (!worker) worker = std::make_unique<StripWorker>(level);
      encodeStrip(source, compress, index + 1 == int(strips.size()), strips[size_t(index)], *worker);
      std::lock_guard<std::mutex> lock(mutex);
      if (++finished == int(strips.size())) allDone.notify_all();
    }
  }
};

// The file's chunks in order: everything but the strips is small.
struct EncodedPng {
  std::vector<uint8_t> head;  // signature, IHDR and the zlib header's IDAT
  std::vector<Buffer> strips;
  std::vector<uint8_t> tail;  // the Adler-32's IDAT and IEND
};

bool encodeParts(const QImage& image, PngEncoder::Compression compression, EncodedPng& png, QString* error) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    if (error) *error = QStringLiteral("the image is empty");
    return false;
  }
  auto job = std::make_shared<StripJob>();
  job->source = prepare(image);
  job->compress = compression == PngEncoder::Compression::fast;
  job->level = job->compress ? 1 : 0;
  const Source& source = job->source;
  const size_t filteredTotal = size_t(source.height) * (source.rowBytes() + 1);
  const int threads = usableCpus();
  const size_t wanted = std::max<size_t>(1, filteredTotal / kMinStripBytes);
  const int stripCount = int(std::min<size_t>({wanted, size_t(threads) * kStripsPerThread, size_t(source.height)}));
  job->strips.resize(size_t(stripCount));
  for (int i = 0; i < stripCount; ++i) {
    job->strips[size_t(i)].firstRow = int(qint64(source.height) * i / stripCount);
    job->strips[size_t(i)].endRow = int(qint64(source.height) * (i + 1) / stripCount);
  }
  const int helpers = std::min(stripCount, threads) - 1;
  for (int i = 0; i < helpers; ++i) stripPool().start([job] { job->work(); });
  job->work();
  {
    std::unique_lock<std::mutex> lock(job->mutex);
    job->allDone.wait(lock, [&] { return job->finished == int(job->strips.size()); });
  }

  uint32_t adler = 1;
  for (const Strip& strip : job->strips) {
    if (!strip.ok) {
      if (error) *error = QStringLiteral("the image could not be compressed");
      return false;
    }
    adler = uint32_t(adler32_combine(adler, strip.adler, z_off_t(strip.filteredBytes)));
  }

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  uint8_t header[13];
  putBigEndian(header, uint32_t(source.width));
  putBigEndian(header + 4, uint32_t(source.height));
  header[8] = 8;                                // bits per channel
  header[9] = source.channels == 4 ? 6 : 2;     // RGBA or RGB
  header[10] = header[11] = header[12] = 0;     // deflate, adaptive filters, no interlace
  const uint8_t zlibHeader[2] = {0x78, 0x01};   // 32 KiB window, fastest; a multiple of 31
  png.head.assign(signature, signature + 8);
  for (const auto& chunk : {makeChunk("IHDR", header, 13), makeChunk("IDAT", zlibHeader, 2)})
    png.head.insert(png.head.end(), chunk.begin(), chunk.end());
  png.strips.reserve(job->strips.size());
  for (Strip& strip : job->strips) png.strips.push_back(std::move(strip.chunk));
  uint8_t checksum[4];
  putBigEndian(checksum, adler);
  png.tail = makeChunk("IDAT", checksum, 4);
  const std::vector<uint8_t> end = makeChunk("IEND", nullptr, 0);
  png.tail.insert(png.tail.end(), end.begin(), end.end());
  return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size, QString* error) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

}  // namespace png_encoding

namespace PngEncoder {

bool handles(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      return false;
    default:
      return true;
  }
}

QByteArray encode(const QImage& image, Compression compression, QString* error) {
  png_encoding::EncodedPng png;
  if (!png_encoding::encodeParts(image, compression, png, error)) return {};
  size_t total = png.head.size() + png.tail.size();
  for (const auto& strip : png.strips) total += strip.size;
  QByteArray bytes;
  bytes.reserve(qsizetype(total));
  bytes.append(reinterpret_cast<const char*>(png.head.data()), qsizetype(png.head.size()));
  for (const auto& strip : png.strips) bytes.append(reinterpret_cast<const char*>(strip.data()), qsizetype(strip.size));
  bytes.append(reinterpret_cast<const char*>(png.tail.data()), qsizetype(png.tail.size()));
  return bytes;
}

bool writeTo(int fd, const QImage& image, Compression compression, QString* error) {
  png_encoding::EncodedPng png;
  if (!png_encoding::encodeParts(image, compression, png, error)) return false;
  if (!png_encoding::writeAll(fd, png.head.data(), png.head.size(), error)) return false;
  for (const auto& strip : png.strips)
    if (!png_encoding::writeAll(fd, strip.data(), strip.size, error)) return false;
  return png_encoding::writeAll(fd, png.tail.data(), png.tail.size(), error);
}

}  // namespace PngEncoder
