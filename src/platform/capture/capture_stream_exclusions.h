#pragma once

#include "platform/capture/shareable_content.h"
#include "platform/capture/xcb_capture_connection.h"

#include <QList>
#include <QRect>
#include <vector>

// What a display stream paints out: the top-level frames of the excluded windows and of the
// excluded applications' windows, with the stacking they are painted over from. Refreshed when
// the windows change (the stream watches the root), never per frame; while nothing is excluded
// it holds nothing and costs nothing.
class StreamExclusions {
 public:
  void refresh(XcbCaptureConnection& x, const QList<quint32>& windows, const QList<ShareableApplication>& applications);
  // Whether some excluded window lies (partly) in the rectangle.
  bool meets(const QRect& rect) const;
  const std::vector<XcbCaptureConnection::StackedWindow>& stack() const { return m_stack; }
  const QList<xcb_window_t>& tops() const { return m_tops; }

 private:
  std::vector<XcbCaptureConnection::StackedWindow> m_stack;
  QList<xcb_window_t> m_tops;
};
