#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <xcb/xcb.h>

// Reading an X drawable's pixels, free of the toolkit: shared-memory segments and the reads
// into them, and the plain GetImage for servers without MIT-SHM. The application's capture
// connection and the screenshot helper's direct path both read this way.
namespace XcbPixels {

// A System V shared-memory segment attached to the server. The client side detaches when the
// last holder lets go (buffers handed to consumers hold it); the server side goes with the
// connection or with `detachShmSegment`.
struct ShmSegment {
  int id = -1;
  void* address = nullptr;
  size_t size = 0;
  uint32_t seg = 0;
  ~ShmSegment();
};

// Whether the server has MIT-SHM (one round trip).
bool hasShm(xcb_connection_t* connection);

// Whether 32-bit pixels of this depth come as BGRA bytes in memory: ZPixmap pixels of 32 bits in
// the server's byte order, on little-endian clients talking to little-endian servers.
bool usableDepth(const xcb_setup_t* setup, uint8_t depth);

// A new segment of at least `bytes`, attached to the server; null when that fails.
std::shared_ptr<ShmSegment> createShmSegment(xcb_connection_t* connection, size_t bytes);
void detachShmSegment(xcb_connection_t* connection, const ShmSegment& segment);

// Reads a drawable's rectangle into the segment, rows packed (width × 4 bytes).
bool readShm(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y, int width, int height,
             ShmSegment& segment, std::string* error);

// Reads a drawable's rectangle with a plain GetImage into `out`, rows packed (width × 4 bytes).
bool readPlain(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y, int width, int height,
               uint8_t* out, size_t outStride, std::string* error);

}  // namespace XcbPixels
