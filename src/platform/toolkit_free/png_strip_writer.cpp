#include "platform/toolkit_free/png_strip_writer.h"

#include "platform/toolkit_free/deflate_stream_end.h"
#include "platform/toolkit_free/exclusive_file.h"
#include "platform/toolkit_free/strip_jobs.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <thread>

namespace PngStripWriter {
namespace {

// Strips below this many filtered bytes cost more in lost matches and block headers than they
// win in parallel; a small image is one strip.
constexpr size_t kMinStripBytes = 192 * 1024;
constexpr int kStripsPerThread = 3;  // a thread that finishes early picks up another strip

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

bool hasAlpha(RowLayout layout) { return layout == RowLayout::bgra || layout == RowLayout::rgba; }

struct Source {
  Rows rows;
  int channels = 3;  // 3: RGB, 4: RGBA
  size_t rowBytes() const { return size_t(rows.width) * size_t(channels); }
  const uint8_t* row(int y) const { return rows.first + size_t(y) * rows.stride; }
};

// One row of the image as RGB or RGBA bytes.
void convertRow(const Source& source, int y, uint8_t* out) {
  const uint8_t* in = source.row(y);
  const int width = source.rows.width;
  switch (source.rows.layout) {
    case RowLayout::rgb: std::memcpy(out, in, size_t(width) * 3); return;
    case RowLayout::bgrx:
    case RowLayout::bgra:
      if (source.channels == 3) {
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      } else {
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = in[3];
        }
      }
      return;
    case RowLayout::rgbx:
    case RowLayout::rgba:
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

struct Strip {
  int firstRow = 0;
  int endRow = 0;
  Block chunk;  // the IDAT chunk, complete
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
  Block filtered;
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

}  // namespace

void Block::allocate(size_t length) {
  if (length > size || !bytes) bytes.reset(new uint8_t[std::max<size_t>(length, 1)]);
  size = length;
}

size_t Encoded::size() const {
  size_t total = head.size() + tail.size();
  for (const Block& strip : strips) total += strip.size;
  return total;
}

int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, int(std::thread::hardware_concurrency()));
}

bool opaque(const Rows& rows) {
  if (!hasAlpha(rows.layout)) return true;
  // Alpha sits in the fourth byte of BGRA and of RGBA alike.
  for (int y = 0; y < rows.height; ++y) {
    const uint8_t* row = rows.first + size_t(y) * rows.stride + 3;
    uint8_t all = 0xff;
    for (int x = 0; x < rows.width; ++x) all &= row[size_t(x) * 4];
    if (all != 0xff) return false;
  }
  return true;
}

bool encode(const Rows& rows, Compression compression, const HelperStarter& startHelper, Encoded& png,
            std::string* error) {
  if (!rows.first || rows.width <= 0 || rows.height <= 0) {
    if (error) *error = "the image is empty";
    return false;
  }
  Source source;
  source.rows = rows;
  source.channels = opaque(rows) ? 3 : 4;
  const bool compress = compression == Compression::fast;
  const int level = compress ? 1 : 0;
  const size_t filteredTotal = size_t(rows.height) * (source.rowBytes() + 1);
  const int threads = startHelper ? usableCpus() : 1;
  const size_t wanted = std::max<size_t>(1, filteredTotal / kMinStripBytes);
  const int stripCount = int(std::min<size_t>({wanted, size_t(threads) * kStripsPerThread, size_t(rows.height)}));
  std::vector<Strip> strips(static_cast<size_t>(stripCount));
  for (int i = 0; i < stripCount; ++i) {
    strips[size_t(i)].firstRow = int(int64_t(rows.height) * i / stripCount);
    strips[size_t(i)].endRow = int(int64_t(rows.height) * (i + 1) / stripCount);
  }
  StripJobs::run(stripCount, threads - 1, startHelper, [&source, &strips, compress, level]() -> StripJobs::StripWork {
    auto worker = std::make_shared<StripWorker>(level);
    return [worker, &source, &strips, compress](int index) {
      encodeStrip(source, compress, index + 1 == int(strips.size()), strips[size_t(index)], *worker);
    };
  });

  uint32_t adler = 1;
  for (const Strip& strip : strips) {
    if (!strip.ok) {
      if (error) *error = "the image could not be compressed";
      return false;
    }
    adler = uint32_t(adler32_combine(adler, strip.adler, z_off_t(strip.filteredBytes)));
  }

  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  uint8_t header[13];
  putBigEndian(header, uint32_t(rows.width));
  putBigEndian(header + 4, uint32_t(rows.height));
  header[8] = 8;                                // bits per channel
  header[9] = source.channels == 4 ? 6 : 2;     // RGBA or RGB
  header[10] = header[11] = header[12] = 0;     // deflate, adaptive filters, no interlace
  const uint8_t zlibHeader[2] = {0x78, 0x01};   // 32 KiB window, fastest; a multiple of 31
  png.head.assign(signature, signature + 8);
  std::vector<std::vector<uint8_t>> headChunks{makeChunk("IHDR", header, 13)};
  if (rows.pixelsPerMetreX > 0 && rows.pixelsPerMetreY > 0) {
    uint8_t density[9];
    putBigEndian(density, rows.pixelsPerMetreX);
    putBigEndian(density + 4, rows.pixelsPerMetreY);
    density[8] = 1;  // the unit is the metre
    headChunks.push_back(makeChunk("pHYs", density, 9));
  }
  headChunks.push_back(makeChunk("IDAT", zlibHeader, 2));
  for (const auto& chunk : headChunks) png.head.insert(png.head.end(), chunk.begin(), chunk.end());
  png.strips.clear();
  png.strips.reserve(strips.size());
  for (Strip& strip : strips) png.strips.push_back(std::move(strip.chunk));
  uint8_t checksum[4];
  putBigEndian(checksum, adler);
  png.tail = makeChunk("IDAT", checksum, 4);
  const std::vector<uint8_t> end = makeChunk("IEND", nullptr, 0);
  png.tail.insert(png.tail.end(), end.begin(), end.end());
  return true;
}

bool write(int fd, const Encoded& png, std::string* error) {
  if (!ExclusiveFile::writeAll(fd, png.head.data(), png.head.size(), error)) return false;
  for (const Block& strip : png.strips)
    if (!ExclusiveFile::writeAll(fd, strip.data(), strip.size, error)) return false;
  return ExclusiveFile::writeAll(fd, png.tail.data(), png.tail.size(), error);
}

}  // namespace PngStripWriter
