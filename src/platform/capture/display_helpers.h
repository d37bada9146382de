#pragma once

#include <QtGlobal>

class QScreen;

// Which display a screen is, and which screen is the primary one. Interface thread (QScreen is a
// GUI object).

// The screen's RandR display identifier; the main (primary) display's identifier when the
// screen matches no monitor.
quint32 displayID(const QScreen* screen);

// The first screen whose top-left corner is at (0, 0) (where the desktop's origin lies), else
// the first screen; null when no screen is attached.
QScreen* primaryScreen();
