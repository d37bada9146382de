#pragma once

class QWidget;

// Shows the top-level `window` on every workspace from now on: at once when it has a native
// window, and again each time it is shown (the window manager forgets a withdrawn window's
// state). Calling it again for the same window changes nothing.
void keepOnAllWorkspaces(QWidget* window);
