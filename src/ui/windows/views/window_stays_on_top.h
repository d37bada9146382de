#pragma once

// keepAbovePinnedWindows lives below this layer, where the open panels (file dialogs) use it too.
#include "platform/desktop/pinned_window_stacking.h"

class QWidget;

// Keeps `window` above other applications' windows or lets it stack like any other, without
// hiding it or giving it a new native window (and X id); a pinned window comes to the front.
void applyWindowStaysOnTop(QWidget* window, bool pinned);

