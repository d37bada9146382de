#include "capture/screencapture-tool/direct_capture.h"

#include "platform/toolkit_free/exclusive_file.h"
#include "platform/toolkit_free/png_strip_writer.h"
#include "platform/toolkit_free/xcb_pixels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace DirectCapture {
namespace {

struct Connection {
  xcb_connection_t* c = nullptr;
  int screenNumber = 0;
  Connection() { c = xcb_connect(nullptr, &screenNumber); }
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_screen_t* screen() const {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
  }
};

// The area's pixels, rows packed: in a shared-memory segment when the server offers one, else
// in our own memory from a plain GetImage.
struct Pixels {
  std::shared_ptr<XcbPixels::ShmSegment> segment;
  std::vector<uint8_t> plain;
  const uint8_t* data() const { return segment ? static_cast<const uint8_t*>(segment->address) : plain.data(); }
};

bool readArea(const Connection& x, xcb_window_t root, int left, int top, int width, int height, Pixels& pixels,
              std::string* error) {
  const size_t bytes = size_t(width) * size_t(height) * 4;
  if (XcbPixels::hasShm(x.c)) {
    if (auto segment = XcbPixels::createShmSegment(x.c, bytes)) {
      const bool read = XcbPixels::readShm(x.c, root, left, top, width, height, *segment, error);
      XcbPixels::detachShmSegment(x.c, *segment);
      if (read) {
        pixels.segment = std::move(segment);
        return true;
      }
    }
  }
  pixels.plain.resize(bytes);
  return XcbPixels::readPlain(x.c, root, left, top, width, height, pixels.plain.data(), size_t(width) * 4, error);
}

}  // namespace

Outcome run(const ScreencaptureOptions& options, std::string* error) {
  Connection x;
  xcb_screen_t* screen = x.c && !xcb_connection_has_error(x.c) ? x.screen() : nullptr;
  if (!screen) {
    if (error) *error = "could not read the screen";
    return Outcome::failed;
  }
  if (screen->root_depth != 24 || !XcbPixels::usableDepth(xcb_get_setup(x.c), screen->root_depth))
    return Outcome::needsToolkit;

  int left = 0, top = 0, right = screen->width_in_pixels, bottom = screen->height_in_pixels;
  if (options.mode == ScreencaptureOptions::Mode::rectangle) {
    const auto& r = options.rectangle;
    left = std::max(left, r.x);
    top = std::max(top, r.y);
    right = int(std::min<int64_t>(right, int64_t(r.x) + r.width));
    bottom = int(std::min<int64_t>(bottom, int64_t(r.y) + r.height));
  }
  if (right <= left || bottom <= top) {
    if (error) *error = "the area lies outside the screen";
    return Outcome::failed;
  }
  const int width = right - left, height = bottom - top;

  Pixels pixels;
  std::string problem;
  if (!readArea(x, screen->root, left, top, width, height, pixels, &problem)) {
    if (error) *error = problem.empty() ? std::string("could not read the screen") : problem;
    return Outcome::failed;
  }

  PngStripWriter::Encoded png;
  std::vector<std::thread> helpers;
  const PngStripWriter::Rows rows{pixels.data(), size_t(width) * 4, width, height, PngStripWriter::RowLayout::bgrx};
  const bool encoded = PngStripWriter::encode(
      rows, PngStripWriter::Compression::fast,
      [&helpers](std::function<void()> work) { helpers.emplace_back(std::move(work)); }, png, &problem);
  for (std::thread& helper : helpers) helper.join();
  if (!encoded) {
    if (error) *error = "could not encode: " + problem;
    return Outcome::failed;
  }

  const int created = ExclusiveFile::createAndFill(
      options.outputPath, [&png](int fd, std::string* why) { return PngStripWriter::write(fd, png, why); }, &problem);
  if (created != 0) {
    if (created == EEXIST) problem = std::strerror(EEXIST);
    if (error) *error = "could not write " + options.outputPath + ": " + problem;
    return Outcome::failed;
  }
  return Outcome::written;
}

}  // namespace DirectCapture
