#pragma once

#include <QColorSpace>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// What the display code needs to know of each connected screen, in Qt's screen order. Frames are
// Qt's global coordinates (device-independent pixels, y pointing down).
struct ScreenDescription {
  std::optional<quint32> displayID;  // the RandR monitor's identifier; none when no monitor matches
  QRectF frame;
  QString name;
  qreal scale = 1.0;                 // device pixels per device-independent pixel
  QColorSpace colorSpace;            // invalid: the screen reports none
};

namespace ScreenDescriptions {

// QGuiApplication's screens matched to the RandR monitors: by name, else by position and pixel
// size. Main thread only (QScreen is a GUI object).
QList<ScreenDescription> current();

}  // namespace ScreenDescriptions
