#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One baseline JPEG made of files that were encoded separately, each from a horizontal strip of
// the same image with the same settings. Every strip but the last is a whole number of MCU rows
// high, so the strips' blocks are exactly the blocks of the whole image; what ties a scan
// together is only the DC predictor, and a restart marker resets it, which is how a strip of its
// own begins. The joined file therefore takes its tables from the first strip, states one
// restart interval per strip (DRI), and places the strips' entropy-coded data one after another
// with RST0...RST7 between them, numbered on modulo 8.
//
// Toolkit-free and stateless.
namespace JpegStripJoin {

struct Strip {
  const uint8_t* file = nullptr;
  size_t size = 0;
};

// The joined file's parts in order; the strips' entropy-coded data is not copied.
struct Joined {
  // SOI, the first strip's segments up to its scan's header, with DRI; empty when the file is one
  // piece, which is then its single scan's entry (its EOI left to the walk).
  std::vector<uint8_t> head;
  struct Piece {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  std::vector<Piece> scans;  // each strip's entropy-coded data
  size_t size() const;       // the whole file's bytes, restart markers and EOI included
  // Hands the file's bytes to `put` piece by piece, in order; stops at the first false.
  bool forEachPiece(const std::function<bool(const uint8_t* data, size_t size)>& put) const;
  // Copies the file into `out`, which holds size() bytes.
  void copyTo(uint8_t* out) const;
};

// `mcusPerStrip` is the number of MCUs in every strip but the last (which may hold fewer), at
// most 65535. `height` is the whole image's. False when a strip is not a single-scan baseline
// file with the same tables and frame as the first and no restart interval of its own: those
// cannot be joined, and the caller encodes the image in one piece instead.
bool join(const std::vector<Strip>& strips, int height, unsigned mcusPerStrip, Joined& joined);

}  // namespace JpegStripJoin
