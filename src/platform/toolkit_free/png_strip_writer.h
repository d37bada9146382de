#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// PNG written fast from rows in memory, for stills that a user waits for. Free of the toolkit:
// the application's encoder wraps it, and the screenshot helper's direct path uses it alone.
//
// The rows are cut into horizontal strips that are filtered and compressed at the same time on
// helper threads (the calling thread works as well, so a busy pool never stalls it); the strips
// are joined into one zlib stream with one Adler-32, each strip in an IDAT chunk of its own. Each
// row takes the cheapest of the Sub, Up and Average filters (the smallest sum of residuals), and
// pixels are converted from the caller's layout as the rows are filtered, so the image is never
// copied or converted as a whole. Opaque pixels are written as RGB, others as RGBA.
namespace PngStripWriter {

// The caller's bytes in memory order. Alpha, where there is one, is straight (not premultiplied).
enum class RowLayout { bgrx, bgra, rgb, rgbx, rgba };

struct Rows {
  const uint8_t* first = nullptr;
  size_t stride = 0;  // bytes from one row to the next
  int width = 0;
  int height = 0;
  RowLayout layout = RowLayout::bgrx;
  // The physical density written as a pHYs chunk; 0 in either direction: none is written.
  uint32_t pixelsPerMetreX = 0;
  uint32_t pixelsPerMetreY = 0;
};

enum class Compression {
  fast,  // what a user's file gets
  none,  // stored blocks: a throw-away file another tool reads at once
};

// Starts `work` on another thread. The writer waits for every strip, whichever thread took it.
using HelperStarter = std::function<void(std::function<void()> work)>;

// Bytes left uninitialised: the buffers are as large as the image and filled at once.
struct Block {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  uint8_t* data() const { return bytes.get(); }
  void allocate(size_t length);
};

// The file's chunks in order: everything but the strips is small.
struct Encoded {
  std::vector<uint8_t> head;  // signature, IHDR, pHYs when asked for and the zlib header's IDAT
  std::vector<Block> strips;
  std::vector<uint8_t> tail;  // the Adler-32's IDAT and IEND
  size_t size() const;
};

// The CPUs this process may run on.
int usableCpus();

// Whether every pixel of a layout with alpha is opaque (true for layouts without alpha).
bool opaque(const Rows& rows);

// False with `error` set for empty rows or a compressor failure. `startHelper` may be empty: the
// calling thread then does all the work.
bool encode(const Rows& rows, Compression compression, const HelperStarter& startHelper, Encoded& png,
            std::string* error);

// Writes the chunks to `fd`. False with `error` set when a write fails (a full disk).
bool write(int fd, const Encoded& png, std::string* error);

}  // namespace PngStripWriter
