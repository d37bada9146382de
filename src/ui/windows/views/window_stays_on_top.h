#pragma once

class QWidget;

// Keeps `window` above other applications' windows or lets it stack like any other, without
// hiding it or giving it a new native window (and X id); a pinned window comes to the front.
void applyWindowStaysOnTop(QWidget* window, bool pinned);

// A window about to open while one of ours is pinned (kept above other windows) is kept above
// other windows as well, so that it opens over the pinned one: the window manager stacks a
// dialog with its parent's windows, under any window kept above. Call before it is shown.
void keepAbovePinnedWindows(QWidget* window);
