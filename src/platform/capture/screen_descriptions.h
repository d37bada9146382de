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
  QString name;           // the monitor's own name (its maker and model), else the connector's; distinct
  QString connectorName;  // "HDMI-1", "DP-2", ... as the X server names the output
  qreal scale = 1.0;                 // device pixels per device-independent pixel
  QColorSpace colorSpace;            // invalid: the screen reports none
};

namespace ScreenDescriptions {

// QGuiApplication's screens matched to the RandR monitors: by connector name, else by position
// and pixel size; names made distinct as below. Main thread only (QScreen is a GUI object).
QList<ScreenDescription> current();

// Two monitors of one model (or a desktop that calls every display alike) must still be told
// apart wherever a name is read: each of a same-named set gets " (1)", " (2)"... from left to
// right (top to bottom where they share a left edge). Identifiers stay as they are.
void distinguishSameNames(QList<ScreenDescription>& screens);

// What users call a monitor: its maker and model as its EDID gives them ("Dell Inc." and
// "DELL U2720Q" make "DELL U2720Q": a model that already names its maker stands alone), or the
// connector name when the monitor tells neither.
QString monitorName(const QString& manufacturer, const QString& model, const QString& connector);

}  // namespace ScreenDescriptions
