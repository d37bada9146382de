#include "platform/toolkit_free/xcb_pixels.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace XcbPixels {
namespace {

// Replies and errors are malloc'd by xcb.
struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

std::string xError(const char* request, const xcb_generic_error_t* failure) {
  return std::string(request) + " failed (X error " + std::to_string(failure ? failure->error_code : 0) + ")";
}

}  // namespace

ShmSegment::~ShmSegment() {
  if (address) shmdt(address);
}

bool hasShm(xcb_connection_t* connection) {
  Owned<xcb_shm_query_version_reply_t> reply(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  return reply != nullptr;
}

bool usableDepth(const xcb_setup_t* setup, uint8_t depth) {
  if (!setup || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  }
  return false;
}

std::shared_ptr<ShmSegment> createShmSegment(xcb_connection_t* connection, size_t bytes) {
  if (!connection || bytes == 0) return nullptr;
  auto segment = std::make_shared<ShmSegment>();
  segment->id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->id < 0) return nullptr;
  void* address = shmat(segment->id, nullptr, 0);
  shmctl(segment->id, IPC_RMID, nullptr);  // freed once both sides detach
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  segment->address = address;
  // A fresh segment's pages would otherwise be faulted in one at a time as the server writes them
  // and again as we read them, a cost that rivals the PNG encoding on a full screen; mapping
  // them in one call is much cheaper. Kernels without it (before 5.14) simply fault as before.
  madvise(address, bytes, MADV_POPULATE_WRITE);
  segment->seg = xcb_generate_id(connection);
  Owned<xcb_generic_error_t> error(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment->seg, segment->id, 0)));
  if (error) return nullptr;
  segment->size = bytes;
  return segment;
}

void detachShmSegment(xcb_connection_t* connection, const ShmSegment& segment) {
  if (!connection || !segment.seg) return;
  xcb_shm_detach(connection, segment.seg);
  xcb_flush(connection);
}

bool readShm(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y, int width, int height,
             ShmSegment& segment, std::string* error) {
  if (width <= 0 || height <= 0 || size_t(width) * size_t(height) * 4 > segment.size) {
    if (error) *error = "the buffer does not fit the area";
    return false;
  }
  xcb_generic_error_t* raw = nullptr;
  Owned<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
      connection,
      xcb_shm_get_image(connection, drawable, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, segment.seg, 0),
      &raw));
  Owned<xcb_generic_error_t> failure(raw);
  if (!reply || failure) {
    if (error) *error = xError("ShmGetImage", failure.get());
    return false;
  }
  return true;
}

bool readPlain(xcb_connection_t* connection, xcb_drawable_t drawable, int x, int y, int width, int height,
               uint8_t* out, size_t outStride, std::string* error) {
  xcb_generic_error_t* raw = nullptr;
  Owned<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y), uint16_t(width),
                    uint16_t(height), ~0u),
      &raw));
  Owned<xcb_generic_error_t> failure(raw);
  if (!reply || failure) {
    if (error) *error = xError("GetImage", failure.get());
    return false;
  }
  const size_t rowBytes = size_t(width) * 4;
  if (size_t(xcb_get_image_data_length(reply.get())) < rowBytes * size_t(height)) {
    if (error) *error = "GetImage returned too little data";
    return false;
  }
  const uint8_t* source = xcb_get_image_data(reply.get());
  for (int row = 0; row < height; ++row) std::memcpy(out + size_t(row) * outStride, source + size_t(row) * rowBytes, rowBytes);
  return true;
}

}  // namespace XcbPixels
