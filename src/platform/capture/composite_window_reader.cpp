#include "platform/capture/composite_window_reader.h"
#include "platform/capture/xcb_reply.h"

#include <xcb/composite.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using quillora::xcb::Reply;

// How long clients get to repaint what the redirect newly exposed before a window is read.
constexpr qint64 kReaderRepaintGraceMs = 150;

}  // namespace

// The window.

void CompositeWindowPixmap::watch(XcbCaptureConnection& x, xcb_window_t window, bool viewable) {
  release(x);
  m_client = window;
  m_frame = XCB_WINDOW_NONE;
  m_viewable = viewable;
  m_stale = true;
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(x.connection(), window, XCB_CW_EVENT_MASK, &mask);
}

bool CompositeWindowPixmap::handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
      return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_client;
    case XCB_UNMAP_NOTIFY:
      if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == m_client) m_viewable = false;
      m_stale = true;
      break;
    case XCB_MAP_NOTIFY:
      if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_client) m_viewable = true;
      m_stale = true;
      break;
    case XCB_CONFIGURE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
      m_stale = true;
      break;
    default:
      break;
  }
  return false;
}

bool CompositeWindowPixmap::ensure(XcbCaptureConnection& x) {
  if (!m_stale && m_pixmap != XCB_NONE) return true;
  return refresh(x);
}

void CompositeWindowPixmap::release(XcbCaptureConnection& x) {
  if (m_pixmap != XCB_NONE && x.isConnected()) xcb_free_pixmap(x.connection(), m_pixmap);
  m_pixmap = XCB_NONE;
  m_stale = true;
}

// Names the frame's pixmap again and finds the client in it: after a move, a resize or a new
// frame the old pixmap no longer shows the window.
bool CompositeWindowPixmap::refresh(XcbCaptureConnection& x) {
  xcb_connection_t* c = x.connection();
  release(x);
  m_stale = false;
  const xcb_window_t frame = x.topLevelOf(m_client);
  if (frame == XCB_WINDOW_NONE) return false;
  if (frame != m_frame && frame != m_client) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
  }
  m_frame = frame;
  const auto clientGeometryCookie = xcb_get_geometry(c, m_client);
  const auto frameGeometryCookie = xcb_get_geometry(c, frame);
  const auto offsetCookie = xcb_translate_coordinates(c, m_client, frame, 0, 0);
  const auto originCookie = xcb_translate_coordinates(c, m_client, x.root(), 0, 0);
  Reply<xcb_get_geometry_reply_t> clientGeometry(xcb_get_geometry_reply(c, clientGeometryCookie, nullptr));
  Reply<xcb_get_geometry_reply_t> frameGeometry(xcb_get_geometry_reply(c, frameGeometryCookie, nullptr));
  Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(c, offsetCookie, nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
  if (!clientGeometry || !frameGeometry || !origin) return false;
  const int border = frameGeometry->border_width;
  m_crop = QRect(0, 0, clientGeometry->width, clientGeometry->height);
  if (frame != m_client && offset) m_crop.translate(offset->dst_x + border, offset->dst_y + border);
  m_clientOrigin = QPoint(origin->dst_x, origin->dst_y);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  Reply<xcb_generic_error_t> failure(
      xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, frame, pixmap)));
  if (failure) return false;  // not viewable just now; a later map names it again
  m_pixmap = pixmap;
  m_depth = frameGeometry->depth;
  m_crop = m_crop.intersected(QRect(0, 0, frameGeometry->width + 2 * border, frameGeometry->height + 2 * border));
  return !m_crop.isEmpty();
}

bool CompositeWindowPixmap::read(XcbCaptureConnection& x, const QRect& part, XcbCaptureConnection::ShmSegment& segment,
                                 QString* error) {
  if (m_pixmap == XCB_NONE) return false;
  if (x.readInto(m_pixmap, part.translated(m_crop.topLeft()), segment, error)) return true;
  m_stale = true;  // the pixmap went stale under us
  return false;
}

// The reader.

CompositeWindowReader::CompositeWindowReader() = default;

CompositeWindowReader::~CompositeWindowReader() {
  m_window.release(m_x);
  if (m_segment) m_x.detachShmSegment(*m_segment);
}

void CompositeWindowReader::drainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_x.connection())) {
    if (m_window.handle(event)) {
      m_window.release(m_x);
      m_window = CompositeWindowPixmap();
    }
    std::free(event);
  }
}

QImage CompositeWindowReader::read(quint32 window, const QRect& rect, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return QImage();
  };
  if (!isSupported()) return fail(QStringLiteral("the X server cannot read windows offscreen (no Composite or MIT-SHM)"));
  xcb_connection_t* c = m_x.connection();
  drainEvents();
  if (m_window.window() != window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes) return fail(QStringLiteral("window %1 does not exist").arg(window));
    m_window.watch(m_x, window, attributes->map_state == XCB_MAP_STATE_VIEWABLE);
  }
  m_x.prepareRedirect();
  if (!m_x.isRedirected()) return fail(QStringLiteral("the windows cannot be redirected for capture"));
  const qint64 since = m_x.msSinceRedirect();
  if (since >= 0 && since < kReaderRepaintGraceMs) {
    // What was hidden under other windows reaches the pixmaps once their clients have repainted.
    Reply<xcb_get_input_focus_reply_t> roundTrip(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(kReaderRepaintGraceMs - since));
    drainEvents();
  }
  if (!m_window.isViewable()) return fail(QStringLiteral("window %1 is not on screen").arg(window));
  if (!m_window.ensure(m_x)) return fail(QStringLiteral("window %1 cannot be captured").arg(window));
  if (!m_x.usableDepth(m_window.depth()))
    return fail(QStringLiteral("unsupported X pixel format (depth %1)").arg(m_window.depth()));
  const QRect part = rect.intersected(QRect(QPoint(), m_window.size()));
  if (part.isEmpty()) return fail(QStringLiteral("the area lies outside window %1").arg(window));

  const size_t bytes = size_t(part.width()) * size_t(part.height()) * 4;
  // An image from an earlier read may still hold the segment: it keeps that one for itself.
  if (!m_segment || m_segment.use_count() > 1 || m_segment->size < bytes) {
    if (m_segment) m_x.detachShmSegment(*m_segment);
    m_segment = m_x.createShmSegment(bytes);
    if (!m_segment) return fail(QStringLiteral("no shared memory for the window's pixels"));
  }
  QString problem;
  if (!m_window.read(m_x, part, *m_segment, &problem))
    return fail(problem.isEmpty() ? QStringLiteral("window %1 cannot be captured").arg(window) : problem);
  auto* owner = new std::shared_ptr<XcbCaptureConnection::ShmSegment>(m_segment);
  return QImage(static_cast<uchar*>(m_segment->address), part.width(), part.height(), part.width() * 4,
                m_window.depth() == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                [](void* held) { delete static_cast<std::shared_ptr<XcbCaptureConnection::ShmSegment>*>(held); },
                owner);
}
