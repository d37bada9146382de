#pragma once

#include "platform/media/pixel_buffer.h"
#include "web/recording/capture/web_view_frame_grab_view.h"

#include <QString>
#include <atomic>
#include <memory>

class CompositeWindowReader;

// A tab's frames read from its browser window's own pixels on the capture queue, for a view
// whose images keep failing: the X server hands over what the window shows, so the interface
// thread does no drawing for them. Only the view's rectangle of the window is read, and only
// while nothing of the window lies over the view (the caller takes budgeted images then).
class WebViewWindowFrames {
 public:
  WebViewWindowFrames();
  ~WebViewWindowFrames();

  // Capture queue. The placement's rectangle scaled to fill a frame of width × height (from
  // `pool` when it has that size); null when the window cannot be read just now.
  PixelBuffer read(const WebViewWindowPlacement& placement, int width, int height, PixelBufferPool* pool);

  // Any thread: false once a read found that this X server cannot read windows offscreen.
  bool isSupported() const { return m_supported.load(); }
  // Any thread: frames read so far.
  qint64 framesRead() const { return m_framesRead.load(); }

 private:
  std::unique_ptr<CompositeWindowReader> m_reader;
  QString m_lastError;
  std::atomic<bool> m_supported{true};
  std::atomic<qint64> m_framesRead{0};
};
