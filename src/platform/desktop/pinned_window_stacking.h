#pragma once

class QWidget;

// A window about to open while one of ours is pinned (kept above other windows) is kept above
// other windows as well, so that it opens over the pinned one: the window manager stacks a
// dialog with its parent's windows, under any window kept above. Call before it is shown.
void keepAbovePinnedWindows(QWidget* window);
