#pragma once

#include <QSize>
#include <QtGlobal>
#include <optional>

// The window's own pixels, as a capture stream delivers them: its client area, without the
// window manager's frame that a shareable window's frame includes. None when the server does not
// say. Opens its own short connection, so any thread may ask.
std::optional<QSize> x11WindowClientSize(quint32 windowID);
