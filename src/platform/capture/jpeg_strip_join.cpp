#include "platform/capture/jpeg_strip_join.h"

#include <cstring>

namespace {

constexpr uint8_t kSOF0 = 0xc0;  // baseline frame
constexpr uint8_t kDHT = 0xc4;
constexpr uint8_t kDAC = 0xcc;  // arithmetic coding's conditioning
constexpr uint8_t kRST0 = 0xd0;
constexpr uint8_t kEOI = 0xd9;
constexpr uint8_t kSOS = 0xda;
constexpr uint8_t kDRI = 0xdd;

// Where a strip's parts lie: its segments before the scan, the scan's header and its data.
struct Layout {
  size_t frame = 0;      // the SOF0 segment's marker
  size_t scan = 0;       // the SOS segment's marker
  size_t scanData = 0;   // the first byte after the scan's header
  size_t scanEnd = 0;    // the EOI marker
};

unsigned bigEndian16(const uint8_t* at) { return unsigned(at[0]) << 8 | at[1]; }

bool parse(const JpegStripJoin::Strip& strip, Layout& layout) {
  const uint8_t* file = strip.file;
  const size_t size = strip.size;
  if (!file || size < 4 || file[0] != 0xff || file[1] != 0xd8) return false;
  if (file[size - 2] != 0xff || file[size - 1] != kEOI) return false;
  bool haveFrame = false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (file[at] != 0xff) return false;
    const uint8_t marker = file[at + 1];
    const size_t length = bigEndian16(file + at + 2);
    if (length < 2 || at + 2 + length > size) return false;
    if (marker == kSOF0) {
      if (haveFrame || length < 8) return false;
      haveFrame = true;
      layout.frame = at;
    } else if ((marker >= 0xc1 && marker <= 0xcf && marker != kDHT) || marker == kDAC || marker == kDRI ||
               (marker >= kRST0 && marker <= kEOI)) {
      // Another kind of frame, arithmetic coding or restarts of its own: not what the join
      // knows how to put together.
      return false;
    } else if (marker == kSOS) {
      if (!haveFrame) return false;
      layout.scan = at;
      layout.scanData = at + 2 + length;
      layout.scanEnd = size - 2;
      return layout.scanData <= layout.scanEnd;
    }
    at += 2 + length;
  }
  return false;
}

// Whether a strip's segments before its scan data are the first strip's, its height aside.
bool sameTables(const JpegStripJoin::Strip& first, const Layout& firstLayout, const JpegStripJoin::Strip& other,
                const Layout& otherLayout) {
  if (otherLayout.scanData != firstLayout.scanData || otherLayout.frame != firstLayout.frame) return false;
  const size_t height = firstLayout.frame + 5;  // marker, length, precision, then the height
  return std::memcmp(first.file, other.file, height) == 0 &&
         std::memcmp(first.file + height + 2, other.file + height + 2, firstLayout.scanData - height - 2) == 0;
}

}  // namespace

namespace JpegStripJoin {

size_t Joined::size() const {
  size_t total = head.size() + 2;  // EOI
  for (const Piece& scan : scans) total += scan.size;
  return total + (scans.empty() ? 0 : 2 * (scans.size() - 1));
}

bool Joined::forEachPiece(const std::function<bool(const uint8_t* data, size_t size)>& put) const {
  static const uint8_t restarts[8][2] = {{0xff, kRST0},     {0xff, kRST0 + 1}, {0xff, kRST0 + 2}, {0xff, kRST0 + 3},
                                         {0xff, kRST0 + 4}, {0xff, kRST0 + 5}, {0xff, kRST0 + 6}, {0xff, kRST0 + 7}};
  static const uint8_t end[2] = {0xff, kEOI};
  if (!head.empty() && !put(head.data(), head.size())) return false;
  for (size_t i = 0; i < scans.size(); ++i) {
    if (scans[i].size && !put(scans[i].data, scans[i].size)) return false;
    if (i + 1 < scans.size() && !put(restarts[i & 7], 2)) return false;
  }
  return put(end, 2);
}

void Joined::copyTo(uint8_t* out) const {
  forEachPiece([&out](const uint8_t* data, size_t size) {
    std::memcpy(out, data, size);
    out += size;
    return true;
  });
}

bool join(const std::vector<Strip>& strips, int height, unsigned mcusPerStrip, Joined& joined) {
  if (strips.empty() || height <= 0 || height > 0xffff || mcusPerStrip == 0 || mcusPerStrip > 0xffff) return false;
  std::vector<Layout> layouts(strips.size());
  for (size_t i = 0; i < strips.size(); ++i) {
    if (!parse(strips[i], layouts[i])) return false;
    if (i > 0 && !sameTables(strips[0], layouts[0], strips[i], layouts[i])) return false;
  }
  const Strip& first = strips[0];
  const Layout& layout = layouts[0];
  joined.head.assign(first.file, first.file + layout.scan);
  joined.head[layout.frame + 5] = uint8_t(height >> 8);
  joined.head[layout.frame + 6] = uint8_t(height);
  const uint8_t restartInterval[6] = {0xff, kDRI, 0, 4, uint8_t(mcusPerStrip >> 8), uint8_t(mcusPerStrip)};
  joined.head.insert(joined.head.end(), restartInterval, restartInterval + 6);
  joined.head.insert(joined.head.end(), first.file + layout.scan, first.file + layout.scanData);
  joined.scans.clear();
  joined.scans.reserve(strips.size());
  for (size_t i = 0; i < strips.size(); ++i)
    joined.scans.push_back({strips[i].file + layouts[i].scanData, layouts[i].scanEnd - layouts[i].scanData});
  return true;
}

}  // namespace JpegStripJoin
