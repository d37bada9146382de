#pragma once

#include <QRect>
#include <QString>
#include <vector>

typedef struct xcb_connection_t xcb_connection_t;

// The RandR 1.5 monitors of the X screen: the displays as the user arranged them.
//
// Display identifier: the monitor's first output id (a 32-bit XID). A monitor with no output
// (one made with `xrandr --setmonitor NAME geometry none`, as virtual or split screens are) gets
// 0x80000000 | the atom of its name instead: stable while the server runs and the name stays,
// and never equal to an output id, because XIDs leave the top three bits clear.
struct RandrMonitor {
  quint32 displayID = 0;
  QString name;   // the monitor's name, as Qt also names its screen
  QRect geometry; // X root pixels
  bool primary = false;
};

namespace RandrMonitors {

constexpr quint32 kMonitorWithoutOutputBit = 0x80000000u;

quint32 displayIdFor(quint32 firstOutput, quint32 nameAtom);

// On an existing connection (its first screen's root). Empty when RandR 1.5 is missing.
std::vector<RandrMonitor> query(xcb_connection_t* connection);
// Opens a short-lived connection to $DISPLAY. Empty without an X server.
std::vector<RandrMonitor> current();

}  // namespace RandrMonitors
