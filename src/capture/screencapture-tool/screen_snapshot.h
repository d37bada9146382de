#pragma once

#include "platform/capture/still_source.h"

#include <QImage>
#include <QRect>
#include <optional>

// One frozen picture of the whole X virtual desktop, taken once when the tool starts so that the
// user selects on exactly what is saved. Coordinates are X root pixels (the tool runs without
// Qt's high-DPI scaling, so widget and root coordinates agree).
class ScreenSnapshot {
 public:
  // Reads the root window with one GetImage request; in a Wayland session, where the root window
  // shows only XWayland's windows, the desktop's own picture of the whole desktop (the portal's
  // screenshot, platform/capture/still_source.h). Nothing when there is no X connection, the
  // server's pixel layout is not one we can read or the desktop gave no picture (`failure` then
  // says why, when given).
  static std::optional<ScreenSnapshot> grab(StillFailure* failure = nullptr);

  const QImage& image() const { return m_image; }
  QRect bounds() const { return m_bounds; }
  // The part of the snapshot under `area` (root coordinates), clipped to the desktop; a null
  // image when nothing of `area` lies on the desktop. The image shares the snapshot's pixels:
  // it is valid while the snapshot lives.
  QImage crop(const QRect& area) const;

 private:
  QImage m_image;
  QRect m_bounds;
};
