#pragma once

class QWidget;

// Keeps `window` above other applications' windows or lets it stack like any other, without
// hiding it or giving it a new native window (and X id); a pinned window comes to the front.
void applyWindowStaysOnTop(QWidget* window, bool pinned);
