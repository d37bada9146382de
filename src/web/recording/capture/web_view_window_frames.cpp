#include "web/recording/capture/web_view_window_frames.h"

#include "platform/capture/composite_window_reader.h"
#include "platform/foundation/log.h"
#include "web/recording/capture/web_view_frame_rasterizer.h"

WebViewWindowFrames::WebViewWindowFrames() = default;
WebViewWindowFrames::~WebViewWindowFrames() = default;

PixelBuffer WebViewWindowFrames::read(const WebViewWindowPlacement& placement, int width, int height,
                                      PixelBufferPool* pool) {
  if (!m_supported.load() || placement.covered || placement.window == 0) return {};
  if (!m_reader) m_reader = std::make_unique<CompositeWindowReader>();
  if (!m_reader->isSupported()) {
    m_supported = false;
    qlog(QStringLiteral("⚠️ WebViewWindowFrames: The X server cannot read the browser window offscreen — drawing the "
                        "view instead"));
    return {};
  }
  QString error;
  QImage pixels = m_reader->read(placement.window, placement.rect, &error);
  if (pixels.isNull()) {
    // Said once per kind of trouble: a window being moved or mapped fails many reads in a row.
    if (error != m_lastError) qlog(QStringLiteral("⚠️ WebViewWindowFrames: Window read failed — %1").arg(error));
    m_lastError = error;
    return {};
  }
  m_lastError.clear();
  // A window without alpha leaves the pad byte of its pixels undefined: opaque, as frames are.
  if (pixels.format() == QImage::Format_RGB32) pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
  PixelBuffer frame = WebViewFrameRasterizer::renderCapturedImage(pixels, false, width, height, pool);
  if (!frame.isNull()) ++m_framesRead;
  return frame;
}
