#pragma once

#include <QList>
#include <QSizeF>

// The display test the quality choices share: "Ultra" is offered only while it holds.
struct ConnectedScreenSize {
  QSizeF size;  // device-independent pixels
  double devicePixelRatio = 1;
};

// True at the first screen that reaches 3840 × 2160 once its size is doubled for any ratio above
// 1 (the pixel count of a high-density screen is taken as twice its size whatever the ratio).
bool connectedDisplayIsAtLeast4K(const QList<ConnectedScreenSize>& screens);
// The same over the screens connected now (none without a GUI application).
bool connectedDisplayIsAtLeast4K();
