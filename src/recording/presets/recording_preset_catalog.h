#pragma once

#include <QList>
#include <QSizeF>

// The display test the quality choices share: "Ultra" is offered only while it holds.
struct ConnectedScreenSize {
  QSizeF size;  // device-independent pixels
  double devicePixelRatio = 1;
};

// True when some screen reaches 3840 × 2160 real pixels: its size times its device pixel ratio
// (a 1920 × 1080 screen at 1.5 has 2880 × 1620 pixels, not twice its size).
bool connectedDisplayIsAtLeast4K(const QList<ConnectedScreenSize>& screens);
// The same over the screens connected now (none without a GUI application).
bool connectedDisplayIsAtLeast4K();
